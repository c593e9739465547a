/*
 * Splits SQL text into tokens carrying kind, source offset and parenthesis depth, then reads SQL
 * Server SELECT texts from those tokens without a full parser: the outermost select list and its
 * column names, a trailing ORDER BY, SET options and temporary table names. splitTrailingOrderBy
 * cuts a statement's last top-level ORDER BY off so the statement can sit inside a derived table.
 * movedOrder rewrites the order items in names the outer query can see, adding hidden columns when
 * it must, and selectFromDerivedTable assembles the wrapped query. The remaining helpers merge,
 * inspect and trim ORDER BY lists and report result columns whose names clash.
 */
#include "platform/db/SqlTokens.h"

#include "platform/db/Dialect.h"

#include <QRegularExpression>

namespace db {

// Only a Word token can match, so a quoted [SELECT] or a string 'SELECT' never does.
bool SqlToken::isWord(const char *word) const
{
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Any character that does not start a longer kind becomes a one-character Punct token. Depth
// counts the parentheses open before a token: a '(' and its matching ')' carry the outer depth,
// and what lies between them carries one more. For "f(a)" the depths are f 0, ( 0, a 1, ) 0, and a
// stray ')' never takes depth below zero.
QList<SqlToken> sqlTokens(const QString &s)
{
    QList<SqlToken> out;
    const int n = int(s.size());
    // Yields a null QChar past the end, so look-ahead at the last character needs no bounds check.
    auto at = [&](int k) { return k < n ? s.at(k) : QChar(); };
    auto wordPart = [](QChar c) {
        // With '#', '@' and '$' inside words, #temp, ##temp, @var and @@ROWCOUNT each come out as
        // one Word token.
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
            // The comment stops before the LF, which then starts the following blank token.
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
            // A doubled closer stays inside the name, so [a]]b] is one Quoted token.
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
            // Letters and dots continue a number, so 1.5 and 0x1F each stay one token.
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'.'))
                ++j;
            kind = SqlToken::Number;
        } else if (wordPart(c)) {
            while (j < n && wordPart(s.at(j)))
                ++j;
            kind = SqlToken::Word;
        }
        // Lowered before the token is stored, so a ')' gets the depth outside it.
        if (kind == SqlToken::Punct && c == u')')
            depth = qMax(0, depth - 1);
        out.append({ kind, s.mid(i, j - i), i, depth });
        // Raised after storing, so the '(' itself keeps the outer depth.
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
        // Follows a dotted chain only through dots directly between the parts; for "T . C" with
        // blanks, each piece is copied as written.
        while (last + 2 < to && t.at(last + 1).isPunct(u'.') && isName(last + 2))
            last += 2;
        const int after = nextSolid(t, last);
        // A chain followed by '(' is a function call and keeps every part, so "T.COL DESC" gives
        // "COL DESC" while "dbo.F(x)" stays whole.
        const bool call = after >= 0 && after < to && t.at(after).isPunct(u'(');
        for (int k = call ? i : last; k <= last; ++k)
            out += t.at(k).text;
        // Skips the chain's remaining parts, which are already handled.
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

bool isName(const SqlToken &tok)
{
    return tok.kind == SqlToken::Word || tok.kind == SqlToken::Quoted;
}

// A name as the engine reads it: brackets and quotes off.
QString unquoted(const QString &name)
{
    // SQLite also reads `name`, which neither dialect writes.
    if (name.size() >= 2 && name.front() == u'`' && name.back() == u'`')
        return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    return Dialect::unquoteIdentifier(name);
}

QString bracketedName(const QString &name)
{
    // Doubling ']' keeps the name inside its brackets: a]b becomes [a]]b].
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

struct Range
{
    int from = 0; // first solid token
    int to = 0; // after the last solid token
};

// The solid tokens [from, to) trimmed of blanks and comments at both ends.
Range trimmed(const QList<SqlToken> &t, int from, int to)
{
    while (from < to && t.at(from).trivia())
        ++from;
    while (to > from && t.at(to - 1).trivia())
        --to;
    return { from, to };
}

// The items of a list [from, to) at the given depth, split at its commas.
QList<Range> listItems(const QList<SqlToken> &t, int from, int to, int depth)
{
    QList<Range> out;
    int start = from;
    // Reaching i == to closes the last item. Only commas at the list's own depth split, so f(a, b)
    // stays one item, and an empty item such as a trailing comma is dropped.
    for (int i = from; i <= to; ++i)
        if (i == to || (t.at(i).depth == depth && t.at(i).isPunct(u','))) {
            const Range r = trimmed(t, start, i);
            if (r.from < r.to)
                out << r;
            start = i + 1;
        }
    return out;
}

// "A", "T.A", "[dbo].[T].[A]": the last part's index, or -1 when the range is anything else.
int plainName(const QList<SqlToken> &t, Range r)
{
    // Unlike unqualified, this allows blanks and comments around the dots; a call such as F(x) or
    // any operator gives -1.
    if (r.from >= r.to || !isName(t.at(r.from)))
        return -1;
    int last = r.from;
    for (int i = r.from + 1; i < r.to; ++i) {
        if (t.at(i).trivia())
            continue;
        if (!t.at(i).isPunct(u'.'))
            return -1;
        int n = i + 1;
        while (n < r.to && t.at(n).trivia())
            ++n;
        if (n >= r.to || !isName(t.at(n)))
            return -1;
        last = i = n;
    }
    return last;
}

// The range as a key that ignores case, blanks, comments and brackets.
QString shapeOf(const QList<SqlToken> &t, Range r)
{
    QString out;
    for (int i = r.from; i < r.to; ++i) {
        const SqlToken &tok = t.at(i);
        if (tok.trivia())
            continue;
        // Strings keep their case because 'a' and 'A' are different values. The space after each
        // token keeps neighbours apart, so [T].[A] and t . a both give "T . A ".
        if (tok.kind == SqlToken::Quoted)
            out += unquoted(tok.text).toUpper();
        else if (tok.kind == SqlToken::String)
            out += tok.text;
        else
            out += tok.text.toUpper();
        out += u' ';
    }
    return out;
}

QString textOf(const QString &sql, const QList<SqlToken> &t, Range r)
{
    if (r.from >= r.to)
        return {};
    const SqlToken &last = t.at(r.to - 1);
    // Cuts the source from the first token's offset through the end of the last one, so blanks and
    // comments between them stay as written.
    return sql.mid(t.at(r.from).offset, last.offset + last.text.size() - t.at(r.from).offset);
}

struct ReadColumn
{
    // The item as written, or for the alias forms only the expression without the alias.
    Range expression;
    QString name; // unquoted; "*" for a star
};

// The outermost SELECT's list: where it starts and ends, and its columns.
struct SelectList
{
    int select = -1; // the SELECT token
    int end = -1; // the token that ends the list (FROM, INTO, WHERE, ... or the statement's end)
    bool distinct = false;
    bool setOperation = false; // UNION, EXCEPT or INTERSECT at the outer level
    QList<ReadColumn> columns;
};

SelectList readSelectList(const QList<SqlToken> &t, int from = 0, int to = -1)
{
    if (to < 0)
        to = int(t.size());
    SelectList list;
    int depth = -1;
    // This first pass only finds the lowest depth at which any SELECT appears; the next loop picks
    // the first SELECT at that depth.
    for (int i = from; i < to; ++i)
        if (t.at(i).isWord("SELECT") && (depth < 0 || t.at(i).depth < depth)) {
            list.select = i;
            depth = t.at(i).depth;
        }
    // The first SELECT at the lowest depth is the statement's own (a CTE's are deeper).
    for (int i = from; i < to; ++i)
        if (t.at(i).isWord("SELECT") && t.at(i).depth == depth) {
            list.select = i;
            break;
        }
    if (list.select < 0)
        return list;
    // Skips DISTINCT or ALL, then TOP with its count, PERCENT and WITH TIES, so the first column
    // starts at i.
    int i = nextSolid(t, list.select);
    if (i >= 0 && i < to && (t.at(i).isWord("DISTINCT") || t.at(i).isWord("ALL"))) {
        list.distinct = t.at(i).isWord("DISTINCT");
        i = nextSolid(t, i);
    }
    if (i >= 0 && i < to && t.at(i).isWord("TOP")) {
        i = nextSolid(t, i);
        // A parenthesized count is passed up to its ')', which carries the SELECT's depth.
        if (i >= 0 && t.at(i).isPunct(u'(')) {
            while (i < to && !(t.at(i).isPunct(u')') && t.at(i).depth == depth))
                ++i;
        }
        i = nextSolid(t, i);
        if (i >= 0 && i < to && t.at(i).isWord("PERCENT"))
            i = nextSolid(t, i);
        if (i >= 0 && i < to && t.at(i).isWord("WITH")) {
            i = nextSolid(t, i);
            if (i >= 0 && i < to && t.at(i).isWord("TIES"))
                i = nextSolid(t, i);
        }
    }
    if (i < 0)
        i = to;
    static const char *const ends[] = { "FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER",
        "UNION", "EXCEPT", "INTERSECT", "OPTION", "FOR" };
    list.end = to;
    // Only a word at the SELECT's own depth ends the list, so the FROM of a subquery column does
    // not. With no such word, the list runs to the statement's end.
    for (int k = i; k < to; ++k) {
        const SqlToken &tok = t.at(k);
        if (tok.depth != depth)
            continue;
        bool ends_ = tok.isPunct(u';');
        for (const char *w : ends)
            ends_ = ends_ || tok.isWord(w);
        if (ends_) {
            list.end = k;
            break;
        }
    }
    // A set operator at the SELECT's depth after the list marks the whole statement as a UNION,
    // EXCEPT or INTERSECT.
    for (int k = list.end; k < to; ++k)
        if (t.at(k).depth == depth
            && (t.at(k).isWord("UNION") || t.at(k).isWord("EXCEPT") || t.at(k).isWord("INTERSECT")))
            list.setOperation = true;
    for (const Range &item : listItems(t, i, list.end, depth)) {
        ReadColumn c { item, QString() };
        const SqlToken &last = t.at(item.to - 1);
        // An item ending in '*', whether a bare * or T.*, counts as a star.
        if (last.isPunct(u'*')) {
            c.name = QStringLiteral("*");
            list.columns << c;
            continue;
        }
        // "alias = expression"
        const int second = nextSolid(t, item.from);
        if (isName(t.at(item.from)) && second >= 0 && second < item.to
            && t.at(second).isPunct(u'=')) {
            c.name = unquoted(t.at(item.from).text);
            c.expression = trimmed(t, second + 1, item.to);
            list.columns << c;
            continue;
        }
        const int name = plainName(t, item);
        if (name >= 0) {
            c.name = unquoted(t.at(name).text);
            list.columns << c;
            continue;
        }
        // "expression [AS] alias": a name (or a string) after the expression's last piece.
        if ((isName(last) || last.kind == SqlToken::String) && item.to - 1 > item.from) {
            int before = item.to - 2;
            while (before > item.from && t.at(before).trivia())
                --before;
            const SqlToken &b = t.at(before);
            const bool as = b.isWord("AS");
            // The alias must follow something that can end an expression, such as ')', a number, a
            // string, a name or AS. An operator there, as in "a + b", means the last name is part
            // of the expression.
            const bool afterExpression = as || b.isPunct(u')') || b.kind == SqlToken::Number
                || b.kind == SqlToken::String || isName(b);
            if (afterExpression && !b.isPunct(u'.')) {
                QString alias = last.kind == SqlToken::String
                    ? last.text.mid(1, last.text.size() - 2)
                    : unquoted(last.text);
                c.name = alias;
                // With AS, the expression ends before AS; without it, just before the alias.
                c.expression = trimmed(t, item.from, as ? before : item.to - 1);
                list.columns << c;
                continue;
            }
        }
        // A nameless expression, such as a + b, keeps an empty name.
        list.columns << c; // an expression without a name
    }
    return list;
}

bool hasStar(const SelectList &list)
{
    for (const ReadColumn &c : list.columns)
        if (c.name == u'*')
            return true;
    return false;
}

int columnNamed(const SelectList &list, const QString &name)
{
    for (int i = 0; i < list.columns.size(); ++i)
        if (list.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Finds the first non-star column whose expression has the given shape, so T.A and [t].[a] match
// each other.
int columnWritten(const QList<SqlToken> &t, const SelectList &list, const QString &shape)
{
    for (int i = 0; i < list.columns.size(); ++i)
        if (list.columns.at(i).name != u'*' && shapeOf(t, list.columns.at(i).expression) == shape)
            return i;
    return -1;
}

// The names the list holds more than once, each once as first written.
QStringList repeatedOf(const QStringList &names)
{
    // Matches case-insensitively and reports the first spelling: ["a","B","A","b","a"] gives
    // ["a","B"].
    QStringList seen, repeated;
    for (const QString &name : names) {
        qsizetype at = -1;
        for (qsizetype k = 0; k < seen.size() && at < 0; ++k)
            if (seen.at(k).compare(name, Qt::CaseInsensitive) == 0)
                at = k;
        if (at < 0)
            seen << name;
        else if (!repeated.contains(name, Qt::CaseInsensitive))
            repeated << seen.at(at);
    }
    return repeated;
}

QStringList repeatedNames(const SelectList &list)
{
    QStringList names;
    for (const ReadColumn &c : list.columns)
        if (!c.name.isEmpty() && c.name != u'*')
            names << c.name;
    return repeatedOf(names);
}

struct ReadOrderItem
{
    Range expression;
    Range whole; // with its direction
    bool descending = false;
};

QList<ReadOrderItem> readOrderItems(const QList<SqlToken> &t, int from, int to, int depth)
{
    QList<ReadOrderItem> out;
    for (const Range &item : listItems(t, from, to, depth)) {
        ReadOrderItem o { item, item, false };
        int last = item.to - 1;
        // The direction is only ever the item's last token.
        if (t.at(last).isWord("ASC") || t.at(last).isWord("DESC")) {
            o.descending = t.at(last).isWord("DESC");
            o.expression = trimmed(t, item.from, last);
        }
        out << o;
    }
    return out;
}

// The order of a SELECT as the outer query over it can read it: a column by the name the
// derived table gives it, an expression the list selects by its alias or place, a column or
// expression it does not select added to the list under a name of its own (when the list
// names every column: the outer query then names them), and each column once.
struct MovedOrder
{
    bool changed = false;
    QString orderBy;
    QStringList hidden; // "expression AS [name]" the list gains
    int listEnd = -1;
    QString columns; // the list's own columns, for the outer query
};

MovedOrder movedOrder(const QString &sql, const QList<SqlToken> &t, int order, int from, int to)
{
    MovedOrder out;
    // Reads only the tokens before ORDER, so the order items are never taken for columns.
    const SelectList list = readSelectList(t, 0, order);
    // With a set operation the ORDER BY covers the whole union and is left unchanged (changed
    // stays false).
    if (list.select < 0 || list.setOperation)
        return out;
    out.listEnd = list.end;
    const bool star = hasStar(list);
    // Hidden columns are added only when every column has a name, none repeats and there is no
    // star. The outer query can then list the own columns by name and keep the hidden ones out of
    // its result. DISTINCT also rules them out, because extra columns would change which rows
    // count as distinct.
    bool everyNamed = !star && !list.columns.isEmpty() && repeatedNames(list).isEmpty();
    for (const ReadColumn &c : list.columns)
        everyNamed = everyNamed && !c.name.isEmpty();
    const bool canAdd = everyNamed && !list.distinct;
    QStringList items, used;
    int added = 0;
    for (const ReadOrderItem &o : readOrderItems(t, from, to, 0)) {
        QString text = unqualified(t, o.expression.from, o.expression.to);
        QString column;
        const int name = plainName(t, o.expression);
        const int written = columnWritten(t, list, shapeOf(t, o.expression));
        auto add = [&](const QString &as) {
            out.hidden << textOf(sql, t, o.expression) + QStringLiteral(" AS ") + bracketedName(as);
            column = as;
            text = bracketedName(as);
            out.changed = true;
        };
        if (name >= 0) {
            column = unquoted(t.at(name).text);
            // Under a star the derived table may hold any base column by its name, so the item
            // stays as written.
            if (star || columnNamed(list, column) >= 0) {
                // the derived table has it by this name
            } else if (written >= 0 && !list.columns.at(written).name.isEmpty()) {
                column = list.columns.at(written).name;
                text = bracketedName(column);
                out.changed = true;
            } else if (canAdd) {
                add(column);
            }
        } else if (o.expression.to - o.expression.from == 1
            && t.at(o.expression.from).kind == SqlToken::Number) {
            // a place in the list, the same outside
        } else if (written >= 0 && !list.columns.at(written).name.isEmpty()) {
            column = list.columns.at(written).name;
            text = bracketedName(column);
            out.changed = true;
        } else if (written >= 0 && !star) {
            text = QString::number(written + 1);
            out.changed = true;
        } else if (canAdd) {
            // Each expression that is not selected gets a fresh name: SIRA_1, SIRA_2, and so on.
            add(QStringLiteral("SIRA_%1").arg(++added));
        }
        // A column already ordered on is dropped, since SQL Server refuses a column named twice in
        // one ORDER BY and a repeat could not change the order anyway.
        if (!column.isEmpty() && used.contains(column, Qt::CaseInsensitive)) {
            out.changed = true;
            continue;
        }
        if (!column.isEmpty())
            used << column;
        items << text + (o.descending ? QStringLiteral(" DESC") : QString());
    }
    out.orderBy = items.join(QStringLiteral(", "));
    // The outer column list is built only when hidden columns were added, and it names the list's
    // own columns only.
    if (!out.hidden.isEmpty()) {
        QStringList names;
        for (const ReadColumn &c : list.columns)
            names << bracketedName(c.name);
        out.columns = names.join(QStringLiteral(", "));
    }
    return out;
}

} // namespace

OrderSplit splitTrailingOrderBy(const QString &sql)
{
    OrderSplit split;
    const QList<SqlToken> t = sqlTokens(sql);
    int order = -1;
    int end = int(t.size());
    bool choosesRows = false;
    // Scans top-level tokens up to the first ';'. A later ORDER BY replaces an earlier one, so the
    // last top-level ORDER BY is the one split off.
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
            // TOP, OFFSET/FETCH and FOR XML/JSON depend on the ORDER BY to choose or shape rows,
            // so the order must also stay inside the body.
            choosesRows = true;
        } else if (tok.isWord("FOR")) {
            const int next = nextSolid(t, i);
            if (next >= 0 && (t.at(next).isWord("XML") || t.at(next).isWord("JSON")))
                choosesRows = true;
        }
    }
    if (order < 0) {
        // With no ORDER BY, the body is the text before any ';', trimmed.
        split.body = endingLineComment(
            end < t.size() ? sql.left(t.at(end).offset).trimmed() : sql.trimmed());
        split.orderedBody = split.body;
        return split;
    }
    // The order's items end where its paging or FOR XML begins: those stay inside.
    int orderEnd = end;
    // Items end before OFFSET, FOR or OPTION at top level, because those belong to the inner
    // statement.
    for (int i = order; i < end; ++i)
        if (t.at(i).depth == 0
            && (t.at(i).isWord("OFFSET") || t.at(i).isWord("FOR") || t.at(i).isWord("OPTION"))) {
            orderEnd = i;
            break;
        }
    // Skips the ORDER and BY tokens to the first order item.
    const int items = nextSolid(t, nextSolid(t, order));
    split.orderChoosesRows = choosesRows;
    split.orderBy = items < 0 || items >= orderEnd ? QString() : unqualified(t, items, orderEnd);
    // When the order chooses rows, the body keeps its ORDER BY up to the ';'; otherwise the body
    // is cut just before ORDER.
    split.body = choosesRows
        ? (end < t.size() ? sql.left(t.at(end).offset).trimmed() : sql.trimmed())
        : sql.left(t.at(order).offset).trimmed();
    split.orderedBody = split.body;
    if (items >= 0 && items < orderEnd) {
        const MovedOrder moved = movedOrder(sql, t, order, items, orderEnd);
        if (moved.changed)
            split.orderBy = moved.orderBy;
        if (!moved.hidden.isEmpty()) {
            // The hidden columns go in just before the token that ends the select list, usually
            // FROM.
            const int at = t.at(moved.listEnd).offset;
            QString head = split.body.left(at);
            // Trailing blanks are removed but not a line end, so a "--" comment closing that line
            // cannot swallow the added columns.
            while (!head.isEmpty() && head.back().isSpace() && !head.endsWith(u'\n'))
                head.chop(1);
            split.orderedBody = head + QStringLiteral(", ")
                + moved.hidden.join(QStringLiteral(", ")) + u' ' + split.body.mid(at);
            split.columns = moved.columns;
        }
    }
    // Each part gets its line end back in case it ends in a "--" comment, so text appended after
    // it is not commented out.
    split.body = endingLineComment(split.body);
    split.orderedBody = endingLineComment(split.orderedBody);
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
    // Matches SET followed by a listed option anywhere in the text. Strings and comments are
    // single tokens, so a SET inside them does not count.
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
        // "#t" and "##t" count, but a lone "#" or "#1" does not.
        return name.size() > 1 && name.at(0) == u'#'
            && (name.at(1).isLetter() || name.at(1) == u'_' || name.at(1) == u'#');
    };
    for (const SqlToken &tok : sqlTokens(sql)) {
        if (tok.kind == SqlToken::Word && tempName(tok.text))
            return true;
        // mid(1) drops the opening bracket or quote, so [#t] and "#t" count too.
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
    // The substring test can only rule texts out; a text that passes is then read by tokens, which
    // ignore SET and # inside literals and comments.
    return setsSessionState(sql) || usesTempTable(sql);
}

bool holdsColonName(const QString &sql)
{
    // Looks at the raw text, literals and comments included, so '12:30' counts because a digit
    // follows the colon.
    for (qsizetype i = sql.indexOf(u':'); i >= 0 && i + 1 < sql.size(); i = sql.indexOf(u':', i + 1)) {
        const QChar next = sql.at(i + 1);
        if (next.isLetterOrNumber() || next == u'_')
            return true;
    }
    return false;
}

QString selectFromDerivedTable(const QString &sql, const QString &alias, const QString &where)
{
    // The outer query uses the split's pieces: columns is set only when hidden order columns were
    // added, and orderBy is already rewritten in the derived table's names.
    const OrderSplit split = splitTrailingOrderBy(sql);
    QString out = QStringLiteral("SELECT ") + split.columns + QStringLiteral(" FROM (")
        + split.orderedBody + QStringLiteral(") ") + alias;
    if (!where.trimmed().isEmpty())
        out += QStringLiteral(" WHERE ") + where;
    if (!split.orderBy.isEmpty())
        out += QStringLiteral(" ORDER BY ") + split.orderBy;
    return out;
}

} // namespace db

