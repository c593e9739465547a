#include "platform/db/SqlTokens.h"

namespace db {

bool SqlToken::isWord(const char *word) const
{
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QList<SqlToken> sqlTokens(const QString &s)
{
    QList<SqlToken> out;
    const int n = int(s.size());
    auto at = [&](int k) { return k < n ? s.at(k) : QChar(); };
    auto wordPart = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
    };
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        int j = i + 1;
        SqlToken::Kind kind = SqlToken::Punct;
        if (c.isSpace()) {
            while (j < n && s.at(j).isSpace())
                ++j;
            kind = SqlToken::Space;
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (j < n && s.at(j) != u'\n')
                ++j;
            kind = SqlToken::Comment;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
            j = close < 0 ? n : close + 2;
            kind = SqlToken::Comment;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && at(i + 1) == u'\'')) {
            j = c == u'\'' ? i + 1 : i + 2;
            while (j < n) {
                if (s.at(j) == u'\'' && at(j + 1) == u'\'') {
                    j += 2;
                    continue;
                }
                if (s.at(j++) == u'\'')
                    break;
            }
            kind = SqlToken::String;
        } else if (c == u'[' || c == u'"' || c == u'`') {
            // SQLite takes `name` as well; SQL Server has no use for the character.
            const QChar close = c == u'[' ? QChar(u']') : c;
            while (j < n) {
                if (s.at(j) == close && at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                if (s.at(j++) == close)
                    break;
            }
            kind = SqlToken::Quoted;
        } else if (c.isDigit()) {
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'.'))
                ++j;
            kind = SqlToken::Number;
        } else if (wordPart(c)) {
            while (j < n && wordPart(s.at(j)))
                ++j;
            kind = SqlToken::Word;
        }
        if (kind == SqlToken::Punct && c == u')')
            depth = qMax(0, depth - 1);
        out.append({ kind, s.mid(i, j - i), i, depth });
        if (kind == SqlToken::Punct && c == u'(')
            ++depth;
        i = j;
    }
    return out;
}

namespace {

// The next token after i that is not a blank or a comment, or -1.
int nextSolid(const QList<SqlToken> &t, int i)
{
    for (++i; i < t.size(); ++i)
        if (!t.at(i).trivia())
            return i;
    return -1;
}

// The order list with "T.COL" / "[T].[COL]" read as the column alone; a qualified function
// ("dbo.F(") keeps its schema.
QString unqualified(const QList<SqlToken> &t, int from, int to)
{
    auto isName = [&](int k) {
        return k < to && (t.at(k).kind == SqlToken::Word || t.at(k).kind == SqlToken::Quoted);
    };
    QString out;
    for (int i = from; i < to; ++i) {
        if (!isName(i)) {
            out += t.at(i).text;
            continue;
        }
        int last = i;
        while (last + 2 < to && t.at(last + 1).isPunct(u'.') && isName(last + 2))
            last += 2;
        const int after = nextSolid(t, last);
        const bool call = after >= 0 && after < to && t.at(after).isPunct(u'(');
        for (int k = call ? i : last; k <= last; ++k)
            out += t.at(k).text;
        i = last;
    }
    return out.trimmed();
}

// A text that ends in a "--" comment gets its line end back, so what follows it still counts.
QString endingLineComment(const QString &text)
{
    const QList<SqlToken> t = sqlTokens(text);
    if (!t.isEmpty() && t.last().kind == SqlToken::Comment && t.last().text.startsWith(u'-'))
        return text + u'\n';
    return text;
}

} // namespace

