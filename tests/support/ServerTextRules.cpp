#include "support/ServerTextRules.h"

#include "platform/db/SqlTokens.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace servertext {

namespace {

using db::SqlToken;

int nextSolid(const QList<SqlToken> &t, int i)
{
    for (++i; i < t.size(); ++i)
        if (!t.at(i).trivia())
            return i;
    return -1;
}

int prevSolid(const QList<SqlToken> &t, int i)
{
    for (--i; i >= 0; --i)
        if (!t.at(i).trivia())
            return i;
    return -1;
}

QString body(const SqlToken &string)
{
    QString text = string.text;
    if (text.startsWith(u'N') || text.startsWith(u'n'))
        text.remove(0, 1);
    return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

// An ORDER BY inside parentheses that hold a query: the server refuses it (Msg 1033) unless
// TOP, OFFSET or FOR XML of that query makes the order choose rows.
void orderInDerivedTable(const QList<SqlToken> &t, QStringList &out)
{
    for (int i = 0; i < t.size(); ++i) {
        if (!t.at(i).isWord("ORDER") || t.at(i).depth == 0)
            continue;
        const int by = nextSolid(t, i);
        if (by < 0 || !t.at(by).isWord("BY"))
            continue;
        const int depth = t.at(i).depth;
        int open = i;
        while (open >= 0 && t.at(open).depth != depth - 1)
            --open;
        if (open < 0)
            continue;
        const int first = nextSolid(t, open);
        if (first < 0 || !(t.at(first).isWord("SELECT") || t.at(first).isWord("WITH")))
            continue; // OVER (ORDER BY ...), a function's own ORDER BY
        bool choosesRows = false;
        for (int k = open + 1; k < t.size() && t.at(k).depth >= depth; ++k) {
            if (t.at(k).depth != depth)
                continue;
            if (t.at(k).isWord("TOP") || t.at(k).isWord("OFFSET"))
                choosesRows = true;
            if (t.at(k).isWord("FOR")) {
                const int n = nextSolid(t, k);
                choosesRows = choosesRows || (n >= 0 && t.at(n).isWord("XML"));
            }
        }
        if (!choosesRows)
            out << QLatin1String(OrderInDerivedTable) + QStringLiteral(": at ")
                    + QString::number(t.at(i).offset);
    }
}

void literalsWithoutN(const QList<SqlToken> &t, QStringList &out)
{
    for (const SqlToken &tok : t) {
        if (tok.kind != SqlToken::String || tok.text.startsWith(u'N') || tok.text.startsWith(u'n'))
            continue;
        for (const QChar c : tok.text)
            if (c.unicode() >= 0x80) {
                out << QLatin1String(LiteralWithoutN) + QStringLiteral(": ") + tok.text;
                break;
            }
    }
}

bool isLikeOperand(const QList<SqlToken> &t, int i)
{
    const int before = prevSolid(t, i);
    return before >= 0 && t.at(before).isWord("LIKE");
}

// A day or a moment in any form but 'yyyymmdd' and 'yyyy-mm-ddThh:mm:ss[.mmm]': under another
// DATEFORMAT or login language 'yyyy-mm-dd' is yyyy-dd-mm and 'mm.dd.yyyy' is dd.mm.yyyy. A
// LIKE pattern is compared as text and keeps any form; a bare time has no day to misread.
void unsafeDateLiterals(const QList<SqlToken> &t, QStringList &out)
{
    static const QRegularExpression datelike(QStringLiteral(
        R"(^\s*(?:\d{4}[-./]\d{1,2}[-./]\d{1,2}|\d{1,2}[-./]\d{1,2}[-./]\d{4})(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d{1,3})?)?)?\s*$)"));
    static const QRegularExpression safeMoment(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:\.\d{1,3})?$)"));
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).kind != SqlToken::String || isLikeOperand(t, i))
            continue;
        const QString text = body(t.at(i));
        if (datelike.match(text).hasMatch() && !safeMoment.match(text).hasMatch())
            out << QLatin1String(UnsafeDateLiteral) + QStringLiteral(": ") + t.at(i).text;
    }
}

// Every "[" of a LIKE pattern opens "[[]" (a "[" found as itself), a range ("[0-9]") or a
// negated set ("[^...]"): a "[" from a value left as it is turns the value into a set.
void likeBrackets(const QList<SqlToken> &t, QStringList &out)
{
    static const QRegularExpression deliberate(QStringLiteral(R"(^\[(?:\[\]|\^[^\]]+\]|.-.\]))"));
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).kind != SqlToken::String || !isLikeOperand(t, i))
            continue;
        const QString pattern = body(t.at(i));
        for (qsizetype at = pattern.indexOf(u'['); at >= 0; at = pattern.indexOf(u'[', at)) {
            const auto m = deliberate.match(QStringView(pattern).mid(at));
            if (!m.hasMatch()) {
                out << QLatin1String(LikeBracketOpen) + QStringLiteral(": ") + t.at(i).text;
                break;
            }
            at += m.capturedLength(0);
        }
    }
}