namespace db {

QList<OrderItem> orderItems(const QString &orderBy)
{
    const QList<SqlToken> t = sqlTokens(orderBy);
    QList<OrderItem> out;
    for (const ReadOrderItem &o : readOrderItems(t, 0, int(t.size()), 0)) {
        OrderItem item;
        item.expression = textOf(orderBy, t, o.expression);
        item.descending = o.descending;
        // column is set only for a plain name, such as A, T.A or [T].[A]; for expressions it stays
        // empty.
        const int name = plainName(t, o.expression);
        if (name >= 0)
            item.column = unquoted(t.at(name).text);
        out << item;
    }
    return out;
}

QString joinOrderLists(const QStringList &lists)
{
    QStringList items, used;
    for (const QString &list : lists)
        for (const OrderItem &item : orderItems(list)) {
            if (!item.column.isEmpty()) {
                if (used.contains(item.column, Qt::CaseInsensitive))
                    continue;
                used << item.column;
            }
            items << item.expression + (item.descending ? QStringLiteral(" DESC") : QString());
        }
    return items.join(QStringLiteral(", "));
}

QStringList repeatedOrderColumns(const QString &orderBy)
{
    QStringList columns;
    for (const OrderItem &item : orderItems(orderBy))
        if (!item.column.isEmpty())
            columns << item.column;
    return repeatedOf(columns);
}

QList<SelectColumn> selectColumns(const QString &sql)
{
    const QList<SqlToken> t = sqlTokens(sql);
    QList<SelectColumn> out;
    for (const ReadColumn &c : readSelectList(t).columns)
        out.append({ textOf(sql, t, c.expression), c.name });
    return out;
}

bool selectsDistinct(const QString &sql)
{
    return readSelectList(sqlTokens(sql)).distinct;
}

QStringList repeatedColumnNames(const QString &sql)
{
    return repeatedNames(readSelectList(sqlTokens(sql)));
}

QString orderWithinDistinct(const QString &columns, const QString &orderBy)
{
    const QString select = QStringLiteral("SELECT DISTINCT ") + columns;
    // The columns are parsed as a SELECT DISTINCT list so that readSelectList can name them.
    const QList<SqlToken> t = sqlTokens(select);
    const SelectList list = readSelectList(t);
    // With no columns or a star, any item may be selected, so the order is kept as it stands.
    if (columns.trimmed().isEmpty() || hasStar(list))
        return orderBy;
    QStringList kept;
    bool dropped = false;
    for (const OrderItem &item : orderItems(orderBy)) {
        const QList<SqlToken> e = sqlTokens(item.expression);
        const Range whole = trimmed(e, 0, int(e.size()));
        const QString shape = shapeOf(e, whole);
        const bool place = whole.to - whole.from == 1 && e.at(whole.from).kind == SqlToken::Number;
        // An item is kept if it is an ordinal, names a column by name or alias, or has the same
        // shape as a column's expression; SQL Server accepts only such items with DISTINCT.
        bool listed = place || (!item.column.isEmpty() && columnNamed(list, item.column) >= 0);
        for (const ReadColumn &c : list.columns)
            listed = listed || shapeOf(t, c.expression) == shape;
        if (!listed) {
            dropped = true;
            continue;
        }
        kept << item.expression + (item.descending ? QStringLiteral(" DESC") : QString());
    }
    // Returns the original text untouched when nothing was dropped; otherwise the items are
    // rebuilt with ", " and any ASC is dropped.
    return dropped ? kept.join(QStringLiteral(", ")) : orderBy;
}

} // namespace db

