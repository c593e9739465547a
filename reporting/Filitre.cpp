/*
 * Lets a user run a text report design file. It reads the file's SQL line, output kind and layout,
 * offers the layout's fields as criteria rows, sort and group choices, and runs the resulting
 * read-only query into TFGrafik, the report's .FR3, a printed list or an Excel workbook. The
 * filitre functions are pure text helpers that TFFilitre calls. FormShow reads the design through
 * RaporuOku, which fills RprSqlLine, RprDesignText and Fields; RaporlaClick then needs these for
 * BuildReportSql and runReport. The criteria built last stay in EkSQL, which other output code
 * reads through TFSDM::ReportWindowExtraSql while the window lives.
 */
#include "reporting/Filitre.h"
#include "ui_Filitre.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/ExcelExport.h"
#include "output/FastReport3.h"
#include "output/FastReportServices.h"
#include "output/ReportFtp.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/db/SqlTokens.h"
#include "platform/grid/GridView.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/TurkishText.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FilterSql.h"
#include "reporting/Grafik.h"
#include "reporting/RaporTas.h"
#include "reporting/ReportDesigner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <stdexcept>

namespace filitre {

namespace {

// A letter, digit or underscore continues a name, so the word tests below treat "ORDER_NO" or
// "XWHERE" as one name and not as a keyword.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// ReadDesignLayout takes any design line whose upper-cased text contains one of these as the
// title; since every line is tested, the last such line wins.
const QString TitleWords[] = {
    QStringLiteral("LİSTESİ"),
    QStringLiteral("R A P O R U"),
    QStringLiteral("RAPORU"),
    QStringLiteral("L İ S T E S İ"),
    QStringLiteral("L I S T"),
    QStringLiteral("LIST"),
    QStringLiteral("R E P O R T"),
    QStringLiteral("REPORT"),
};

// The index just past a quoted literal or a bracketed name starting at `i`.
int skipQuoted(const QString &sql, int i)
{
    // Only a quote or an opening bracket is passed in; a bracketed name ends at ']', a literal at
    // the same quote character.
    const QChar close = sql.at(i) == u'[' ? u']' : sql.at(i);
    for (int j = i + 1; j < sql.size(); ++j) {
        if (sql.at(j) != close)
            continue;
        // Inside a quoted literal two quotes in a row are one quote: for 'O''K' the scan skips the
        // pair and returns the index after the last quote; a ']' always ends a bracketed name.
        if (close == u'\'' && j + 1 < sql.size() && sql.at(j + 1) == u'\'') {
            ++j; // a doubled quote stays inside the literal
            continue;
        }
        return j + 1;
    }
    // With no closing character the rest of the text counts as quoted, so callers stop scanning at
    // its end.
    return int(sql.size());
}

// True only when `word` stands at `i` as a whole name: "WHERE" matches in "T WHERE X" but not in
// "NOWHERE" or "WHERE_ID"; by default case is ignored.
bool wordAt(
    const QString &sql, int i, QLatin1StringView word, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    if (i + word.size() > sql.size())
        return false;
    if (QStringView(sql).mid(i, word.size()).compare(word, cs) != 0)
        return false;
    if (i > 0 && isNameChar(sql.at(i - 1)))
        return false;
    const int after = i + int(word.size());
    return after >= sql.size() || !isNameChar(sql.at(after));
}

// Where the condition that starts at `from` ends: the closing bracket of its sub-query, a
// clause that follows a condition, or the end of the statement.
int conditionEnd(const QString &sql, int from)
{
    // Words that can follow a WHERE condition at the same bracket level and so end it.
    static const QLatin1StringView ends[] = { QLatin1StringView("GROUP"),
        QLatin1StringView("ORDER"), QLatin1StringView("HAVING"), QLatin1StringView("UNION"),
        QLatin1StringView("EXCEPT"), QLatin1StringView("INTERSECT") };
    // depth counts brackets opened since `from`; a ')' met at depth 0 closes the sub-query the
    // condition sits in, and ';' or a clause word ends it only at depth 0, so "ORDER" inside
    // "(SELECT ... ORDER BY ...)" does not.
    int depth = 0;
    int i = from;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        // Quoted text is stepped over whole, so a bracket, ';' or "GROUP" inside a literal or
        // bracketed name never ends the condition.
        if (c == u'\'' || c == u'[') {
            i = skipQuoted(sql, i);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0) {
            if (c == u';')
                break;
            bool clause = false;
            for (const auto &word : ends)
                if (wordAt(sql, i, word)) {
                    clause = true;
                    break;
                }
            if (clause)
                break;
        }
        ++i;
    }
    // Trailing spaces are given back: for "A=1  ORDER BY X" scanned from its start the result is
    // the index just after "1", so a closing bracket inserted there sits next to the condition.
    while (i > from && sql.at(i - 1).isSpace())
        --i;
    return i;
}

// Accepts an optional sign and digits with an optional decimal part, or a decimal part alone, with
// "." or "," as separator, and gives it with "." for the SQL: " 12,5 " becomes "12.5", "-,5"
// becomes "-.5"; "1e3" or "12a" throws with a message naming the value.
QString numberText(const QString &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = value.trimmed();
    if (!number.match(trimmed).hasMatch())
        throw std::invalid_argument(
            QStringLiteral("'%1' geçerli bir sayı değil.").arg(value).toStdString());
    QString text = trimmed;
    text.replace(u',', u'.');
    return text;
}

} // namespace

// Gathers the field names of a design's "[...]" slots and its title line. Without everyLine only
// lines holding both "{" and "}" are scanned for slots; the title test runs on every line either
// way. A slot with "#" is skipped; spaces and the marks "~", ">", "+", "^" are dropped, and ":"
// goes with the letter after it, so "[^TUTAR:N>]" gives TUTAR. Names keep the order first seen and
// each appears once.
DesignLayout ReadDesignLayout(const QStringList &lines, bool everyLine)
{
    DesignLayout layout;
    for (const QString &line : lines) {
        const QString upper = sys::turkish::upper(line);
        for (const QString &word : TitleWords)
            if (upper.contains(word)) {
                layout.title = line;
                break;
            }
        if (!everyLine && !(line.contains(u'{') && line.contains(u'}')))
            continue;
        int from = 0;
        while (true) {
            // Slots are taken left to right; an "[" with no "]" after it ends the scan of that
            // line.
            const int open = int(line.indexOf(u'[', from));
            if (open < 0)
                break;
            const int close = int(line.indexOf(u']', open + 1));
            if (close < 0)
                break;
            from = close + 1;
            QString slot = line.mid(open + 1, close - open - 1);
            if (slot.contains(u'#'))
                continue;
            QString name;
            for (int i = 0; i < slot.size(); ++i) {
                const QChar c = slot.at(i);
                if (c == u':') {
                    // The loop's own step then moves past the letter, so ":N" or ":D" never
                    // reaches the name.
                    ++i; // the mark's letter goes with it
                    continue;
                }
                if (c == u'~' || c == u'>' || c == u'+' || c == u'^' || c.isSpace())
                    continue;
                name += c;
            }
            if (!name.isEmpty() && !layout.fields.contains(name))
                layout.fields << name;
        }
    }
    // designText keeps every line given, not only the scanned ones, so KindOfField later finds
    // marks anywhere in the layout.
    layout.designText = lines.join(u'\n');
    return layout;
}

// A field's kind comes from ":N" or ":D" right after its name anywhere in the design, matched
// without regard to case; ":N" is searched first, so a field marked both ways counts as a number,
// and an unmarked or empty name is text.
FieldKind KindOfField(const QString &designText, const QString &field)
{
    if (field.isEmpty())
        return FieldKind::Text;
    const QString upper = designText.toUpper();
    const QString name = field.toUpper();
    for (const auto &[mark, kind] : { std::pair { QStringLiteral(":N"), FieldKind::Number },
             std::pair { QStringLiteral(":D"), FieldKind::Date } }) {
        int at = 0;
        // Each hit is checked and the search moves on one character, so a whole-name mark later in
        // the text still counts after a false hit inside a longer name.
        while ((at = int(upper.indexOf(name + mark, at))) >= 0) {
            // "SOYADI:N" does not mark ADI.
            if (at == 0 || !isNameChar(upper.at(at - 1)))
                return kind;
            ++at;
        }
    }
    return FieldKind::Text;
}