// The items of each ORDER BY, up to the end of its clause: the server refuses a column named
// twice in one (Msg 169).
void orderColumnsTwice(const QString &sql, const QList<SqlToken> &t, QStringList &out)
{
    for (int i = 0; i < t.size(); ++i) {
        if (!t.at(i).isWord("ORDER"))
            continue;
        const int by = nextSolid(t, i);
        if (by < 0 || !t.at(by).isWord("BY"))
            continue;
        const int depth = t.at(i).depth;
        int end = by + 1;
        for (; end < t.size(); ++end) {
            const SqlToken &tok = t.at(end);
            if (tok.depth < depth || (tok.depth == depth && tok.isPunct(u')')))
                break;
            if (tok.depth == depth
                && (tok.isPunct(u';') || tok.isWord("OFFSET") || tok.isWord("FOR")
                    || tok.isWord("OPTION") || tok.isWord("UNION") || tok.isWord("ROWS")
                    || tok.isWord("RANGE")))
                break;
        }
        const int from = t.at(by).offset + int(t.at(by).text.size());
        const int to = end < t.size() ? t.at(end).offset : int(sql.size());
        const QStringList twice = db::repeatedOrderColumns(sql.mid(from, to - from));
        if (!twice.isEmpty())
            out << QLatin1String(OrderColumnTwice) + QStringLiteral(": ")
                    + twice.join(QStringLiteral(", "));
    }
}

// "(SELECT ...) alias": the server refuses a derived table two of whose columns share a name
// (Msg 8156); a sub-query of IN or EXISTS is no table.
void derivedTablesRepeatingNames(const QString &sql, const QList<SqlToken> &t, QStringList &out)
{
    for (int open = 0; open < t.size(); ++open) {
        if (!t.at(open).isPunct(u'('))
            continue;
        const int first = nextSolid(t, open);
        if (first < 0 || !t.at(first).isWord("SELECT"))
            continue;
        int close = first;
        while (close < t.size()
            && !(t.at(close).isPunct(u')') && t.at(close).depth == t.at(open).depth))
            ++close;
        if (close >= t.size())
            continue;
        int after = nextSolid(t, close);
        if (after >= 0 && t.at(after).isWord("AS"))
            after = nextSolid(t, after);
        const bool aliased = after >= 0
            && (t.at(after).kind == SqlToken::Quoted
                || (t.at(after).kind == SqlToken::Word && !t.at(after).isWord("UNION")
                    && !t.at(after).isWord("AND") && !t.at(after).isWord("OR")
                    && !t.at(after).isWord("THEN") && !t.at(after).isWord("ORDER")
                    && !t.at(after).isWord("WHERE") && !t.at(after).isWord("GROUP")
                    && !t.at(after).isWord("FROM")));
        if (!aliased)
            continue;
        const int from = t.at(first).offset;
        const QStringList repeated
            = db::repeatedColumnNames(sql.mid(from, t.at(close).offset - from));
        if (!repeated.isEmpty())
            out << QLatin1String(DerivedRepeatsName) + QStringLiteral(": ")
                    + repeated.join(QStringLiteral(", "));
    }
}

// SELECT DISTINCT ... ORDER BY a value the rows do not show (Msg 145).
void distinctOrderedOutside(const QString &sql, QStringList &out)
{
    if (!db::selectsDistinct(sql))
        return;
    const QList<SqlToken> t = db::sqlTokens(sql);
    int order = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i).depth == 0 && t.at(i).isWord("ORDER")) {
            const int by = nextSolid(t, i);
            if (by >= 0 && t.at(by).isWord("BY"))
                order = by;
        }
    if (order < 0)
        return;
    int end = order + 1;
    while (end < t.size()
        && !(t.at(end).depth == 0
            && (t.at(end).isPunct(u';') || t.at(end).isWord("OFFSET") || t.at(end).isWord("FOR")
                || t.at(end).isWord("OPTION"))))
        ++end;
    const int from = t.at(order).offset + int(t.at(order).text.size());
    const QString items
        = sql.mid(from, (end < t.size() ? t.at(end).offset : int(sql.size())) - from).trimmed();
    QStringList columns;
    for (const db::SelectColumn &c : db::selectColumns(sql))
        columns << (c.name == u'*' ? c.name
                : c.name.isEmpty() ? c.expression
                                   : c.expression + QStringLiteral(" AS [") + c.name + u']');
    if (db::orderWithinDistinct(columns.join(u','), items) != items)
        out << QLatin1String(DistinctOrderOutside) + QStringLiteral(": ") + items;
}

} // namespace

QStringList faults(const QString &sql, db::ServerRun run)
{
    const QList<SqlToken> t = db::sqlTokens(sql);
    QStringList out;
    orderInDerivedTable(t, out);
    // The station writes its literals through the builders (Built); what its connections run in
    // the tests also holds the fixtures' own literals, written for SQLite.
    if (run == db::ServerRun::Built) {
        literalsWithoutN(t, out);
        unsafeDateLiterals(t, out);
    }
    likeBrackets(t, out);
    orderColumnsTwice(sql, t, out);
    derivedTablesRepeatingNames(sql, t, out);
    distinctOrderedOutside(sql, out);
    if (run == db::ServerRun::Prepared && (db::setsSessionState(sql) || db::usesTempTable(sql)))
        out << QLatin1String(SessionInPrepared);
    return out;
}

QList<CapturedText> readCapture(const QString &path)
{
    QList<CapturedText> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString run = o.value(QStringLiteral("run")).toString();
        texts.append({ o.value(QStringLiteral("sql")).toString(),
            run == u"prepared"     ? db::ServerRun::Prepared
                : run == u"direct" ? db::ServerRun::Direct
                                   : db::ServerRun::Built });
    }
    return texts;
}

} // namespace servertext