namespace db {

QStringList repeatedResultNames(const QStringList &fieldNames)
{
    static const QRegularExpression renamed(QStringLiteral("^(.+):\\d+$"));
    QStringList seen, repeated;
    auto repeat = [&repeated](const QString &name) {
        if (!repeated.contains(name, Qt::CaseInsensitive))
            repeated << name;
    };
    for (const QString &name : fieldNames) {
        const QRegularExpressionMatch m = renamed.match(name);
        // A field "X:2" counts as a repeat of X only when X is itself among the names. For
        // example, ["ID","AD","ID:1"] gives ["ID"], and other names repeat by case-insensitive
        // equality.
        if (m.hasMatch() && fieldNames.contains(m.captured(1), Qt::CaseInsensitive))
            repeat(m.captured(1));
        else if (seen.contains(name, Qt::CaseInsensitive))
            repeat(name);
        else
            seen << name;
    }
    return repeated;
}

QString repeatedNamesText(const QStringList &names)
{
    // An empty list gives an empty text, so callers can treat an empty result as no clash.
    if (names.isEmpty())
        return {};
    return QStringLiteral("Raporun sonucunda aynı adlı birden çok sütun var: %1. Süzme, sıralama "
                          "ve sayfa sayfa okuma için her sütunun adı ayrı olmalı (AS ile yeni "
                          "bir ad veriniz).")
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace db