// Gives the expression the SQL line's select list names with "AS field", or the field itself when
// there is no such alias. The text is taken back from the alias to the previous comma or to just
// after a word ending in "ECT", with every space removed: in "SELECT A.AD + B.SOYAD AS ADSOYAD, X
// FROM T", ADSOYAD gives "A.AD+B.SOYAD".
QString FieldExpression(const QString &sqlLine, const QString &field)
{
    if (field.isEmpty())
        return field;
    const QString upper = sqlLine.toUpper();
    const QString alias = QStringLiteral("AS ") + field.toUpper();
    int at = -1;
    // Only a whole-name "AS field" counts, so field AD does not take the alias "AS ADRES".
    for (int from = 0; (from = int(upper.indexOf(alias, from))) >= 0; ++from) {
        const int after = from + int(alias.size());
        if ((from == 0 || !isNameChar(upper.at(from - 1)))
            && (after >= upper.size() || !isNameChar(upper.at(after)))) {
            at = from;
            break;
        }
    }
    if (at < 0)
        return field;
    int start = at;
    while (start > 0) {
        if (upper.at(start - 1) == u',')
            break;
        // The "ECT" test stops the walk right after SELECT for the first item of the list.
        if (start >= 3 && upper.mid(start - 3, 3) == QLatin1String("ECT"))
            break;
        --start;
    }
    QString expression = sqlLine.mid(start, at - start);
    expression.remove(u' ');
    // An alias with nothing before it gives the field name back.
    return expression.isEmpty() ? field : expression;
}

// Tries the user's short date format, then the fixed day-month-year, year-month-day and slash
// forms in order; the first that gives a valid date wins, and text no format reads gives an
// invalid QDate that callers check.
QDate ParseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : { sys::FormatSettings::current().shortDateFormat,
             QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-MM-dd"),
             QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy") }) {
        if (format.isEmpty())
            continue;
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return {};
}

// Turns the filled criteria rows into one SQL condition and a readable list. A row needs a field
// and at least one value: both give BETWEEN, only the first ">=", only the last "<=". Values are
// written by the field's kind; a bad number or date throws std::invalid_argument and no partial
// result leaves the function. Example: row TUTAR with first "10" and last empty, TUTAR marked ":N"
// and not aliased, gives "TUTAR   >= 10  ".
Criteria BuildCriteria(const QList<CriteriaRow> &rows, const QString &sqlLine,
    const QString &designText, const std::function<QString(const QDate &)> &dateLiteral,
    const QString &programDate)
{
    Criteria out;
    for (const CriteriaRow &row : rows) {
        if (row.field.isEmpty() || (row.first.isEmpty() && row.last.isEmpty()))
            continue;
        const bool both = !row.first.isEmpty() && !row.last.isEmpty();
        const QString op = both    ? QStringLiteral(" BETWEEN ")
            : !row.first.isEmpty() ? QStringLiteral(" >= ")
                                   : QStringLiteral(" <= ");
        const FieldKind kind = KindOfField(designText, row.field);
        // Number values are checked and normalized, dates become the program date for BUGUN or the
        // caller's literal for the parsed date, and text is quoted.
        auto literal = [&](const QString &value) {
            switch (kind) {
            case FieldKind::Number:
                return numberText(value);
            case FieldKind::Date: {
                if (value.trimmed().compare(QLatin1String("BUGUN"), Qt::CaseInsensitive) == 0)
                    return programDate;
                const QDate date = ParseDate(value);
                if (!date.isValid())
                    throw std::invalid_argument(
                        QStringLiteral("'%1' geçerli bir tarih değil.").arg(value).toStdString());
                return dateLiteral(date);
            }
            case FieldKind::Text:
                break;
            }
            // A "*" at a quote is the LIKE wildcard of the design's SQL; it never ends a literal.
            return TFSDM::SqlQuoted(value).replace(QLatin1String("*'"), QLatin1String("%'"));
        };

        // The join word comes from the row being added, so a row's AND/OR choice ties it to the
        // rows before it, and the first counted row's choice is never used.
        if (!out.condition.isEmpty())
            out.condition += row.orJoin ? QStringLiteral("  OR  ") : QStringLiteral("  AND  ");
        // conditions collects "field: first .. last, " for each counted row after one leading
        // label, for printing on the report.
        if (out.conditions.isEmpty())
            out.conditions = QStringLiteral(" Koşullar : ");
        out.conditions += row.field + QStringLiteral(": ") + row.first + QStringLiteral(" .. ")
            + row.last + QStringLiteral(", ");

        // The field is written as its select-list expression, since a WHERE cannot use the alias
        // the select list gives it.
        out.condition += FieldExpression(sqlLine, row.field) + QStringLiteral("  ") + op;
        if (both) {
            // The operands of one + chain are evaluated in no set order, so the first literal is
            // made in its own statement to raise its error before the last one's.
            const QString first = literal(row.first); // the first value is checked first
            out.condition += first + QStringLiteral("  ") + QStringLiteral(" AND ")
                + literal(row.last) + QStringLiteral("  ");
        } else
            out.condition
                += literal(row.first.isEmpty() ? row.last : row.first) + QStringLiteral("  ");
    }
    return out;
}

// Empty when conditionFault finds nothing wrong with the extra condition, else the message the
// user reads; a value the switch does not name also gives empty.
QString ExtraConditionFault(const QString &text)
{
    switch (reporting::conditionFault(text)) {
    case reporting::ConditionFault::None:
        break;
    case reporting::ConditionFault::OpenQuote:
        return QStringLiteral("Ek koşulda kapanmamış bir tırnak ya da köşeli parantez var.");
    case reporting::ConditionFault::Semicolon:
        return QStringLiteral("Ek koşul tek bir koşul olmalı; \";\" kullanılamaz.");
    case reporting::ConditionFault::Comment:
        return QStringLiteral("Ek koşulda açıklama (-- veya /*) kullanılamaz.");
    case reporting::ConditionFault::Brackets:
        return QStringLiteral("Ek koşulda parantezler eşleşmiyor.");
    }
    return {};
}

// A leading whole-word AND or OR, in any case, is cut off and OR is reported through orJoin when
// given: "or X=1" gives "X=1" with orJoin true, while "ORDERNO=1" is kept whole.
QString ExtraConditionBody(const QString &text, bool *orJoin)
{
    QString body = text.trimmed();
    bool isOr = false;
    if (wordAt(body, 0, QLatin1StringView("AND")))
        body = body.mid(3).trimmed();
    else if (wordAt(body, 0, QLatin1StringView("OR"))) {
        body = body.mid(2).trimmed();
        isOr = true;
    }
    if (orJoin)
        *orJoin = isOr;
    return body;
}

// Brackets are added only when both sides are present: criteria "A=1" and extra "B=2" with OR give
// "(A=1) OR (B=2)"; an empty side gives the other unchanged.
QString JoinConditions(const QString &criteria, const QString &extra, bool extraOrJoin)
{
    if (extra.isEmpty())
        return criteria;
    if (criteria.isEmpty())
        return extra;
    return QStringLiteral("(") + criteria
        + (extraOrJoin ? QStringLiteral(") OR (") : QStringLiteral(") AND (")) + extra
        + QLatin1Char(')');
}

// Adds `condition` to each upper-case WHERE outside quotes and brackets, nested sub-queries
// included, by wrapping the existing condition: "SELECT * FROM T WHERE A=1 OR B=2 ORDER BY A" with
// "X=5" becomes "SELECT * FROM T WHERE (X=5) AND (A=1 OR B=2) ORDER BY A". A statement without
// such a WHERE comes back unchanged, which BuildReportSql checks for.
QString InsertConditionAfterEveryWhere(const QString &sql, const QString &condition)
{
    if (condition.isEmpty())
        return sql;
    struct Insert
    {
        int at;
        QString text;
    };
    QList<Insert> inserts;
    for (int i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'[') {
            i = skipQuoted(sql, i);
            continue;
        }
        // The test is case-sensitive, so a lower-case "where" is left alone.
        if (wordAt(sql, i, QLatin1StringView("WHERE"), Qt::CaseSensitive)) {
            int at = i + 5;
            if (at < sql.size() && sql.at(at).isSpace())
                ++at; // the character after WHERE stays in front, as the designs are written
            const int end = conditionEnd(sql, at);
            // Both in brackets: an OR of the design's condition must not reach the criteria.
            inserts << Insert { at, QStringLiteral("(") + condition + QStringLiteral(") AND (") }
                    << Insert { end, QStringLiteral(")") };
            // Scanning goes on from just after WHERE, so a sub-query's WHERE inside this condition
            // gets its own pair of inserts.
            i = at;
            continue;
        }
        ++i;
    }
    // Inserting from the last position back keeps the earlier positions valid; the stable sort
    // keeps inserts at one position in the order found.
    std::stable_sort(inserts.begin(), inserts.end(),
        [](const Insert &a, const Insert &b) { return a.at > b.at; });
    QString out = sql;
    for (const Insert &insert : inserts)
        out.insert(insert.at, insert.text);
    return out;
}