OrderSplit splitTrailingOrderBy(const QString &sql)
{
    OrderSplit split;
    const QList<SqlToken> t = sqlTokens(sql);
    int order = -1;
    int end = int(t.size());
    bool choosesRows = false;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken &tok = t.at(i);
        if (tok.depth != 0)
            continue;
        if (tok.isPunct(u';')) {
            end = i;
            break;
        }
        if (tok.isWord("ORDER")) {
            const int by = nextSolid(t, i);
            if (by >= 0 && t.at(by).isWord("BY"))
                order = i;
        } else if (tok.isWord("TOP") || tok.isWord("OFFSET") || tok.isWord("FETCH")) {
            choosesRows = true;
        } else if (tok.isWord("FOR")) {
            const int next = nextSolid(t, i);
            if (next >= 0 && (t.at(next).isWord("XML") || t.at(next).isWord("JSON")))
                choosesRows = true;
        }
    }
    if (order < 0) {
        split.body = endingLineComment(
            end < t.size() ? sql.left(t.at(end).offset).trimmed() : sql.trimmed());
        return split;
    }
    // The order's items end where its paging or FOR XML begins: those stay inside.
    int orderEnd = end;
    for (int i = order; i < end; ++i)
        if (t.at(i).depth == 0
            && (t.at(i).isWord("OFFSET") || t.at(i).isWord("FOR") || t.at(i).isWord("OPTION"))) {
            orderEnd = i;
            break;
        }
    const int items = nextSolid(t, nextSolid(t, order));
    split.orderChoosesRows = choosesRows;
    split.orderBy = items < 0 || items >= orderEnd ? QString() : unqualified(t, items, orderEnd);
    split.body = choosesRows
        ? (end < t.size() ? sql.left(t.at(end).offset).trimmed() : sql.trimmed())
        : sql.left(t.at(order).offset).trimmed();
    split.body = endingLineComment(split.body);
    split.orderBy = endingLineComment(split.orderBy);
    return split;
}

bool setsSessionState(const QString &sql)
{
    // The options a SET names; "SET @x = ..." and UPDATE's SET are not among them.
    static const char *const options[] = { "DATEFORMAT", "DATEFIRST", "LANGUAGE", "NOCOUNT",
        "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON", "ARITHABORT",
        "CONCAT_NULL_YIELDS_NULL", "QUOTED_IDENTIFIER", "XACT_ABORT", "LOCK_TIMEOUT", "TRANSACTION",
        "IDENTITY_INSERT", "ROWCOUNT", "TEXTSIZE", "IMPLICIT_TRANSACTIONS", "DEADLOCK_PRIORITY",
        "CONTEXT_INFO", "NUMERIC_ROUNDABORT", "FMTONLY", "NOEXEC" };
    const QList<SqlToken> t = sqlTokens(sql);
    for (int i = 0; i < t.size(); ++i) {
        if (!t.at(i).isWord("SET"))
            continue;
        const int next = nextSolid(t, i);
        if (next < 0)
            continue;
        for (const char *option : options)
            if (t.at(next).isWord(option))
                return true;
    }
    return false;
}

bool usesTempTable(const QString &sql)
{
    auto tempName = [](QStringView name) {
        return name.size() > 1 && name.at(0) == u'#'
            && (name.at(1).isLetter() || name.at(1) == u'_' || name.at(1) == u'#');
    };
    for (const SqlToken &tok : sqlTokens(sql)) {
        if (tok.kind == SqlToken::Word && tempName(tok.text))
            return true;
        if (tok.kind == SqlToken::Quoted && tempName(QStringView(tok.text).mid(1)))
            return true;
    }
    return false;
}

bool needsDirectExecution(const QString &sql)
{
    // Most statements hold neither word: no reading of tokens for them.
    if (!sql.contains(u'#') && !sql.contains(QLatin1String("SET"), Qt::CaseInsensitive))
        return false;
    return setsSessionState(sql) || usesTempTable(sql);
}

bool holdsColonName(const QString &sql)
{
    for (qsizetype i = sql.indexOf(u':'); i >= 0 && i + 1 < sql.size(); i = sql.indexOf(u':', i + 1)) {
        const QChar next = sql.at(i + 1);
        if (next.isLetterOrNumber() || next == u'_')
            return true;
    }
    return false;
}

QString selectFromDerivedTable(const QString &sql, const QString &alias, const QString &where)
{
    const OrderSplit split = splitTrailingOrderBy(sql);
    QString out = QStringLiteral("SELECT * FROM (") + split.body + QStringLiteral(") ") + alias;
    if (!where.trimmed().isEmpty())
        out += QStringLiteral(" WHERE ") + where;
    if (!split.orderBy.isEmpty())
        out += QStringLiteral(" ORDER BY ") + split.orderBy;
    return out;
}

} // namespace db
