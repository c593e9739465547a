/*
 * Keeps one language's translations from LANGDICT: words of the user interface (kind 0) and
 * messages (kind 1), read and written through one process-wide TLanguageDictionary on a set-up
 * connection. load adds the language's column when it is missing and fills UiDictionary under
 * folded keys, while lookupMessage queries one message at a time. Each write is built twice, as
 * T-SQL with IF NOT EXISTS and as SQLite INSERT OR IGNORE, and both forms go to the schema
 * engine's writeRow. A language code passes languageColumn before it becomes a column name, and
 * values go in as quoted literals.
 */
#include "core/LanguageDictionary.h"

#include "core/Errors.h"
#include "core/SchemaEngine.h"
#include "core/SqlText.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/TurkishText.h"

#include <QRegularExpression>
#include <stdexcept>

QString DictionaryKey(const QString &text)
{
    return sys::turkish::asciiKey(text);
}

// ---- the map ----

QString TDictionaryMap::normal(const QString &key)
{
    // Only ASCII a-z is raised, by subtracting 32. So "kaydet" and "KAYDET" share an index key,
    // but "ı" or "ş" stay as they are, which makes "çıkış" and "ÇIKIŞ" different keys.
    QString s = key;
    for (QChar &c : s)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return s;
}

QString TDictionaryMap::value(const QString &key) const
{
    // A missing key and a key stored with an empty value both give an empty string; contains tells
    // them apart.
    const auto it = m_index.constFind(normal(key));
    return it == m_index.cend() ? QString() : m_entries.at(*it).second;
}

void TDictionaryMap::add(const QString &key, const QString &value)
{
    // m_index maps the folded key to the entry's position in m_entries, and the entry keeps the
    // key as first spelled.
    const QString k = normal(key);
    // A later key that folds to the same text is dropped with its value: add("Ok","a") then
    // add("OK","b") keeps "Ok" → "a".
    if (m_index.contains(k))
        return;
    m_index.insert(k, int(m_entries.size()));
    m_entries.append({ key, value });
}

void TDictionaryMap::set(const QString &key, const QString &value)
{
    // Replacing keeps the first spelling of the key; only the value changes.
    const auto it = m_index.constFind(normal(key));
    if (it == m_index.cend())
        add(key, value);
    else
        m_entries[*it].second = value;
}

bool TDictionaryMap::findValue(const QString &value, QString *key) const
{
    // Scans in insertion order and compares values case-sensitively, so when two keys share a
    // value the earlier-added key is returned.
    for (const auto &entry : m_entries) {
        if (entry.second == value) {
            if (key)
                *key = entry.first;
            return true;
        }
    }
    return false;
}

void TDictionaryMap::clear()
{
    // Both are cleared together because m_index holds positions into m_entries.
    m_index.clear();
    m_entries.clear();
}

// ---- format check ----