// Readies a design's SQL text: BUGUN becomes the program date text, for the file engine
// "DATEDIFF(d" gets its unit quoted, then every double quote becomes a single one and "*'" becomes
// "%'". The order matters: "DATEDIFF(d" ends as "DATEDIFF('d'", and LIKE "AB*" ends as LIKE 'AB%'.
// Each replacement is plain text, so BUGUN is replaced wherever it appears.
QString PrepareSqlText(QString sql, const QString &programDate, bool fileEngine)
{
    sql.replace(QLatin1String("BUGUN"), programDate);
    if (fileEngine)
        sql.replace(QLatin1String("DATEDIFF(d"), QLatin1String("DATEDIFF(\"d\""));
    sql.replace(u'"', u'\'');
    sql.replace(QLatin1String("*'"), QLatin1String("%'"));
    return sql;
}

// Each comma-separated part must be one report field, compared without case, optionally followed
// by ASC or DESC: "ADI DESC, TUTAR" passes, while "ADI+1" or "ADI DESC NULLS" fails with fault
// naming the part; empty text fails as one empty part.
bool IsSortText(const QString &text, const QStringList &fields, QString *fault)
{
    static const QRegularExpression item(
        QStringLiteral("^(\\S+)(\\s+(ASC|DESC))?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : text.split(u',')) {
        const QString trimmed = part.trimmed();
        const auto match = item.match(trimmed);
        if (!match.hasMatch() || !fields.contains(match.captured(1), Qt::CaseInsensitive)) {
            if (fault)
                *fault = QStringLiteral("\"%1\" raporun alanlarından biri değil; sıralama "
                                        "yalnızca raporun alanlarıyla yapılır.")
                             .arg(trimmed);
            return false;
        }
    }
    return true;
}

// Moves the group mark "^" in the detail line, the last line holding both braces: the first "^" is
// removed, then one is put before the first occurrence of the group field that directly follows
// "[", so "{[ADI] [^TUTAR:N]}" grouped by ADI becomes "{[^ADI] [TUTAR:N]}". The line is stored
// even when no slot matched, so false can mean the old mark is gone and none was set; no detail
// line or no group leaves lines untouched.
bool MarkGroupField(QStringList &lines, const QString &groupField)
{
    int detail = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(u'{') && lines.at(i).contains(u'}'))
            detail = i;
    if (detail < 0 || groupField.isEmpty())
        return false;
    QString line = lines.at(detail);
    const int mark = int(line.indexOf(u'^'));
    if (mark >= 0)
        line.remove(mark, 1);
    bool marked = false;
    for (int at = 0; (at = int(line.indexOf(groupField, at))) >= 0; ++at)
        if (at > 0 && line.at(at - 1) == u'[') {
            line.insert(at, u'^');
            marked = true;
            break;
        }
    lines[detail] = line;
    return marked;
}

// Keeps only the last part of the name, with backslashes read as separators: "..\rpr\stok.rpr"
// gives "stok.rpr", while ".", ".." or a name ending in a separator give empty.
QString DesignFileName(const QString &name)
{
    QString path = name.trimmed();
    path.replace(u'\\', u'/');
    const QString file = QFileInfo(path).fileName();
    if (file == QLatin1String(".") || file == QLatin1String(".."))
        return {};
    return file;
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, matching the list's order; an invalid date
// gives an empty name.
QString DayName(const QDate &date)
{
    static const char *const names[]
        = { "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar" };
    return date.isValid() ? QString::fromUtf8(names[date.dayOfWeek() - 1]) : QString();
}

} // namespace filitre

using namespace filitre;

