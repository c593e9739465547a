/*
 * Translates one T-SQL statement into SQLite SQL. It tokenizes the text once into a shared token
 * vector, runs a fixed series of rewriting passes over that vector, and then joins the tokens back
 * into text. Jet-style #date# literals are turned into quoted ISO strings during tokenizing.
 * Passes erase tokens by turning them into empty Raw tokens, which later passes skip as trivia;
 * only the TOP pass inserts tokens. Anything that cannot be expressed in SQLite throws through
 * refuse, and translateStatement also returns the other database names the statement refers to.
 */
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/SqliteTranslator.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace db {

namespace {

// Raw only comes from rewriting: an empty Raw is an erased token, and a non-empty one holds SQL
// that is already translated and is copied out unchanged.
enum class Tok { Space, Comment, String, Ident, Quoted, Number, Variable, Punct, Raw };

// One lexical piece of the statement; run and join rebuild Quoted tokens from name, and use text
// for every other kind.
struct Token
{
    Tok kind;
    QString text; // as written (String: the literal with its quotes, N prefix dropped)
    QString name; // Quoted: the name without its quotes
};

// Always throws, tagged with the SQLite engine, the TRANSLATE code and the whole original
// statement, so a caller never receives a partly translated statement.
[[noreturn]] void refuse(const QString &tsql, const QString &why)
{
    throw Error(Engine::SQLite, QStringLiteral("TRANSLATE"),
        QStringLiteral("SQL SQLite için çevrilemedi: %1").arg(why), tsql);
}

bool isIdentStart(QChar c)
{
    // '#' may start a name so that temporary-table names such as #work stay one identifier.
    return c.isLetter() || c == u'_' || c == u'#';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

// Jet's #mm/dd/yyyy hh:mm:ss# literal, as the station writes dates for Jet.
bool readJetDate(const QString &s, qsizetype i, qsizetype &end, QString &literal)
{
    // Anchored at the match start: month, day, four-digit year, then optional hours and minutes
    // with optional seconds, closed by '#'.
    static const QRegularExpression re(
        QStringLiteral(R"(^#(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?#)"));
    // Only the next 32 characters are matched, so a long run of spaces between date and time fails
    // the match and the text falls back to an identifier.
    const auto m = re.match(QStringView(s).mid(i, 32));
    if (!m.hasMatch())
        return false;
    // Example: #3/7/2024 9:05# gives date 2024-03-07, hour padded to 09, minutes 05 as written and
    // seconds defaulting to 00, so literal is '2024-03-07 09:05:00'.
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(m.captured(3))
                             .arg(m.captured(1).toInt(), 2, 10, QChar(u'0'))
                             .arg(m.captured(2).toInt(), 2, 10, QChar(u'0'));
    if (m.capturedLength(4) > 0)
        literal = QStringLiteral("'%1 %2:%3:%4'")
                      .arg(date)
                      .arg(m.captured(4).toInt(), 2, 10, QChar(u'0'))
                      .arg(m.captured(5))
                      .arg(m.capturedLength(6) > 0 ? m.captured(6) : QStringLiteral("00"));
    else
        literal = QStringLiteral("'%1'").arg(date);
    // end points just past the closing '#', so tokenize resumes after the whole literal.
    end = i + m.capturedLength(0);
    return true;
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Returns a null QChar past the end, so lookahead at i+1 or i+2 needs no separate bounds
    // check.
    auto at = [&](qsizetype k) { return k < n ? s.at(k) : QChar(); };
    while (i < n) {
        const QChar c = s.at(i);
        qsizetype j = i + 1;
        if (c.isSpace()) {
            while (j < n && s.at(j).isSpace())
                ++j;
            out.push_back({ Tok::Space, s.mid(i, j - i), {} });
        } else if (c == u'-' && at(i + 1) == u'-') {
            // Stops before the newline, so the newline becomes the following Space token.
            while (j < n && s.at(j) != u'\n')
                ++j;
            out.push_back({ Tok::Comment, s.mid(i, j - i), {} });
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment takes the rest of the input.
            j = close < 0 ? n : close + 2;
            out.push_back({ Tok::Comment, s.mid(i, j - i), {} });
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && at(i + 1) == u'\'')) {
            // For N'...' the token starts at the quote, so the N prefix is dropped from the
            // output.
            const qsizetype start = c == u'\'' ? i : i + 1;
            j = start + 1;
            while (j < n) {
                if (s.at(j) == u'\'') {
                    // A doubled quote is an escaped quote inside the literal and stays in text as
                    // written; an unclosed literal runs to the end.
                    if (at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.push_back({ Tok::String, s.mid(start, j - start), {} });
        } else if (c == u'[' || c == u'"') {
            // Brackets and double quotes both give a Quoted token; name collapses doubled closers,
            // e.g. [a]]b] has name a]b and is later written as "a]b".
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
            QString name;
            while (j < n) {
                if (s.at(j) == close) {
                    if (at(j + 1) == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                name += s.at(j++);
            }
            out.push_back({ Tok::Quoted, s.mid(i, j - i), name });
        } else if (c == u'#' && at(i + 1).isDigit()) {
            QString literal;
            // Falls back to an identifier starting with '#' when the text is not a valid Jet date.
            if (readJetDate(s, i, j, literal)) {
                out.push_back({ Tok::String, literal, {} });
            } else {
                while (j < n && isIdentPart(s.at(j)))
                    ++j;
                out.push_back({ Tok::Ident, s.mid(i, j - i), {} });
            }
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            // Example: 1.5e-3 takes 1.5, then the 'e' is followed by '-' and a digit, so j skips
            // both and takes the 3.
            while (j < n && (s.at(j).isDigit() || s.at(j) == u'.'))
                ++j;
            if ((at(j) == u'e' || at(j) == u'E')
                && (at(j + 1).isDigit()
                    || ((at(j + 1) == u'+' || at(j + 1) == u'-') && at(j + 2).isDigit()))) {
                j += 2;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            out.push_back({ Tok::Number, s.mid(i, j - i), {} });
        } else if (c == u'@') {
            while (j < n && isIdentPart(s.at(j)))
                ++j;
            out.push_back({ Tok::Variable, s.mid(i, j - i), {} });
        } else if (isIdentStart(c)) {
            while (j < n && isIdentPart(s.at(j)))
                ++j;
            out.push_back({ Tok::Ident, s.mid(i, j - i), {} });
        } else {
            // Every other character is a one-character Punct token, so operators like <> arrive as
            // two tokens.
            out.push_back({ Tok::Punct, QString(c), {} });
        }
        // j is always past i, so each iteration consumes at least one character.
        i = j;
    }
    return out;
}

// Holds the token vector every pass edits in place, the original text for error messages, the
// caller's own database name, and the other database names collected by qualifiedNames.
class Rewriter
{
public:
    Rewriter(const QString &tsql, const QString &own)
        : m_sql(tsql)
        , m_own(own)
    {
        t = tokenize(tsql);
    }

    SqliteTranslation run()
    {
        // Runs first, while every String token still comes from the input; DATEADD parts become
        // String tokens only later, in functionNames.
        refuseStringPlus();
        qualifiedNames();
        tableHints();
        functionNames();
        collations();
        casts();
        // Runs last because it inserts tokens, which would shift the indices the earlier passes
        // rely on.
        tops();
        SqliteTranslation result;
        for (const Token &tok : t) {
            // Quoted names are always written back with double quotes and inner quotes doubled, so
            // [Order Details] becomes "Order Details".
            if (tok.kind == Tok::Quoted)
                result.sql += u'"' + QString(tok.name).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                result.sql += tok.text;
        }
        result.databases = m_databases;
        return result;
    }

private:
    std::vector<Token> t;
    QString m_sql;
    QString m_own;
    QStringList m_databases;

    bool trivia(size_t i) const
    {
        // Erased tokens count as trivia, so neighbour lookups step over anything an earlier pass
        // blanked.
        return t[i].kind == Tok::Space || t[i].kind == Tok::Comment
            || (t[i].kind == Tok::Raw && t[i].text.isEmpty());
    }
    size_t next(size_t i) const
    {
        // Returns t.size() when no significant token follows, which every is* helper treats as no
        // match.
        for (++i; i < t.size(); ++i)
            if (!trivia(i))
                return i;
        return t.size();
    }
    long prev(size_t i) const
    {
        // Returns -1 when nothing significant precedes i.
        for (long k = long(i) - 1; k >= 0; --k)
            if (!trivia(size_t(k)))
                return k;
        return -1;
    }
    bool isWord(size_t i, const char *word) const
    {
        // Matches only unquoted identifiers, case-insensitively; [SELECT] is never taken as a
        // keyword.
        return i < t.size() && t[i].kind == Tok::Ident
            && t[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(size_t i, char16_t c) const
    {
        return i < t.size() && t[i].kind == Tok::Punct && t[i].text.at(0) == c;
    }
    bool isName(size_t i) const
    {
        return i < t.size() && (t[i].kind == Tok::Ident || t[i].kind == Tok::Quoted);
    }
    QString nameOf(size_t i) const { return t[i].kind == Tok::Quoted ? t[i].name : t[i].text; }
    void blank(size_t from, size_t to)
    {
        // Inclusive range, clipped at the end of the vector.
        for (size_t k = from; k <= to && k < t.size(); ++k)
            t[k] = { Tok::Raw, {}, {} };
    }
    // Index of the ')' closing the '(' at open, or t.size().
    size_t closing(size_t open) const
    {
        // Counting starts at open itself, so depth first becomes 1 and the match is the ')' that
        // brings it back to 0; unbalanced input gives t.size().
        int depth = 0;
        for (size_t k = open; k < t.size(); ++k) {
            if (isPunct(k, u'('))
                ++depth;
            else if (isPunct(k, u')') && --depth == 0)
                return k;
        }
        return t.size();
    }
    QString join(size_t from, size_t to) const
    {
        QString s;
        // Half-open range [from, to), rendered the same way run renders tokens.
        for (size_t k = from; k < to && k < t.size(); ++k)
            s += t[k].kind == Tok::Quoted
                ? u'"' + QString(t[k].name).replace(u'"', QStringLiteral("\"\"")) + u'"'
                : t[k].text;
        return s;
    }

    // SQLite's '+' is numeric only: 'A' + B would silently become a number.
    void refuseStringPlus()
    {
        // A '+' with a string literal as its nearest significant neighbour on either side is
        // refused; a '+' between two non-literal operands passes unchanged.
        for (size_t i = 0; i < t.size(); ++i) {
            if (!isPunct(i, u'+'))
                continue;
            const long p = prev(i);
            const size_t q = next(i);
            if ((p >= 0 && t[size_t(p)].kind == Tok::String)
                || (q < t.size() && t[q].kind == Tok::String))
                refuse(m_sql,
                    QStringLiteral("metin '+' ile birleştiriliyor (SQLite bunu sayıya çevirir)"));
        }
    }

    void useDatabase(size_t i)
    {
        const QString name = nameOf(i);
        // Only letters, digits, underscore, '$' and '-' are accepted in a database name before it
        // is emitted.
        static const QRegularExpression safe(
            QStringLiteral("^[\\w$-]+$"), QRegularExpression::UseUnicodePropertiesOption);
        if (!safe.match(name).hasMatch())
            refuse(m_sql, QStringLiteral("geçersiz veritabanı adı \"%1\"").arg(name));
        // The caller's own database, compared case-insensitively, becomes SQLite's main; an empty
        // own name disables this mapping.
        if (!m_own.isEmpty() && name.compare(m_own, Qt::CaseInsensitive) == 0) {
            t[i] = { Tok::Ident, QStringLiteral("main"), {} };
            return;
        }
        // Each other database is recorded once, in first-seen order, and written back as a
        // double-quoted name.
        if (!m_databases.contains(name, Qt::CaseInsensitive))
            m_databases << name;
        t[i] = { Tok::Quoted, {}, name };
    }

    // DB.dbo.T and DB..T name a sibling database; dbo.T is the table itself.
    void qualifiedNames()
    {
        for (size_t i = 0; i < t.size(); ++i) {
            // Names preceded by '.' are later parts of a dotted chain, so only the first part of
            // each chain is examined.
            if (!isName(i) || (i > 0 && isPunct(i - 1, u'.')))
                continue;
            // DB..T: the second dot is erased, e.g. Other..Log becomes "Other".Log.
            if (isPunct(i + 1, u'.') && isPunct(i + 2, u'.') && isName(i + 3)) {
                useDatabase(i);
                blank(i + 2, i + 2);
                // Jumps to the table name, so the loop increment moves past the whole chain.
                i += 3;
            } else if (isPunct(i + 1, u'.') && isName(i + 2)
                && nameOf(i + 2).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0
                && isPunct(i + 3, u'.') && isName(i + 4)) {
                // DB.dbo.T: dbo and the dot after it are erased, leaving "DB".T.
                useDatabase(i);
                blank(i + 2, i + 3);
                i += 4;
            } else if (nameOf(i).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0
                && isPunct(i + 1, u'.') && isName(i + 2)) {
                // A bare dbo.T loses both dbo and the dot, leaving T.
                blank(i, i + 1);
                i += 2;
            }
        }
    }

    bool isHint(size_t i) const
    {
        static const QSet<QString> hints = { "NOLOCK", "READUNCOMMITTED", "UPDLOCK", "HOLDLOCK",
            "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX", "NOWAIT", "READPAST", "XLOCK",
            "SERIALIZABLE", "REPEATABLEREAD", "READCOMMITTED", "READCOMMITTEDLOCK", "NOEXPAND",
            "INDEX", "FORCESEEK", "FORCESCAN", "SNAPSHOT" };
        // Only unquoted identifiers are compared, after upper-casing.
        return i < t.size() && t[i].kind == Tok::Ident && hints.contains(t[i].text.toUpper());
    }

    // Table hints mean nothing to SQLite's locking: WITH (NOLOCK), and the old form (NOLOCK).
    void tableHints()
    {
        for (size_t i = 0; i < t.size(); ++i) {
            if (isWord(i, "WITH")) {
                const size_t open = next(i);
                // Only the first token inside the parentheses is checked, and then everything from
                // WITH to the matching ')' is erased.
                if (isPunct(open, u'(') && isHint(next(open))) {
                    const size_t close = closing(open);
                    blank(i, close);
                    i = close;
                }
            } else if (isPunct(i, u'(') && isHint(next(i))) {
                // The old form needs a name, such as the table or alias, right before the '(';
                // otherwise the parentheses are left alone.
                const long p = prev(i);
                if (p < 0 || !isName(size_t(p)))
                    continue;
                const size_t close = closing(i);
                bool onlyHints = true;
                // Every token inside, nested ones included, must be a hint or a comma, so
                // INDEX(ix) keeps the group.
                for (size_t k = next(i); k < close; k = next(k))
                    onlyHints = onlyHints && (isHint(k) || isPunct(k, u','));
                if (onlyHints) {
                    blank(i, close);
                    i = close;
                }
            }
        }
    }

    void functionNames()
    {
        static const QSet<QString> datePartFunctions = { "DATEADD", "DATEDIFF", "DATEPART" };
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind != Tok::Ident)
                continue;
            const QString word = t[i].text.toUpper();
            const size_t k = next(i);
            // ISNULL is an SQLite operator keyword, so the function cannot be registered.
            if (word == u"ISNULL" && isPunct(k, u'(')) {
                // Only the call form is renamed; ISNULL without '(' is left as it is.
                t[i].text = QStringLiteral("IFNULL");
            } else if ((word == u"LEFT" || word == u"RIGHT") && isPunct(k, u'(')) {
                // LEFT and RIGHT are join keywords to SQLite.
                t[i].text = QStringLiteral("STR") + word;
            } else if (word == u"CURRENT_TIMESTAMP" && !isPunct(k, u'(')) {
                // SQLite's CURRENT_TIMESTAMP is UTC; the server's is local time.
                t[i].text = QStringLiteral("GETDATE()");
            } else if (datePartFunctions.contains(word) && isPunct(k, u'(')) {
                const size_t part = next(k);
                // A bare date part followed by a comma becomes a lower-case string, e.g.
                // DATEADD(DAY, 1, d) becomes DATEADD('day', 1, d).
                if (part < t.size() && t[part].kind == Tok::Ident && isPunct(next(part), u','))
                    t[part] = { Tok::String, u'\'' + t[part].text.toLower() + u'\'', {} };
            }
        }
    }

    void collations()
    {
        for (size_t i = 0; i < t.size(); ++i) {
            if (!isWord(i, "COLLATE"))
                continue;
            const size_t k = next(i);
            if (!isName(k))
                continue;
            const QString name = nameOf(k).toUpper();
            // Names SQLite-side code already uses are kept unchanged.
            if (name == u"TURKISH_CI" || name == u"BINARY" || name == u"NOCASE" || name == u"RTRIM")
                continue;
            // DATABASE_DEFAULT is dropped together with its COLLATE keyword. Otherwise _CI is
            // checked before _CS and _BIN, so SQL_Latin1_General_CP1_CI_AS becomes TURKISH_CI.
            // Names matching none of these stay as written.
            if (name == u"DATABASE_DEFAULT")
                blank(i, k);
            else if (name.contains(u"_CI"))
                t[k] = { Tok::Ident, QStringLiteral("TURKISH_CI"), {} };
            else if (name.contains(u"_CS") || name.contains(u"_BIN"))
                t[k] = { Tok::Ident, QStringLiteral("BINARY"), {} };
        }
    }

    // The SQLite form of CAST(expr AS type); empty type means refused.
    QString castExpression(const QString &expr, size_t typeFrom, size_t typeTo)
    {
        // The type starts at typeFrom unless that token is trivia, in which case it is the next
        // significant token.
        const size_t nameAt = typeFrom < typeTo && !trivia(typeFrom) ? typeFrom : next(typeFrom);
        if (nameAt >= typeTo || !isName(nameAt))
            refuse(m_sql, QStringLiteral("CAST/CONVERT türü okunamadı"));
        const QString type = nameOf(nameAt).toUpper();
        QStringList args;
        size_t k = next(nameAt);
        // Arguments after the type name are collected upper-cased with the commas skipped, e.g.
        // DECIMAL(10, 2) gives 10 and 2.
        if (isPunct(k, u'(')) {
            for (k = next(k); k < typeTo && !isPunct(k, u')'); k = next(k))
                if (!isPunct(k, u','))
                    args << t[k].text.toUpper();
        }
        static const QSet<QString> text = { "VARCHAR", "NVARCHAR", "CHAR", "NCHAR" };
        static const QSet<QString> longText = { "TEXT", "NTEXT", "SYSNAME", "UNIQUEIDENTIFIER" };
        static const QSet<QString> integer
            = { "INT", "INTEGER", "SMALLINT", "TINYINT", "BIGINT", "BIT" };
        if (text.contains(type)) {
            // The server cuts the text to the length; 30 when none is given.
            const QString length = args.isEmpty() ? QStringLiteral("30") : args.first();
            if (length == u"MAX")
                return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
            return QStringLiteral("SUBSTR(CAST(%1 AS TEXT),1,%2)").arg(expr, length);
        }
        if (longText.contains(type))
            return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
        if (integer.contains(type))
            return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
        if (type == u"FLOAT" || type == u"REAL")
            return QStringLiteral("CAST(%1 AS REAL)").arg(expr);
        // The scale is the second argument, or 0 when there is none, e.g. DECIMAL(10,2) gives
        // ROUND(CAST(x AS REAL),2).
        if (type == u"DECIMAL" || type == u"NUMERIC")
            return QStringLiteral("ROUND(CAST(%1 AS REAL),%2)")
                .arg(expr, args.size() > 1 ? args.at(1) : QStringLiteral("0"));
        if (type == u"MONEY" || type == u"SMALLMONEY")
            return QStringLiteral("ROUND(CAST(%1 AS REAL),4)").arg(expr);
        // SQLite would read '2024-01-02' AS DATETIME as the number 2024.
        if (type == u"DATETIME" || type == u"SMALLDATETIME" || type == u"DATETIME2")
            return QStringLiteral("TODATETIME(%1)").arg(expr);
        if (type == u"DATE")
            return QStringLiteral("TODATE(%1)").arg(expr);
        if (type == u"VARBINARY" || type == u"BINARY" || type == u"IMAGE")
            return QStringLiteral("CAST(%1 AS BLOB)").arg(expr);
        // refuse never returns, so no return statement is needed after it.
        refuse(m_sql, QStringLiteral("CAST/CONVERT türü %1 SQLite'ta yok").arg(type));
    }

    // Rightmost first, so that a CAST inside another is already rewritten.
    void casts()
    {
        // A rewritten inner call becomes a single Raw token whose text join copies into the outer
        // expression. Its parentheses are inside the text, not Punct tokens, so they do not
        // disturb the outer depth count.
        for (long i = long(t.size()) - 1; i >= 0; --i) {
            const size_t at = size_t(i);
            const bool isCast = isWord(at, "CAST");
            if (!isCast && !isWord(at, "CONVERT"))
                continue;
            const size_t open = next(at);
            if (!isPunct(open, u'('))
                continue;
            const size_t close = closing(open);
            if (close >= t.size())
                continue;
            // Top-level separators inside the parentheses.
            std::vector<size_t> commas;
            // 0 means no AS was found; it can never be a real position, since the scan starts
            // after open.
            size_t as = 0;
            int depth = 0;
            // Only commas and AS at depth 0 count, so commas inside nested calls in the expression
            // are ignored.
            for (size_t k = open + 1; k < close; ++k) {
                if (isPunct(k, u'('))
                    ++depth;
                else if (isPunct(k, u')'))
                    --depth;
                else if (depth == 0 && isPunct(k, u','))
                    commas.push_back(k);
                else if (depth == 0 && isWord(k, "AS"))
                    as = k;
            }
            QString replacement;
            if (isCast) {
                if (as == 0)
                    continue;
                // CAST(expr AS type): the expression is the text before AS, and the type runs from
                // AS up to the closing ')'.
                replacement = castExpression(join(open + 1, as).trimmed(), as + 1, close);
            } else {
                if (commas.empty())
                    continue;
                // A second top-level comma means a style argument, which has no SQLite equivalent.
                if (commas.size() > 1)
                    refuse(m_sql, QStringLiteral("CONVERT biçim numarasıyla kullanılıyor"));
                // CONVERT(type, expr): e.g. CONVERT(VARCHAR(10), d) gives expression d and type
                // tokens VARCHAR(10), producing SUBSTR(CAST(d AS TEXT),1,10).
                replacement
                    = castExpression(join(commas[0] + 1, close).trimmed(), open + 1, commas[0]);
            }
            // The whole call is erased, and its first token now carries the translated text.
            blank(at, close);
            t[at] = { Tok::Raw, replacement, {} };
        }
    }

    // State for one parenthesis depth: the pending LIMIT text, whether a set operator was seen,
    // and whether a TOP was seen.
    struct Level
    {
        QString limit;
        bool compound = false;
        bool topSeen = false;
    };

    void tops()
    {
        // The first entry is the outermost statement level; each '(' pushes a level and each ')'
        // pops one.
        std::vector<Level> levels(1);
        // Inserts the pending LIMIT before the given index, then resets the level, so the next
        // statement at that level starts clean.
        auto flush = [&](size_t before) {
            if (!levels.back().limit.isEmpty()) {
                t.insert(t.begin() + long(before),
                    Token { Tok::Raw, QStringLiteral(" LIMIT ") + levels.back().limit, {} });
            }
            levels.back() = Level();
        };
        for (size_t i = 0; i < t.size(); ++i) {
            if (isPunct(i, u'(')) {
                levels.emplace_back();
            } else if (isPunct(i, u')')) {
                // An unmatched ')' at the outer level is ignored instead of popping the base
                // level.
                if (levels.size() > 1) {
                    const bool inserted = !levels.back().limit.isEmpty();
                    flush(i);
                    // After inserting at i, the ')' has moved to i+1, so this keeps i on it and
                    // the loop increment moves past it. For example, (SELECT TOP 5 a FROM T)
                    // becomes (SELECT a FROM T LIMIT 5).
                    if (inserted)
                        ++i;
                    levels.pop_back();
                }
            } else if (isPunct(i, u';') && levels.size() == 1) {
                const bool inserted = !levels.back().limit.isEmpty();
                flush(i);
                if (inserted)
                    ++i;
            } else if (isWord(i, "UNION") || isWord(i, "EXCEPT") || isWord(i, "INTERSECT")) {
                // A set operator after a TOP at the same level is refused, because one trailing
                // LIMIT would apply to the whole compound.
                if (levels.back().topSeen)
                    refuse(m_sql, QStringLiteral("TOP birleşik (UNION) sorguda kullanılıyor"));
                levels.back().compound = true;
            } else if (isWord(i, "UPDATE") || isWord(i, "DELETE") || isWord(i, "INSERT")) {
                if (isWord(next(i), "TOP"))
                    refuse(m_sql, QStringLiteral("%1 TOP kullanılıyor").arg(t[i].text.toUpper()));
            } else if (isWord(i, "SELECT")) {
                size_t k = next(i);
                // Accepts SELECT DISTINCT TOP n and SELECT ALL TOP n as well.
                if (isWord(k, "DISTINCT") || isWord(k, "ALL"))
                    k = next(k);
                if (!isWord(k, "TOP"))
                    continue;
                if (levels.back().compound || levels.back().topSeen)
                    refuse(m_sql, QStringLiteral("TOP birleşik (UNION) sorguda kullanılıyor"));
                const size_t count = next(k);
                size_t end = count;
                QString limit;
                // TOP 10 copies the number; TOP (@n) copies the parenthesized text whole, giving
                // LIMIT (@n).
                if (count < t.size() && t[count].kind == Tok::Number) {
                    limit = t[count].text;
                } else if (isPunct(count, u'(')) {
                    end = closing(count);
                    limit = join(count, end + 1);
                } else {
                    refuse(m_sql, QStringLiteral("TOP sayısı okunamadı"));
                }
                if (isWord(next(end), "PERCENT")) {
                    // Only the exact text 100 means no limit and is dropped; TOP (100) PERCENT
                    // compares as (100) and is refused.
                    if (limit != u"100")
                        refuse(m_sql, QStringLiteral("TOP ... PERCENT kullanılıyor"));
                    end = next(end);
                    limit.clear();
                }
                if (isWord(next(end), "WITH") && isWord(next(next(end)), "TIES"))
                    refuse(m_sql, QStringLiteral("TOP ... WITH TIES kullanılıyor"));
                // Erasing TOP and its count here matters: the loop reaches those tokens next, and
                // a '(' still being Punct would push a spurious level.
                blank(k, end);
                levels.back().limit = limit;
                levels.back().topSeen = true;
            }
        }
        // Whatever limit remains at the outermost level goes at the very end.
        flush(t.size());
    }
};

} // namespace

// With no own database given, every database qualifier stays a quoted name and none becomes main.
QString SqliteTranslator::translate(const QString &tsql)
{
    return translateStatement(tsql).sql;
}

SqliteTranslation SqliteTranslator::translateStatement(
    const QString &tsql, const QString &ownDatabase)
{
    // A fresh Rewriter is built per call, so no tokens or database names carry over between
    // statements.
    return Rewriter(tsql, ownDatabase).run();
}

} // namespace db