bool FormatFitsArguments(const QString &format, const QVariantList &args)
{
    // Walks specifiers of the form %[index:][-][width][.precision]type and takes arguments in
    // order. For example, "%s: %d" with {"Oda", 12}: 's' takes args[0], 'd' takes args[1], "12"
    // parses, and the result is true. With {"Oda", 1.5}, "1.5" fails toLongLong and the result is
    // false.
    const int n = int(format.size());
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        // "%%" is a literal percent and takes no argument.
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            ++i;
            continue;
        }
        int j = i + 1;
        auto digits = [&]() {
            const int start = j;
            while (j < n && format.at(j).isDigit())
                ++j;
            return j > start ? format.mid(start, j - start).toInt() : -1;
        };
        // digits() both parses and advances j, so j is put back when no ':' follows. In "%5d", 5
        // is read as an index, j returns to after '%', and 5 is then read again as the width.
        const int save = j;
        const int index = digits();
        // "%1:s" sets next to 1, so the specifiers after it go on from argument 2.
        if (index >= 0 && j < n && format.at(j) == QLatin1Char(':'))
            next = index, ++j;
        else
            j = save;
        if (j < n && format.at(j) == QLatin1Char('-'))
            ++j;
        digits();
        if (j < n && format.at(j) == QLatin1Char('.')) {
            ++j;
            digits();
        }
        // A format that ends after '%' or its width, or that asks for more arguments than were
        // given, does not fit.
        if (j >= n || next >= args.size())
            return false;
        const QVariant &arg = args.at(next++);
        // The type letter is compared in lower case, so "%D" counts as 'd'.
        const char type = char(format.at(j).toLower().unicode());
        bool ok = true;
        switch (type) {
        case 'd':
        case 'u':
        case 'x':
            // Fits when the argument's text parses as an integer: the string "42" does, the double
            // 2.5 does not.
            arg.toString().toLongLong(&ok);
            ok = ok && arg.isValid();
            break;
        case 'f':
        case 'm':
        case 'n':
        case 'e':
        case 'g':
            arg.toString().toDouble(&ok);
            ok = ok && arg.isValid();
            break;
        case 's':
            ok = arg.isValid();
            break;
        // Any other type letter, such as 'c' or 'p', fails the whole format.
        default:
            ok = false;
        }
        if (!ok)
            return false;
        // The loop's ++i then steps past the type letter.
        i = j;
    }
    return true;
}

// ---- the dictionary ----

namespace {

QString quoted(const QString &text)
{
    return sqltext::sqlQuoted(text);
}

QString bracketed(const QString &column)
{
    return db::writtenDialect().identifier(column);
}

} // namespace

// One dictionary per process, built on the first call.
TLanguageDictionary &TLanguageDictionary::instance()
{
    static TLanguageDictionary dictionary;
    return dictionary;
}

void TLanguageDictionary::setConnection(db::Connection *connection)
{
    // Passing the current connection again keeps the loaded maps and the language list.
    if (connection == m_connection)
        return;
    m_connection = connection;
    UiDictionary.clear();
    MessageDictionary.clear();
    m_knownLanguages.clear();
}

db::Connection &TLanguageDictionary::conn()
{
    // m_connection is a QPointer, so a connection that has been destroyed reads as null here and
    // gives the same error.
    if (!m_connection)
        throw errors::MissingService(
            QStringLiteral("The language dictionary has no set-up database connection."));
    if (!m_connection->isOpen())
        m_connection->open();
    return *m_connection;
}

bool TLanguageDictionary::isTurkishOrEmpty(const QString &language)
{
    const QString l = language.trimmed();
    // " tr " and "Tr" count as Turkish. Turkish is the TR column itself, so it needs no lookup.
    return l.isEmpty() || l.compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0;
}