namespace {

// Reads a UTF-8 literal, for the messages written with Turkish letters.
QString tr8(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives the file's lines with "\r\n" turned to "\n"; one final line break adds no empty last line.
// ok is false, and the list empty, when the path is not a regular file or cannot be opened.
QStringList readLines(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QString text = sys::decodeUtf8OrWindows1254(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

// Writes the lines as UTF-8 with "\r\n" after each, the last included, creating the folder first;
// QSaveFile leaves the old file in place unless the commit succeeds, and false reports a failed
// open or commit. readLines on the result gives the same lines back.
bool writeLines(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return file.commit();
}

// The skin is off while a designer of another kind is open, and back on afterwards.
struct NativeStyleScope
{
    // The skin is applied with true on entry; on leaving it is applied again with the stored
    // NativeStyle setting, unless the skin is named "Native".
    NativeStyleScope() { FSDM->ApplySkin(FSDM->SkinName, true); }
    ~NativeStyleScope()
    {
        if (FSDM->SkinName != QLatin1String("Native"))
            FSDM->ApplySkin(FSDM->SkinName, FSDM->NativeStyle);
    }
};

// The company connection's command time-out for one run.
struct CommandTimeoutScope
{
    // The earlier time-out is kept and restored on destruction, so it comes back even when the
    // open throws.
    CommandTimeoutScope(db::Connection *c, int seconds)
        : connection(c)
        , old(c->commandTimeout())
    {
        connection->setCommandTimeout(seconds);
    }
    ~CommandTimeoutScope() { connection->setCommandTimeout(old); }
    db::Connection *connection;
    int old;
};

// An empty short format falls back to day.month.year.
QString shortDate(const QDate &date)
{
    const QString format = sys::FormatSettings::current().shortDateFormat;
    return date.toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
}

} // namespace

TFFilitre::TFFilitre(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFFilitre>())
{
    // buildWidgets comes before FormCreate, since it fills the row arrays and connections the rest
    // of the window uses.
    buildWidgets();
    // The output dispatcher puts the criteria into a template's own SQL while this window lives.
    QPointer<TFFilitre> self(this);
    // The QPointer turns null when the window goes, so a later call gives an empty string and
    // never reaches the freed window.
    TFSDM::ReportWindowExtraSql = [self] { return self ? self->EkSQL : QString(); };
    FormCreate();
}

TFFilitre::~TFFilitre()
{
    // Clearing the hook stops the output code from asking this window for criteria.
    TFSDM::ReportWindowExtraSql = nullptr;
}

// The criteria rows' parts, by the names the rows give them.
template <class T>
std::array<T *, TFFilitre::RowCount> rowParts(
    const QWidget *box, const std::function<QString(int)> &name)
{
    // findChild searches the whole subtree under box and leaves a null entry for a name it does
    // not find; the window uses the row parts without checking, so each row's widgets must exist
    // in the form.
    std::array<T *, TFFilitre::RowCount> parts {};
    for (int r = 0; r < TFFilitre::RowCount; ++r)
        parts[r] = box->findChild<T *>(name(r));
    return parts;
}

void TFFilitre::buildWidgets()
{
    // The form's name comes from its Designer file, as its widgets' names do.
    setObjectName(QString());
    ui->setupUi(this);
    QFont titleFont = ui->Panel1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    ui->Panel1->setFont(titleFont);
    // The ESS count is limited to 1..9999.
    ui->ESS->setValidator(new QIntValidator(1, 9999, ui->ESS));
    ui->MMTasarim->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Mouse releases on GroupBox7 are caught in eventFilter, which opens TFRaporTas.
    ui->GroupBox7->installEventFilter(this);
    // Tab reaches the word-wrap box after the top row's buttons, the department list after the
    // criteria rows.
    QWidget::setTabOrder(ui->btnUpload, ui->cb1);
    QWidget::setTabOrder(ui->RGBaglac6, ui->ListBox1);
    dsFSDMq = new db::DataSource(this);
    dsFSDMq->setObjectName(QStringLiteral("dsFSDMq"));

    // Builds a name maker: numbered("TableCB%d") gives "TableCB3" for row 3.
    const auto numbered = [](const char *pattern) {
        return [pattern](int r) { return QString::asprintf(pattern, r); };
    };
    TableCB = rowParts<QComboBox>(ui->GBKosul, numbered("TableCB%d"));
    KosulCB = rowParts<QComboBox>(ui->GBKosul, numbered("KosulCB%d"));
    EDeger = rowParts<QLineEdit>(ui->GBKosul, numbered("EDeger%d"));
    // The last-value edits of rows 0 and 1 are named "Edeger0s" and "Edeger1s", the others
    // "EDeger2s" and up.
    EDegerS = rowParts<QLineEdit>(
        ui->GBKosul, [](int r) { return QString::asprintf(r < 2 ? "Edeger%ds" : "EDeger%ds", r); });
    BtnCopy = rowParts<QPushButton>(ui->GBKosul, numbered("BtnCopy%d"));
    RGBaglac = rowParts<QComboBox>(ui->GBKosul, numbered("RGBaglac%d"));
    for (int r = 0; r < RowCount; ++r) {
        // Each edit's label is found by the edit's name plus "adi", such as "EDeger2adi"; valueKey
        // writes the looked-up name or the day into it.
        EDegerAdi[r] = ui->GBKosul->findChild<QLabel *>(EDeger[r]->objectName() + "adi");
        EDegerSAdi[r] = ui->GBKosul->findChild<QLabel *>(EDegerS[r]->objectName() + "adi");
    }
    CiktiTuruGroup = new QButtonGroup(ui->RGCiktiTuru);
    // Each button's id is the output kind 0..7 that outputKind and setOutputKind use.
    for (int i = 0; i < 8; ++i)
        CiktiTuruGroup->addButton(
            ui->RGCiktiTuru->findChild<QRadioButton *>(QStringLiteral("RGCiktiTuru%1").arg(i)), i);
    connectWidgets();
}

void TFFilitre::connectWidgets()
{
    for (int r = 0; r < RowCount; ++r) {
        // Key presses in both value edits go to eventFilter, which hands them to valueKey.
        EDeger[r]->installEventFilter(this);
        EDegerS[r]->installEventFilter(this);
        connect(BtnCopy[r], &QPushButton::clicked, this, [this, r] { BtnCopyClick(r); });
        // textEdited fires only on typing, so a value set by code keeps its label while a typed
        // one clears it.
        connect(EDeger[r], &QLineEdit::textEdited, EDegerAdi[r], &QLabel::clear);
        connect(EDegerS[r], &QLineEdit::textEdited, EDegerSAdi[r], &QLabel::clear);
    }
    // Only row 0's field choice can open the department list.
    connect(TableCB[0], &QComboBox::currentTextChanged, this, &TFFilitre::TableCB0Change);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TFFilitre::ListBox1DblClick);
    connect(CiktiTuruGroup, &QButtonGroup::idClicked, this, &TFFilitre::RGCiktiTuruClick);
    connect(ui->PC, &QTabWidget::currentChanged, this, &TFFilitre::PCChange);
    connect(ui->Raporla, &QPushButton::clicked, this, &TFFilitre::RaporlaClick);
    connect(ui->Vazgec, &QPushButton::clicked, this, &TFFilitre::VazgecClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFFilitre::BitBtn1Click);
    connect(ui->BDizayn, &QPushButton::clicked, this, &TFFilitre::BDizaynClick);
    connect(ui->btnNewReportStyle, &QPushButton::clicked, this, &TFFilitre::btnNewReportStyleClick);
    connect(ui->btnDownload, &QPushButton::clicked, this, &TFFilitre::btnDownloadClick);
    connect(ui->btnUpload, &QPushButton::clicked, this, &TFFilitre::btnUploadClick);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TFFilitre::SpeedButton1Click);
    connect(ui->cb1, &QCheckBox::toggled, this, &TFFilitre::cb1Click);
}

int TFFilitre::outputKind() const
{
    // checkedId is -1 when no button is checked, which counts as kind 0.
    return std::max(0, CiktiTuruGroup->checkedId());
}

void TFFilitre::setOutputKind(int kind)
{
    // A kind with no button leaves the choice as it was.
    if (QAbstractButton *button = CiktiTuruGroup->button(kind))
        button->setChecked(true);
}

QString TFFilitre::designPath() const
{
    // RprFilePath is empty until RaporuOku sets it; until then the path is the report folder plus
    // RaporAdi.
    return RprFilePath.isEmpty() ? FSDM->GetRprFolder() + RaporAdi : RprFilePath;
}

QString TFFilitre::fastReportName() const
{
    // The name is cut at the first ".RPR", in any case, and ".FR3" added: "stok.rpr" gives
    // "stok.FR3", while "x.sbl" gives "x.sbl.FR3".
    QString name = RaporAdi;
    const int at = int(name.toUpper().indexOf(QLatin1String(".RPR")));
    if (at >= 0)
        name.truncate(at);
    return name + QStringLiteral(".FR3");
}

// ---- reading the design

void TFFilitre::RaporuOku()
{
    // Reads the design named RaporAdi and sets the page up from it. The first line is the SQL, a
    // second line holding only a number is the output kind, and the rest is the layout; the whole
    // file is copied to the Rprs folder and the layout alone to the Tsr folder. Fields, title and
    // design text come from ReadDesignLayout and refill the field choices, keeping each current
    // choice that is still offered.
    TFSDM &sdm = *FSDM;
    RprDesignText.clear();
    TFSDM::WaitScope wait(&sdm);

    // The name never leads out of the user's report folder.
    RaporAdi = DesignFileName(RaporAdi);
    if (RaporAdi.isEmpty())
        sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
    RprFilePath = sdm.GetRprFolder() + RaporAdi;
    // In SQL Server mode a design of the same name in the RprSS folder, when present, is read in
    // place of the usual one.
    if (SqlServerMode) {
        const QString variant = sdm.GetProgramFolder(QStringLiteral("RprSS")) + RaporAdi;
        if (QFileInfo(variant).isFile())
            RprFilePath = variant;
    }
    sdm.GetProgramFolder(RprFolderName);
    bool ok = false;
    QStringList lines = readLines(RprFilePath, &ok);
    if (!ok)
        sdm.ShowErrorAndAbort(QDir::toNativeSeparators(RprFilePath) + QLatin1Char(' ')
            + sdm.TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
    // A copy of every design read; a failed copy does not stop the report.
    writeLines(sdm.GetProgramFolder(QStringLiteral("Rprs")) + RaporAdi, lines);

    if (lines.size() > 1) {
        // Spaces are removed before reading the number, so " 7 " counts; any other second line
        // stays part of the layout.
        QString kindText = lines.at(1);
        kindText.remove(u' ');
        bool number = false;
        int kind = kindText.toInt(&number);
        if (number) {
            // Kind 7 needs the report's .FR3 design; without that file it falls back to kind 2.
            if (kind == 7 && !QFileInfo::exists(sdm.GetFr3Folder() + fastReportName()))
                kind = 2;
            OutputKind = kind;
            lines.removeAt(1);
        }
    }
    // The .FR3 design button shows only for kind 7 and users above level 5.
    ui->BDizayn->setVisible(OutputKind == 7 && UserLevel > 5);

    // An empty file gives an empty SQL line, which requireDesign later refuses.
    RprSqlLine = lines.value(0);
    RprSql = RprSqlLine;
    for (int r = 0; r < RowCount; ++r) {
        TableCB[r]->setEnabled(true);
        EDeger[r]->setEnabled(true);
        EDegerS[r]->setEnabled(true);
    }
    if (!lines.isEmpty())
        lines.removeFirst();
    // The Tsr copy holds the layout without the SQL and output-kind lines; BuildReportSql rewrites
    // it with the group mark.
    writeLines(sdm.GetTsrFolder() + RaporAdi, lines);

    // .SBL designs take fields from every line, the others only from lines with braces.
    const DesignLayout layout
        = ReadDesignLayout(lines, RaporAdi.toUpper().contains(QLatin1String(".SBL")));
    Fields = layout.fields;
    RprTitle = layout.title;
    RprDesignText = layout.designText;

    // m_reading keeps TableCB0Change from reacting to the refill of row 0.
    m_reading = true;
    for (int r = 0; r < RowCount; ++r) {
        const QString current = TableCB[r]->currentText();
        TableCB[r]->clear();
        TableCB[r]->addItem(QString());
        TableCB[r]->addItems(Fields);
        // A choice no longer among the fields falls back to index 0, the empty item.
        TableCB[r]->setCurrentIndex(std::max(0, TableCB[r]->findText(current)));
    }
    const QString sort = ui->OrderByEdit->currentText();
    ui->OrderByEdit->clear();
    ui->OrderByEdit->addItem(QString());
    ui->OrderByEdit->addItems(Fields);
    // The sort box keeps its typed text even when it is not one field, since a sort can list
    // several fields.
    ui->OrderByEdit->setCurrentText(sort);
    const QString group = ui->GruplaE->currentText();
    ui->GruplaE->clear();
    ui->GruplaE->addItem(QString());
    ui->GruplaE->addItems(Fields);
    ui->GruplaE->setCurrentIndex(std::max(0, ui->GruplaE->findText(group)));
    m_reading = false;

    // The branch of the company connection narrows a design that reads SUBEID.
    const QString branch = sdm.DB ? sdm.DB->eSUBEID() : QString();
    // The branch is offered only when the SQL mentions SUBEID and the connection has a branch.
    if (RprSqlLine.contains(QLatin1String("SUBEID")) && !branch.isEmpty()) {
        bool shown = false;
        for (int r = 0; r < RowCount; ++r)
            if (!TableCB[r]->isEnabled() && TableCB[r]->currentText() == QLatin1String("SUBEID"))
                shown = true;
        // The first enabled row takes SUBEID with the branch as both values and is then locked, so
        // the user can neither change nor clear it.
        for (int r = 0; r < RowCount && !shown; ++r) {
            if (!TableCB[r]->isEnabled())
                continue;
            if (TableCB[r]->findText(QStringLiteral("SUBEID")) < 0)
                TableCB[r]->addItem(QStringLiteral("SUBEID"));
            TableCB[r]->setCurrentText(QStringLiteral("SUBEID"));
            EDeger[r]->setText(branch);
            EDegerS[r]->setText(branch);
            TableCB[r]->setEnabled(false);
            EDeger[r]->setEnabled(false);
            EDegerS[r]->setEnabled(false);
            break;
        }
    }

    {
        // The design page shows the whole file as stored, SQL and output-kind line included, and
        // saveDesign writes that text back as it is.
        QFile file(RprFilePath);
        ui->MMTasarim->setPlainText(file.open(QIODevice::ReadOnly)
                ? sys::decodeUtf8OrWindows1254(file.readAll())
                : QString());
    }
    ui->NRaporAdi->setText(QStringLiteral("Dosya Adi : ") + QDir::toNativeSeparators(RprFilePath));
    ui->Panel1->setText(RprTitle.trimmed());
    ui->PC->setCurrentWidget(ui->Rapor);
    showRaporPage();
    setOutputKind(OutputKind);

    // A stock-count report starts on the last count's date.
    if (RprSqlLine.contains(QLatin1String("QMUH_SAYIM2"))
        && Fields.contains(QStringLiteral("TARIH"))) {
        try {
            // The latest count date for SUBEID 0 fills row 1 as both its first and last value.
            sdm.RunSql2(QStringLiteral("SELECT MAX(TARIH) AS MAXTAR FROM SAYIM2 WHERE SUBEID=0"));
            if (sdm.q2->active() && !sdm.q2->isEmpty()) {
                const QDate date
                    = sdm.q2->fieldByName(QStringLiteral("MAXTAR"))->asDateTime().date();
                TableCB[1]->setCurrentText(QStringLiteral("TARIH"));
                EDeger[1]->setText(shortDate(date));
                EDegerS[1]->setText(shortDate(date));
            }
        } catch (const std::exception &) {
            // the date is only a suggestion
        }
    }
}

// ---- building the SQL

QList<CriteriaRow> TFFilitre::criteriaRows() const
{
    // RGBaglac index 1 means OR with the rows before.
    QList<CriteriaRow> rows;
    for (int r = 0; r < RowCount; ++r)
        rows << CriteriaRow { TableCB[r]->currentText(), EDeger[r]->text(), EDegerS[r]->text(),
            RGBaglac[r]->currentIndex() == 1 };
    return rows;
}

QString TFFilitre::BuildReportSql()
{
    // Builds the statement a run uses and sets EkSQL, ReportConditions and RprSql on the way;
    // ReportTitle is cleared here and set again by runReport. The design SQL is readied, the
    // criteria and extra condition are joined into EkSQL and put after each WHERE, the group mark
    // is written into the Tsr copy, and the chosen sort replaces any trailing ORDER BY.
    TFSDM &sdm = *FSDM;
    EkSQL.clear();
    ReportConditions.clear();
    ReportTitle.clear();

    // The design's own text is made ready first; the criteria are built ready, so that nothing
    // the user typed is rewritten after it was quoted.
    const QString programDate = sdm.SqlProgramDate();
    // The file engine is the one used when SqlServerMode is off.
    const QString base = PrepareSqlText(RprSqlLine, programDate, !SqlServerMode);
    Criteria criteria;
    try {
        // The criteria look up aliases in the readied SQL, the same text the condition goes into.
        criteria = BuildCriteria(
            criteriaRows(), base, RprDesignText,
            [&sdm](const QDate &d) { return sdm.SqlDateLiteral(d); }, programDate);
    } catch (const std::invalid_argument &e) {
        sdm.ShowErrorAndAbort(QString::fromUtf8(e.what()));
    }

    QString extra;
    bool extraOr = false;
    if (!ui->EkWhere->text().trimmed().isEmpty()) {
        // Free SQL: only for the users who may design reports, and only as one condition.
        if (UserLevel <= 5)
            sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(
                QStringLiteral("Ek koşul yazmak için rapor tasarım yetkisi gerekir.")));
        // The extra condition is readied like the design SQL and checked for an open quote, ";", a
        // comment or unmatched brackets before any leading AND/OR is stripped.
        const QString prepared = PrepareSqlText(ui->EkWhere->text(), programDate, !SqlServerMode);
        const QString fault = ExtraConditionFault(prepared);
        if (!fault.isEmpty())
            sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(fault));
        extra = ExtraConditionBody(prepared, &extraOr);
    }
    // EkSQL is also what other output code gets through ReportWindowExtraSql.
    EkSQL = JoinConditions(criteria.condition, extra, extraOr);
    ReportConditions = criteria.conditions;
    QString sql = InsertConditionAfterEveryWhere(base, EkSQL);
    if (!EkSQL.isEmpty() && sql == base) {
        // The criteria go after the design's WHERE; without one the rows do not follow them,
        // and the report must not print them as its filter.
        QString named = criteria.conditions;
        // The " Koşullar : " label is cut so the list can go under the not-applied label; with
        // only an extra condition the list is empty before "Ek Koşul, " is added.
        named.remove(0, QStringLiteral(" Koşullar : ").size());
        if (!extra.isEmpty())
            named += QStringLiteral("Ek Koşul, ");
        ReportConditions = QStringLiteral(" Koşullar (uygulanmadı) : ") + named;
        sdm.ShowMsg(sdm.TranslateOrKeep(
            QStringLiteral("Raporun SQL cümlesinde WHERE bölümü olmadığı için koşullar "
                           "uygulanmadı; rapor bütün kayıtlarla alınacak.")));
    }

    QString sort = ui->OrderByEdit->currentText().trimmed();
    const QString group = ui->GruplaE->currentText().trimmed();
    // A group must be one of the report's fields, and it goes first in the sort: group "DEPADI"
    // with sort "ADI DESC" gives "DEPADI,ADI DESC", and with no sort the group alone.
    if (!group.isEmpty()) {
        if (!Fields.contains(group))
            sdm.ShowErrorAndAbort(
                QStringLiteral("\"%1\" raporun alanlarından biri değil.").arg(group));
        bool ok = false;
        // The layout is read afresh from the design file, not from the page, and its SQL line and
        // a numeric second line are dropped before the mark is moved, matching the Tsr copy
        // RaporuOku wrote.
        QStringList lines = readLines(RprFilePath, &ok);
        if (!ok)
            sdm.ShowErrorAndAbort(QDir::toNativeSeparators(RprFilePath) + QLatin1Char(' ')
                + sdm.TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
        lines.removeFirst();
        // The output-kind line was left out of the working copy when the design was read.
        if (!lines.isEmpty()) {
            QString kind = lines.first();
            kind.remove(u' ');
            bool number = false;
            kind.toInt(&number);
            if (number)
                lines.removeFirst();
        }
        MarkGroupField(lines, group);
        writeLines(sdm.GetTsrFolder() + RaporAdi, lines);
        if (sort.isEmpty())
            sort = group;
        else if (!sort.contains(group))
            sort = group + QLatin1Char(',') + sort;
        // The box shows the sort used, so the next run starts from it.
        ui->OrderByEdit->setCurrentText(sort);
    }
    if (!sort.isEmpty()) {
        QString fault;
        if (!IsSortText(sort, Fields, &fault))
            sdm.ShowErrorAndAbort(fault);
        // Any trailing ORDER BY of the design is split off and replaced by the chosen sort.
        const db::OrderSplit split = db::splitTrailingOrderBy(sql);
        QStringList items;
        for (const QString &part : sort.split(u',')) {
            // simplified collapses runs of spaces, so the first word is the field and the second,
            // if any, ASC or DESC.
            QStringList words = part.simplified().split(u' ');
            // An order that chooses the rows (TOP) stays: the sort orders them outside, by
            // the result's own names.
            words[0] = split.orderChoosesRows ? db::writtenDialect().identifier(words.at(0))
                                              : FieldExpression(base, words.at(0));
            items << words.join(u' ');
        }
        // When the design's order chooses rows, its body stays whole inside the derived table T
        // and the sort uses the result's column names, quoted for the dialect; otherwise each
        // field is sorted by its select-list expression, e.g. ADSOYAD by "A.AD+B.SOYAD".
        sql = split.orderChoosesRows
            ? QStringLiteral("SELECT * FROM (") + split.body + QStringLiteral(") T")
            : split.body;
        sql += QStringLiteral(" ORDER BY ") + items.join(u',');
    }
    // RprSql keeps the built statement; BDizaynClick opens it for the .FR3 designer.
    RprSql = sql;
    return sql;
}

// ---- running

void TFFilitre::requireDesign()
{
    // An SQL line of only spaces counts as no design.
    if (!RprSqlLine.trimmed().isEmpty())
        return;
    FSDM->ShowErrorAndAbort(QDir::toNativeSeparators(designPath()) + QLatin1Char(' ')
        + FSDM->TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
}

void TFFilitre::RaporlaClick()
{
    TFSDM &sdm = *FSDM;
    // On the design page the same button saves the edited file instead of running.
    if (ui->PC->currentWidget() == ui->Tasarim) {
        saveDesign();
        return;
    }
    requireDesign();
    const QString upper = RprSqlLine.toUpper();
    // The test is a substring of the upper-cased SQL, so any mention of USER or CONFIG, in
    // whatever part of the statement, is refused.
    if (upper.contains(QLatin1String("USER")) || upper.contains(QLatin1String("CONFIG")))
        sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(QStringLiteral("Bu tablolarla rapor alinamaz")));
    const QString folio = tr8("Folyo Islem Listesini Görme Yetkiniz Yok");
    // SQL naming FOLYO or DEPISL needs the "Folyo Islem Listesi" right, and SQL naming GYR the
    // "Gunluk Yonetim Raporu" right.
    if ((upper.contains(QLatin1String("FOLYO")) || upper.contains(QLatin1String("DEPISL")))
        && !sdm.HasListRight(sdm.UserG, QStringLiteral("Folyo Islem Listesi")))
        sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(folio));
    if (upper.contains(QLatin1String("GYR"))
        && !sdm.HasListRight(sdm.UserG, QStringLiteral("Gunluk Yonetim Raporu")))
        sdm.ShowErrorAndAbort(
            sdm.TranslateOrKeep(tr8("Gunluk Yonetim Raporunu Görme Yetkiniz Yok")));