QString TLanguageDictionary::languageColumn(const QString &language)
{
    // "es " becomes "ES". The pattern is checked before the code is used as a column name in any
    // statement.
    const QString code = language.trimmed().toUpper();
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{2,3}$"));
    if (!pattern.match(code).hasMatch())
        throw errors::InvalidInput(QStringLiteral("Geçersiz dil kodu: \"%1\"").arg(language));
    // LANGCODE is read once and cached. forgetLanguages or setConnection empties the cache, and an
    // empty LANGCODE table is read again on every call.
    if (m_knownLanguages.isEmpty()) {
        db::Query q;
        q.setConnection(&conn());
        q.setSql(QStringLiteral("SELECT LANGCODE FROM LANGCODE"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_knownLanguages.insert(q.field(0)->asString().trimmed().toUpper());
    }
    if (!m_knownLanguages.contains(code))
        throw errors::InvalidInput(
            QStringLiteral("Dil kodu LANGCODE tablosunda yok: \"%1\"").arg(code));
    return code;
}

QString TLanguageDictionary::addLanguageColumnSql(const QString &column)
{
    // Checks sys.columns before ALTER TABLE, so running it twice adds nothing. The name is a
    // quoted literal in the check and the dialect's identifier in the ALTER.
    return QStringLiteral(
               "IF NOT EXISTS(SELECT * FROM sys.columns c\r              where c.object_id "
               "= OBJECT_ID('LANGDICT')\r\t\t\t\tand name = ")
        + quoted(column) + QStringLiteral(")\r  ALTER TABLE LANGDICT\r    ADD ") + bracketed(column)
        + QStringLiteral(" NVARCHAR(500) NULL");
}

QString TLanguageDictionary::loadUiSql(const QString &app, const QString &column)
{
    const QString c = bracketed(column);
    // Takes rows of this application or of none, of kind 0, with a non-empty translation. They are
    // ordered by TR, and add keeps the first, so among keys that fold alike the first in TR order
    // wins.
    return QStringLiteral("SELECT TR, ") + c + QStringLiteral(" FROM LANGDICT WHERE (APPNAME = ")
        + quoted(app) + QStringLiteral(" OR APPNAME IS NULL) AND  TYPE = 0 AND ISNULL(") + c
        + QStringLiteral(",'') <> '' ORDER BY TR");
}

QString TLanguageDictionary::messageSql(const QString &key, const QString &column)
{
    const QString c = bracketed(column);
    // Matches TR exactly as given; ISNULL drops rows with no translation.
    return QStringLiteral("SELECT TR, ") + c + QStringLiteral(" FROM LANGDICT WHERE TR = ")
        + quoted(key) + QStringLiteral(" AND TYPE = 1 AND ISNULL(") + c
        + QStringLiteral(",'') <> '' ORDER BY TR");
}

namespace {

// The word's row: a word of the user interface (kind 0) is its application's. `c` is the
// language's column, escaped.
QString wordInsertSql(
    int kind, const QString &app, const QString &key, const QString &c, const QString &translation)
{
    // Kind 0 rows carry APPNAME; other kinds leave it out.
    const QString k = QString::number(kind);
    if (kind == 0)
        return QStringLiteral("INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,") + c
            + QStringLiteral(") VALUES (") + quoted(app) + QLatin1Char(',') + k + QLatin1Char(',')
            + quoted(key) + QLatin1Char(',') + quoted(translation) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO [LANGDICT] ([TYPE],TR,") + c + QStringLiteral(") VALUES (")
        + k + QLatin1Char(',') + quoted(key) + QLatin1Char(',') + quoted(translation)
        + QLatin1Char(')');
}

// " IF NOT (EXISTS(...))": no row of the word's kind (and application, for kind 0) has the key,
// nor, when `orTranslated`, has it as its translation.
QString unlessWordIsThere(
    int kind, const QString &app, const QString &key, const QString &c, bool orTranslated)
{
    // For kind 0 the application is compared with '=', so rows whose APPNAME is NULL do not count
    // as present.
    QString where = kind == 0
        ? QStringLiteral("[APPNAME] = ") + quoted(app) + QStringLiteral(" AND ")
        : QString();
    where += QStringLiteral("[TYPE]=") + QString::number(kind) + QStringLiteral(" AND ");
    where += orTranslated ? QStringLiteral("([TR] = ") + quoted(key) + QStringLiteral(" OR ") + c
            + QLatin1Char('=') + quoted(key) + QLatin1Char(')')
                          : QStringLiteral("[TR] = ") + quoted(key);
    return QStringLiteral(" IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE ") + where
        + QStringLiteral("))");
}

} // namespace

QString TLanguageDictionary::addWordSql(int kind, const QString &app, const QString &key,
    const QString &column, const QString &translation)
{
    // For other kinds, a row whose translation equals the key also counts as present: adding the
    // message "Hata" inserts nothing when some message row already translates to "Hata".
    const QString c = bracketed(column);
    // A word of the user interface is looked for by its key alone.
    return unlessWordIsThere(kind, app, key, c, kind != 0) + QLatin1Char(' ')
        + wordInsertSql(kind, app, key, c, translation);
}

QString TLanguageDictionary::saveTranslationSql(int kind, const QString &app, const QString &key,
    const QString &column, const QString &translation)
{
    const QString c = bracketed(column);
    // Inserts when no row has the key as TR or as translation; otherwise updates the row whose TR
    // is the key.
    return unlessWordIsThere(kind, app, key, c, true) + QStringLiteral("\r ")
        + wordInsertSql(kind, app, key, c, translation)
        + QStringLiteral("\r ELSE UPDATE LANGDICT SET ") + c + QStringLiteral(" = ")
        + quoted(translation) + QStringLiteral("\r WHERE ")
        + (kind == 0 ? QStringLiteral("APPNAME = ") + quoted(app) + QStringLiteral(" AND ")
                     : QString())
        + QStringLiteral("[TYPE]=") + QString::number(kind) + QStringLiteral(" AND TR = ")
        + quoted(key);
}

void TLanguageDictionary::load(const QString &app, const QString &language)
{
    // Turkish or no language leaves both maps as they were.
    if (isTurkishOrEmpty(language))
        return;
    // LANGCODE is reread on each load, so a code added there since the last load is accepted.
    forgetLanguages();
    const QString column = languageColumn(language);
    db::Connection &c = conn();
    // The engine gets both the T-SQL statement and the table, column and type. The callback runs
    // whatever statement it is given on this connection and reports success.
    schemaEngine(c).addColumnIfMissing(
        c, addLanguageColumnSql(column), QStringLiteral("LANGDICT"), column,
        QStringLiteral("NVARCHAR(500) NULL"),
        [&c](const QString &sql, bool) {
            c.execute(sql);
            return true;
        },
        true);
    // Cleared before reading. When the read fails, the map keeps the rows added so far and
    // MessageDictionary is not cleared.
    UiDictionary.clear();
    QString lastKey;
    try {
        db::Query q;
        q.setConnection(&c);
        q.setSql(loadUiSql(app, column));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // Keys are stored folded by DictionaryKey, so lookups must fold their text the same
            // way.
            lastKey = DictionaryKey(q.field(0)->asString());
            UiDictionary.add(lastKey, q.field(1)->asString());
        }
    } catch (const std::exception &e) {
        // The failure in words and the last key read; the engine's text is the cause.
        errors::throwWithCause(
            errors::StationError(db::failureInWords(e) + u'\r' + lastKey),
            db::failureDetails(e));
    }
    // Messages kept under the earlier language are dropped once the new interface words are in.
    MessageDictionary.clear();
}

QString TLanguageDictionary::lookupMessage(const QString &key, const QString &language)
{
    // The key itself is the answer for Turkish, and also when no row has a translation.
    QString result = key;
    if (isTurkishOrEmpty(language))
        return result;
    db::Query q;
    q.setConnection(&conn());
    // Every call queries the database; MessageDictionary is filled here but not read first.
    q.setSql(messageSql(key, languageColumn(language)));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString tr = q.field(0)->asString();
        // A row whose TR is already in MessageDictionary is not added again and leaves result
        // unchanged.
        if (!MessageDictionary.contains(tr)) {
            MessageDictionary.add(tr, q.field(1)->asString());
            result = q.field(1)->asString();
        }
    }
    return result;
}

namespace {

// SQLite's forms of addWordSql and saveTranslationSql: the unique index ignores duplicates on
// the server; here OR IGNORE does that.
QString addWordSqliteSql(int kind, const QString &app, const QString &key, const QString &column,
    const QString &translation)
{
    // IFNULL lets a NULL APPNAME row match an empty app. COLLATE NOCASE matches TR ignoring ASCII
    // case, where the T-SQL form has no COLLATE.
    const QString col = bracketed(column);
    const QString k = QString::number(kind);
    if (kind == 0)
        return QStringLiteral("INSERT OR IGNORE INTO LANGDICT (APPNAME,[TYPE],TR,") + col
            + QStringLiteral(") SELECT ") + quoted(app) + QLatin1Char(',') + k + QLatin1Char(',')
            + quoted(key) + QLatin1Char(',') + quoted(translation)
            + QStringLiteral(" WHERE NOT EXISTS(SELECT 1 FROM LANGDICT WHERE "
                             "IFNULL(APPNAME,'') = ")
            + quoted(app) + QStringLiteral(" AND [TYPE]=") + k + QStringLiteral(" AND TR = ")
            + quoted(key) + QStringLiteral(" COLLATE NOCASE)");
    return QStringLiteral("INSERT OR IGNORE INTO LANGDICT ([TYPE],TR,") + col
        + QStringLiteral(") SELECT ") + k + QLatin1Char(',') + quoted(key) + QLatin1Char(',')
        + quoted(translation)
        + QStringLiteral(" WHERE NOT EXISTS(SELECT 1 FROM LANGDICT WHERE [TYPE]=") + k
        + QStringLiteral(" AND (TR = ") + quoted(key) + QStringLiteral(" COLLATE NOCASE OR ") + col
        + QLatin1Char('=') + quoted(key) + QStringLiteral("))");
}

// The insert, and the update that runs when the insert added nothing.
QStringList saveTranslationSqliteSql(int kind, const QString &app, const QString &key,
    const QString &column, const QString &translation)
{
    const QString col = bracketed(column);
    const QString k = QString::number(kind);
    const QString appCondition = kind == 0
        ? QStringLiteral("IFNULL(APPNAME,'') = ") + quoted(app) + QStringLiteral(" AND ")
        : QString();
    // The insert comes first and the update second; saveTranslation reads them by position.
    return { QStringLiteral("INSERT OR IGNORE INTO LANGDICT (")
            + (kind == 0 ? QStringLiteral("APPNAME,") : QString()) + QStringLiteral("[TYPE],TR,")
            + col + QStringLiteral(") SELECT ")
            + (kind == 0 ? quoted(app) + QLatin1Char(',') : QString()) + k + QLatin1Char(',')
            + quoted(key) + QLatin1Char(',') + quoted(translation)
            + QStringLiteral(" WHERE NOT EXISTS(SELECT 1 FROM LANGDICT WHERE ") + appCondition
            + QStringLiteral("[TYPE]=") + k + QStringLiteral(" AND (TR = ") + quoted(key)
            + QStringLiteral(" COLLATE NOCASE OR ") + col + QLatin1Char('=') + quoted(key)
            + QStringLiteral("))"),
        QStringLiteral("UPDATE LANGDICT SET ") + col + QStringLiteral(" = ") + quoted(translation)
            + QStringLiteral(" WHERE ") + appCondition + QStringLiteral("[TYPE]=") + k
            + QStringLiteral(" AND TR = ") + quoted(key) + QStringLiteral(" COLLATE NOCASE") };
}

} // namespace

int TLanguageDictionary::addWord(int kind, const QString &app, const QString &key,
    const QString &language, const QString &translation)
{
    const QString column = languageColumn(language);
    db::Connection &c = conn();
    // The engine's writeRow gets both forms, and its count is the result.
    return schemaEngine(c).writeRow(c, addWordSql(kind, app, key, column, translation),
        addWordSqliteSql(kind, app, key, column, translation));
}

int TLanguageDictionary::saveTranslation(int kind, const QString &app, const QString &key,
    const QString &language, const QString &translation)
{
    const QString column = languageColumn(language);
    db::Connection &c = conn();
    const QStringList sqlite = saveTranslationSqliteSql(kind, app, key, column, translation);
    return schemaEngine(c).writeRow(
        c, saveTranslationSql(kind, app, key, column, translation), sqlite.at(0), sqlite.at(1));
}