    const QString sql = BuildReportSql();
    // ReportShowSqlFilters shows the statement before it runs.
    if (ReportShowSqlFilters)
        sdm.ShowMsg(sql);
    runReport(sql);
}

void TFFilitre::runReport(const QString &sql)
{
    TFSDM &sdm = *FSDM;
    // Opens `sql` read-only on the shared query sdm.q and sends it to the chosen output: kind 4 to
    // TFGrafik, 6 and 7 to the report's .FR3, 2 with the computer's save-first setting to an Excel
    // workbook, any other kind to PrintList. closer runs on every return and on a throw, detaching
    // dsFSDMq and closing q.
    db::Query *q = sdm.q;
    struct Closer
    {
        db::Query *q;
        db::DataSource *source;
        ~Closer()
        {
            source->setDataSet(nullptr);
            q->close();
        }
    } closer { q, dsFSDMq };
    TFSDM::WaitScope wait(&sdm);

    const QString upper = sql.toUpper();
    // A statement counts as a query when SELECT starts within its first four characters or
    // TRANSFORM within its first nine, so " SELECT" passes; anything else, such as "WITH X AS
    // (SELECT ...)", runs only when the open connection's checker finds it reads.
    const int select = int(upper.indexOf(QLatin1String("SELECT")));
    const int transform = int(upper.indexOf(QLatin1String("TRANSFORM")));
    // A report file's SQL only reads, wherever the file came from: a query by its first word,
    // or one the engine finds reading (WITH ... SELECT); nothing else runs.
    const bool query = (select >= 0 && select <= 3) || (transform >= 0 && transform <= 8)
        || (sdm.DB->isOpen()
            && db::checkReadOnlySql(*sdm.DB, sql).reading == db::SqlReading::Reads);
    if (query) {
        bool ok = false;
        // The configured time-out in seconds, 300 when unset or not a number.
        int timeout = sdm.ReadConfig(QStringLiteral("Raporlar"),
                             QStringLiteral("Zaman Asimi Suresi"), QStringLiteral("300"))
                          .trimmed()
                          .toInt(&ok);
        if (!ok)
            timeout = 300;
        q->close();
        q->setConnection(sdm.DB);
        q->setSql(sql);
        {
            // The time-out holds for this open only; the scope puts the old one back afterwards.
            CommandTimeoutScope scope(sdm.DB, timeout);
            q->openReadOnly();
        }
        // The active window is brought to the front once the query is open.
        if (QWidget *top = QApplication::activeWindow())
            top->raise();
    } else {
        sdm.ShowErrorAndAbort(db::readOnlyRefusalText());
    }

    const int kind = outputKind();
    OutputKind = kind;
    if (kind == 4) {
        auto *chart = new TFGrafik(q);
        sdm.ShowCreatedFormWithRights(chart, 0, this);
        return;
    }
    if (kind == 6 || kind == 7) {
        ReportTitle = ui->Panel1->text();
        sdm.RunFastReportForList(fastReportName(), q);
        return;
    }
    const bool saveFirst = kind == 2
        && sdm.ReadComputerConfig(QStringLiteral("Excel"),
               QStringLiteral("Excel Ciktisini Once Kaydedip Sonra Goster"), QStringLiteral("0"))
            == QLatin1String("1");
    if (!saveFirst) {
        ReportTitle = ui->Panel1->text();
        // The typed ESS count is stored before printing, and the box is refilled from the stored
        // value afterwards, 75 when unset.
        const QString rowsKey = tr8("Windows Çıktısında Satır Sayısı");
        sdm.WriteComputerConfig(QStringLiteral("Printer"), rowsKey, ui->ESS->text());
        // A .SBL template prints once per row, each time with q on that row and the template
        // printer; other designs print one list of all rows.
        if (!RaporAdi.toUpper().contains(QLatin1String(".SBL"))) {
            sdm.PrintList(RaporAdi, q, q);
        } else {
            const QString printer = sdm.ReadComputerConfig(
                QStringLiteral("Printer"), tr8("Şablon Standart Printer"), QString());
            for (q->first(); !q->eof(); q->next())
                sdm.PrintList(RaporAdi, q, nullptr, printer);
        }
        ui->ESS->setText(
            sdm.ReadComputerConfig(QStringLiteral("Printer"), rowsKey, QStringLiteral("75")));
        return;
    }

    ReportTitle = ui->Panel1->text();
    dsFSDMq->setDataSet(q);
    ui->DBG->setDataSource(dsFSDMq);
    // The workbook takes the report's name without its last extension, passed through
    // SafeFileName, in the export folder; a dot at index 0 is kept.
    QString base = RaporAdi;
    const int dot = int(base.lastIndexOf(u'.'));
    if (dot > 0)
        base.truncate(dot);
    const QString path
        = sdm.GetExportFolder() + output::SafeFileName(base) + QStringLiteral(".xlsx");
    output::ExcelSheetLayout layout;
    // The sheet is named from the title, or from that base name when the title is empty.
    layout.sheetName = output::ExcelSheetName(ReportTitle.isEmpty() ? base : ReportTitle);
    layout.title = ReportTitle;
    layout.companyTitle = CompanyTitle;
    output::WriteExcelWorkbook(path, *q, layout);
    // The grid is bound only while the workbook is written; the file is then opened with its
    // program.
    ui->DBG->setDataSource(nullptr);
    sys::openFile(path);
}

// ---- the design page

void TFFilitre::saveDesign()
{
    TFSDM &sdm = *FSDM;
    // Writes the design page's text back to the design file after a confirmation, with "\r\n" line
    // ends as UTF-8 through QSaveFile, so a failed write leaves the old file; RaporuOku then reads
    // it again so the SQL, fields and choices follow the saved text.
    if (!sdm.ConfirmMsg(
            sdm.TranslateOrKeep(tr8("Rapor Tasarımında Değişiklikleri kaydetmek İstiyor musunuz"))))
        return;
    // The wrap box is unchecked and wrapping turned off to match it.
    ui->cb1->setChecked(false);
    ui->MMTasarim->setLineWrapMode(QTextEdit::NoWrap);
    QString text = ui->MMTasarim->toPlainText();
    text.replace(u'\n', QLatin1String("\r\n"));
    QSaveFile file(designPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        sdm.ShowErrorAndAbort(QStringLiteral("%1 kaydedilemedi: %2")
                                  .arg(QDir::toNativeSeparators(designPath()), file.errorString()));
    sdm.ShowMsg(sdm.TranslateOrKeep(tr8("Yaptığınız Değişiklikler Kaydedildi.")));
    RaporuOku();
}

void TFFilitre::showRaporPage()
{
    // Back on the report page the main button reads "Raporla" again, a maximized window returns to
    // normal size, and the design-only controls are hidden.
    ui->Raporla->setText(FSDM->TranslateOrKeep(QStringLiteral("&Raporla"), false));
    if (isMaximized())
        showNormal();
    ui->cb1->hide();
    ui->btnNewReportStyle->hide();
}

void TFFilitre::PCChange(int index)
{
    TFSDM &sdm = *FSDM;
    if (ui->PC->widget(index) == ui->Rapor) {
        showRaporPage();
        return;
    }
    // With the reporting system protected, the design page needs the technician code; a refusal
    // returns to the report page.
    if (sdm.ReadConfig(QStringLiteral("Yetkilendirme"), QStringLiteral("Raporlama Sistemi Sifreli"),
            QStringLiteral("0"))
            == QLatin1String("1")
        && !sdm.AskTechnicianCode()) {
        // The blocker stops the switch back from calling PCChange again.
        const QSignalBlocker block(ui->PC);
        ui->PC->setCurrentWidget(ui->Rapor);
        showRaporPage();
        sdm.ShowErrorAndAbort(
            sdm.TranslateOrKeep(tr8("Yetkili Değilsiniz. Bu Modulu Kullanamazsınız...")));
    }
    setWindowTitle(RaporAdi);
    ui->Raporla->setText(sdm.TranslateOrKeep(QStringLiteral("Kayde&t"), false));
    // Maximizing waits until the window is visible.
    if (isVisible())
        showMaximized();
    ui->cb1->show();
    ui->btnNewReportStyle->show();
}

void TFFilitre::cb1Click()
{
    ui->MMTasarim->setLineWrapMode(
        ui->cb1->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// ---- shows and small handlers

void TFFilitre::FormShow()
{
    TFSDM &sdm = *FSDM;
    // The window opens neither maximized nor minimized, whatever state it had.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    ui->ESS->setText(sdm.ReadComputerConfig(
        QStringLiteral("Printer"), tr8("Windows Çıktısında Satır Sayısı"), QStringLiteral("75")));
    // Only users above level 5 may type an extra condition; BuildReportSql checks the level again.
    ui->EkWhere->setEnabled(UserLevel > 5);
    ui->EkWhere->setToolTip(
        UserLevel > 5 ? QString() : QStringLiteral("Ek koşul rapor tasarım yetkisi ister."));
    RaporuOku();
    // Focus goes to the first enabled one of rows 0 and 1, since the branch lock can disable a
    // row.
    for (int r = 0; r < 2; ++r)
        if (TableCB[r]->isEnabled()) {
            TableCB[r]->setFocus();
            break;
        }
    // Matches the .FR3 design button to the output kind RaporuOku set.
    RGCiktiTuruClick();
    TFormML::FormShow();
}

void TFFilitre::FormClose()
{
    // Conditions and title are cleared so output made after this window closes does not print
    // them.
    ReportConditions.clear();
    ReportTitle.clear();
    TFormML::FormClose();
}

void TFFilitre::VazgecClick()
{
    close();
}

void TFFilitre::RGCiktiTuruClick()
{
    if (UserLevel > 5)
        ui->BDizayn->setVisible(outputKind() == 7);
}

void TFFilitre::BtnCopyClick(int row)
{
    // A locked row, such as the branch row, keeps its values.
    if (row < 0 || row >= RowCount || !EDegerS[row]->isEnabled())
        return;
    EDegerS[row]->setText(EDeger[row]->text());
    EDegerS[row]->setFocus();
}

void TFFilitre::BitBtn1Click()
{
    TFSDM &sdm = *FSDM;
    if (!sdm.ConfirmMsg(sdm.TranslateOrKeep(
            tr8("Seçtiğiniz Rapor Raporlar Menüsüne Eklenecek ; Emin misiniz ?"))))
        return;
    // Adds a "title=file name" line to the user's menu file, or to MNU/Menu.MNU when none is set:
    // title "STOK LISTESI" and file "stok.rpr" give "STOK LISTESI=stok.rpr"; an empty title uses
    // the file name.
    QString file = UserMenuFile;
    if (file.isEmpty())
        file = sdm.GetProgramFolder(QStringLiteral("MNU")) + QStringLiteral("Menu.MNU");
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString title = RprTitle.trimmed().isEmpty() ? RaporAdi : RprTitle.trimmed();
    QFile menu(file);
    // A non-empty file not ending in "\n" first gets a line break, so the new entry starts on its
    // own line.
    const bool needsBreak = menu.exists() && menu.size() > 0 && [&] {
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly) || !read.seek(read.size() - 1))
            return false;
        return read.read(1) != "\n";
    }();
    if (!menu.open(QIODevice::Append))
        sdm.ShowErrorAndAbort(QStringLiteral("%1 yazılamadı: %2")
                                  .arg(QDir::toNativeSeparators(file), menu.errorString()));
    menu.write(((needsBreak ? QStringLiteral("\r\n") : QString()) + title + QLatin1Char('=')
        + RaporAdi + QStringLiteral("\r\n"))
                   .toUtf8());
    menu.close();
    sdm.ShowMsg(sdm.TranslateOrKeep(tr8("Seçtiğiniz Rapor Raporlar Menüsüne Eklendi.")));
}

void TFFilitre::SpeedButton1Click()
{
    TFSDM &sdm = *FSDM;
    // The rights editor needs the system password; the form key it gets is "FORM=" plus the quoted
    // report name.
    if (!sdm.AskSystemPassword())
        return;
    RightsEditorFormCaption = RaporAdi;
    // Without an opener set for this program only a message is shown.
    if (RightsEditorOpener())
        RightsEditorOpener()(this, QStringLiteral("FORM=") + TFSDM::SqlQuoted(RaporAdi));
    else
        sdm.ShowMsg(tr8("Yetki düzenleyicisi bu programda yok."));
}

void TFFilitre::GroupBox7Click()
{
    bool ok = false;
    // TFRaporTas gets the file as stored on disk, not the page's unsaved text.
    const QStringList lines = readLines(designPath(), &ok);
    if (!ok)
        FSDM->ShowErrorAndAbort(QDir::toNativeSeparators(designPath()) + QLatin1Char(' ')
            + FSDM->TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
    TFRaporTas designer(this);
    designer.setProperty("Modal", true);
    designer.setMemoLines(lines);
    designer.exec();
}

void TFFilitre::TableCB0Change()
{
    // Acts only when the change comes from the user, not from RaporuOku's refill, and only for the
    // report titled "AYLIK DEVAM CIZELGESI RAPORU" with DEPADI chosen in row 0.
    if (m_reading || RprTitle.trimmed() != QLatin1String("AYLIK DEVAM CIZELGESI RAPORU")
        || TableCB[0]->currentText() != QLatin1String("DEPADI"))
        return;
    std::unique_ptr<db::Query> departments
        = FSDM->OpenQuery(QStringLiteral("SELECT * FROM [PDEPARTMAN]"));
    ui->ListBox1->clear();
    for (departments->first(); !departments->eof(); departments->next())
        ui->ListBox1->addItem(departments->fieldByName(QStringLiteral("DEPADI"))->asString());
    // The list covers the criteria box, inset from its edges, and takes focus for a double click.
    ui->ListBox1->setGeometry(ui->GBKosul->contentsRect().adjusted(8, 24, -8, -8));
    ui->ListBox1->show();
    ui->ListBox1->raise();
    ui->ListBox1->setFocus();
}

void TFFilitre::ListBox1DblClick()
{
    if (QListWidgetItem *item = ui->ListBox1->currentItem()) {
        // The chosen name fills row 0, giving it the range from the name to the name with a "."
        // after it.
        EDeger[0]->setText(item->text());
        EDegerS[0]->setText(item->text() + QLatin1Char('.'));
    }
    ui->ListBox1->hide();
}

bool TFFilitre::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on GroupBox7 opens TFRaporTas and is consumed.
    if (watched == ui->GroupBox7 && event->type() == QEvent::MouseButtonRelease) {
        GroupBox7Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        for (int r = 0; r < RowCount; ++r)
            if (watched == EDeger[r] || watched == EDegerS[r]) {
                // Every key in a value edit goes to valueKey; Up and Down are consumed so the edit
                // does not act on them, other keys still reach it.
                const int key = static_cast<QKeyEvent *>(event)->key();
                valueKey(static_cast<QLineEdit *>(watched), r, key);
                if (key == Qt::Key_Up || key == Qt::Key_Down)
                    return true;
                break;
            }
    }
    return TFormML::eventFilter(watched, event);
}

// Builds the query for the neighbouring value of a field: with up, "SELECT TOP 1 F AS XYZALANI, *
// FROM (body) AS TBL1 WHERE F < v ORDER BY F DESC" gives the nearest smaller value; without it ">"
// and ascending order give the nearest larger one. The value comes first as XYZALANI so valueKey
// reads it as field 0.
QString TFFilitre::StepSql(
    const QString &reportSql, const QString &field, const QString &valueLiteral, bool up)
{
    // The report's own order leaves the derived table; one that chooses its rows stays.
    return QStringLiteral("SELECT TOP 1 ") + field + QStringLiteral(" AS XYZALANI, * FROM (")
        + db::splitTrailingOrderBy(reportSql).body + QStringLiteral(") AS TBL1 WHERE ") + field
        + (up ? QStringLiteral(" < ") : QStringLiteral(" > ")) + valueLiteral
        + QStringLiteral(" ORDER BY ") + field + (up ? QStringLiteral(" DESC") : QString());
}

void TFFilitre::valueKey(QLineEdit *edit, int row, int key)
{
    // Up and Down step the value in `edit` to the previous or next one; other keys clear the
    // edit's label, except Left, Right, Shift, Control and Alt. Nothing steps with no field chosen
    // or no design SQL.
    TFSDM &sdm = *FSDM;
    QLabel *label = edit == EDeger[row] ? EDegerAdi[row] : EDegerSAdi[row];
    const QString field = TableCB[row]->currentText();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Shift
            && key != Qt::Key_Control && key != Qt::Key_Alt)
            label->clear();
        return;
    }
    if (field.isEmpty() || RprSqlLine.trimmed().isEmpty())
        return;
    // A date field steps one day, Up back and Down forward, and text no format reads becomes
    // today; the label shows the date with its day name.
    if (KindOfField(RprDesignText, field) == FieldKind::Date) {
        QDate date = ParseDate(edit->text());
        if (!date.isValid())
            date = sys::Clock::today();
        else
            date = date.addDays(key == Qt::Key_Up ? -1 : 1);
        edit->setText(shortDate(date));
        label->setText(shortDate(date) + QLatin1Char(' ') + DayName(date));
        return;
    }
    // Other fields step through the report's own rows: the readied design SQL without criteria,
    // with the typed text quoted as a literal.
    const QString text = StepSql(PrepareSqlText(RprSqlLine, sdm.SqlProgramDate(), !SqlServerMode),
        field, TFSDM::SqlQuoted(edit->text()), key == Qt::Key_Up);
    // The step query carries the report file's SQL inside: it runs only when it reads.
    if (sdm.DB->isOpen() && db::checkReadOnlySql(*sdm.DB, text).reading == db::SqlReading::Writes) {
        sdm.SetStatusText(db::readOnlyRefusalText(), 0);
        return;
    }
    // When the step query does not open, the value stays as it was.
    if (!sdm.TryOpenReportQuery(text))
        return;
    db::Query *found = sdm.qRapor;
    // Field 0 is XYZALANI, the stepped value.
    edit->setText(found->field(0)->asString());
    // The label takes the first of fieldADI, fieldNAME or ADI that the row has, so stepping a code
    // shows its name.
    for (const QString &name :
        { field + QStringLiteral("ADI"), field + QStringLiteral("NAME"), QStringLiteral("ADI") })
        if (db::Field *f = found->findField(name)) {
            label->setText(f->asString());
            break;
        }
}

// ---- the FastReport design and the reporting tool

void TFFilitre::BDizaynClick()
{
    TFSDM &sdm = *FSDM;
    // Opens the .FR3 designer over the last built statement. It needs a user above level 5 and a
    // design; when the configuration limits menu reports to list rights, the .FR3 name needs its
    // own right too.
    if (UserLevel <= 5)
        sdm.ShowErrorAndAbort(sdm.TranslateOrKeep(
            QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.")));
    requireDesign();
    NativeStyleScope nativeStyle;
    const QString name = fastReportName();
    if (sdm.ReadConfig(QStringLiteral("Raporlar"),
            QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("0"))
            == QLatin1String("1")
        && !sdm.HasListRight(sdm.UserG, name))
        sdm.ShowErrorAndAbort(
            name + sdm.TranslateOrKeep(QStringLiteral(" raporunu almaya yetkili degilsiniz.")));

    db::Query *q = sdm.q;
    // The shared query is opened on RprSql, readied again, and bound to the designer as "frDB".
    q->close();
    q->setConnection(sdm.DB);
    q->setSql(PrepareSqlText(RprSql, sdm.SqlProgramDate(), !SqlServerMode));
    {
        TFSDM::WaitScope wait(&sdm);
        q->openReadOnly();
    }
    TFFastReport3 host;
    host.bindDataSet(QStringLiteral("frDB"), q);
    const QString path = output::ReportDesignPath(sdm.GetFr3Folder(), name);
    // A missing .FR3 is created empty first and the user is told to read from FSDM.q.
    if (!QFileInfo::exists(path)) {
        output::CreateEmptyDesign(path);
        host.LoadFromFile(path);
        sdm.ShowMsg(tr8("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
    } else {
        host.LoadFromFile(path);
    }
    host.useDetailQueries(sdm.DB);
    // Every stacked override cursor is removed, so the designer shows the normal cursor while the
    // user works in it.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    host.DesignReport();
    // Conditions and title are cleared once designing ends.
    ReportConditions.clear();
    ReportTitle.clear();
}

void TFFilitre::btnNewReportStyleClick()
{
    TFSDM &sdm = *FSDM;
    // Opens or makes the new-style report for this design: a definition found by the design name
    // is run, otherwise one is made from the design file, given the company connection and opened
    // in the designer; the skin scope lasts throughout.
    NativeStyleScope nativeStyle;
    std::unique_ptr<TVorReportDesigner> report = FindReportByRprName(RaporAdi, false);
    if (!report) {
        // The maker's store out of reach does not keep a definition from being made here.
        try {
            report = FindReportByRprName(RaporAdi, true);
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            sdm.SetStatusText(TFSDM::FailureInWords(e));
            sdm.WriteErrorLog(
                TFSDM::FailureInWords(e) + QLatin1Char(' ') + TFSDM::FailureDetails(e));
        }
    }
    if (report) {
        RunReportById(GuidText(report->ReportId()), nullptr, nullptr);
        return;
    }
    report
        = TVorReportDesigner::CreateNewReportFromRprFile(ActiveModuleNo, designPath(), QString());
    if (!report)
        sdm.ShowErrorAndAbort(QDir::toNativeSeparators(designPath()) + QLatin1Char(' ')
            + sdm.TranslateOrKeep(QStringLiteral("Rapor Dosyasi Bulunamadi")));
    report->setCnn(sdm.DB);
    report->setCnnList(sdm.DB);
    TFReportingToolMain::DesignReport(report.get(), QStringLiteral("DARVOSETUP"));
}

// ---- the FTP site

void TFFilitre::btnDownloadClick()
{
    TFSDM &sdm = *FSDM;
    if (!sdm.ConfirmMsg(sdm.TranslateOrKeep(
            tr8("Dosya Darvo Bilişim sitesinden güncellenecek. Emin misiniz?"))))
        return;
    // Downloads the design and its .FR3, given as folder\name pairs joined by ";".
    openers::FtpDownloadFiles(RprFolderName + QLatin1Char('\\') + RaporAdi + QLatin1Char(';')
            + Fr3FolderName + QLatin1Char('\\') + fastReportName(),
        QString());
    // Only the design page's text is refreshed from the downloaded file; the fields and SQL stay
    // as read until RaporuOku runs again.
    QFile file(designPath());
    if (file.open(QIODevice::ReadOnly))
        ui->MMTasarim->setPlainText(sys::decodeUtf8OrWindows1254(file.readAll()));
}

std::function<bool(QWidget *, QString &)> &TFFilitre::UploadCodePrompt()
{
    // The prompt lives in a static returned by reference, so a caller can replace it; the default
    // asks in a password field and gives false when cancelled.
    static std::function<bool(QWidget *, QString &)> prompt = [](QWidget *parent, QString &typed) {
        bool ok = false;
        typed = QInputDialog::getText(parent, QStringLiteral("Darvo"),
            FSDM->TranslateOrKeep(tr8("ftp upload şifresi")), QLineEdit::Password, QString(), &ok);
        return ok;
    };
    return prompt;
}

void TFFilitre::btnUploadClick()
{
    TFSDM &sdm = *FSDM;
    QString typed;
    if (!UploadCodePrompt()(this, typed))
        return;
    // The typed code is compared with the configured upload code; an unset code or a mismatch
    // sends nothing.
    const QString code = output::ReportUploadCode(sdm);
    // A wrong code sends nothing, and the user reads why.
    if (code.isEmpty()) {
        sdm.ShowMsg(QStringLiteral("FTP yükleme şifresi tanımlı değil."));
        return;
    }
    if (!output::UploadCodeMatches(typed, code)) {
        sdm.ShowMsg(QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !"));
        return;
    }
    // The .FR3 goes with the design only when it exists locally.
    QString list = RprFolderName + QLatin1Char('\\') + RaporAdi;
    if (QFileInfo::exists(sdm.GetFr3Folder() + fastReportName()))
        list += QLatin1Char(';') + Fr3FolderName + QLatin1Char('\\') + fastReportName();
    openers::FtpUploadFiles(list, QString());
}
