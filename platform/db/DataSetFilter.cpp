/*
 * Turns filter text into a tree of nodes and tests rows against it. Parser reads the text by
 * recursive descent, always holding one token of lookahead in m_tok. The result is a tree of And,
 * Or and Not nodes over Compare leaves. Each leaf's field is looked up and its literal is
 * converted to the field's type once, while parsing. matches() then walks the tree for each row
 * and reads values through the valueOf callback by field index. A syntax error, an unknown field
 * or a literal the field cannot take is raised through raiseDataSetError while the filter is being
 * built.
 */
#include "platform/db/DataSetFilter.h"

#include "platform/db/DataSetStatement.h"
#include "platform/db/Field.h"
#include "platform/sys/TurkishText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

namespace db {

// And and Or nodes always have two children and Not has one; only Compare nodes use op, field,
// literal and like. The op values are =, <>, <, >, <=, >= and LIKE, and IS [NOT] NULL is kept as =
// or <> with a null literal.
struct DataSetFilter::Node
{
    enum Kind { And, Or, Not, Compare };
    Kind kind = Compare;
    std::vector<std::unique_ptr<Node>> children;
    QString op;
    Field *field = nullptr;
    QVariant literal;
    QRegularExpression like;
};

namespace {

struct Token
{
    // End is the token once the text is used up; keywords such as AND, NULL or TRUE come as Name
    // tokens and are told apart by isWord().
    enum Kind { End, Name, Text, Number, Op, Open, Close };
    Kind kind = End;
    QString text;
};

class Parser
{
public:
    Parser(const QString &text, const std::function<Field *(const QString &)> &findField)
        : m_text(text)
        , m_find(findField)
    {
        // Reads the first token so that every parse step can start by looking at m_tok.
        advance();
    }

    std::unique_ptr<DataSetFilter::Node> parse()
    {
        auto node = parseOr();
        // Text left after a whole expression is rejected, e.g. "A = 1 B" stops at B.
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("beklenmeyen '%1'").arg(m_tok.text));
        return node;
    }

private:
    using Node = DataSetFilter::Node;

    [[noreturn]] void fail(const QString &why) const
    {
        raiseDataSetError(nullptr, QStringLiteral("Filtre hatalı (%1): %2").arg(why, m_text));
    }

    bool isWord(const char *word) const
    {
        // Matches only Name tokens, without regard to case, so "and" and "And" both join
        // conditions.
        return m_tok.kind == Token::Name
            && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        // A quote or '#' opens a text, and the same character doubled stands for itself: 'O''Neil'
        // gives O'Neil; a text never closed fails.
        if (c == u'\'' || c == u'#') {
            QString value;
            qsizetype i = m_pos + 1;
            while (true) {
                if (i >= n)
                    fail(QStringLiteral("kapanmayan tırnak"));
                if (m_text.at(i) == c) {
                    if (i + 1 < n && m_text.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += m_text.at(i++);
            }
            m_pos = i + 1;
            m_tok = { Token::Text, value };
            return;
        }
        // A bracketed name may hold spaces or other signs; it runs to the first ']'.
        if (c == u'[') {
            const qsizetype end = m_text.indexOf(u']', m_pos);
            if (end < 0)
                fail(QStringLiteral("kapanmayan köşeli ayraç"));
            m_tok = { Token::Name, m_text.mid(m_pos + 1, end - m_pos - 1) };
            m_pos = end + 1;
            return;
        }
        if (c == u'(' || c == u')') {
            m_tok = { c == u'(' ? Token::Open : Token::Close, QString(c) };
            ++m_pos;
            return;
        }
        // Takes a second character when it is '=' or makes "<>", so "<=", ">=" and "<>" are single
        // tokens; "!=" becomes "<>" and a lone '!' is rejected.
        if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            QString op(c);
            if (m_pos + 1 < n
                && (m_text.at(m_pos + 1) == u'=' || (c == u'<' && m_text.at(m_pos + 1) == u'>')))
                op += m_text.at(m_pos + 1);
            m_pos += op.size();
            if (op == QStringLiteral("!="))
                op = QStringLiteral("<>");
            if (op == QStringLiteral("!"))
                fail(op);
            m_tok = { Token::Op, op };
            return;
        }
        // A '-' or '.' starts a number only when a digit follows, so "-5" and ".5" are numbers;
        // the rest is digits and dots.
        if (c.isDigit()
            || ((c == u'-' || c == u'.') && m_pos + 1 < n && m_text.at(m_pos + 1).isDigit())) {
            qsizetype i = m_pos + 1;
            while (i < n && (m_text.at(i).isDigit() || m_text.at(i) == u'.'))
                ++i;
            m_tok = { Token::Number, m_text.mid(m_pos, i - m_pos) };
            m_pos = i;
            return;
        }
        // Letters are judged by Unicode, so field names with Turkish letters are read whole.
        if (c.isLetter() || c == u'_') {
            qsizetype i = m_pos + 1;
            while (i < n && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == u'_'))
                ++i;
            m_tok = { Token::Name, m_text.mid(m_pos, i - m_pos) };
            m_pos = i;
            return;
        }
        // Any other character, such as ',' or ';', ends the parse with an error.
        fail(QStringLiteral("beklenmeyen '%1'").arg(c));
    }

    std::unique_ptr<Node> join(
        Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    // OR gathers AND groups from the left, so AND binds tighter: "A=1 OR B=2 AND C=3" becomes
    // Or(A=1, And(B=2, C=3)).
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isWord("OR")) {
            advance();
            left = join(Node::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("AND")) {
            advance();
            left = join(Node::And, std::move(left), parseNot());
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        // NOT calls itself, so "NOT NOT A=1" parses, and NOT applies only to the condition or
        // bracket right after it.
        if (isWord("NOT")) {
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->children.push_back(parseNot());
            return node;
        }
        // A bracket starts again at the OR level, which is how brackets override AND before OR.
        if (m_tok.kind == Token::Open) {
            advance();
            auto inner = parseOr();
            if (m_tok.kind != Token::Close)
                fail(QStringLiteral("')' eksik"));
            advance();
            return inner;
        }
        return parseCompare();
    }

    std::unique_ptr<Node> parseCompare()
    {
        if (m_tok.kind != Token::Name)
            fail(QStringLiteral("alan adı bekleniyordu"));
        auto node = std::make_unique<Node>();
        // The field is found while parsing, so an unknown field fails when the filter is set
        // rather than on a row.
        node->field = m_find(m_tok.text);
        if (!node->field)
            fail(QStringLiteral("%1 alanı yok").arg(m_tok.text));
        advance();
        if (isWord("IS")) {
            advance();
            bool negate = false;
            if (isWord("NOT")) {
                negate = true;
                advance();
            }
            if (!isWord("NULL"))
                fail(QStringLiteral("NULL bekleniyordu"));
            advance();
            // IS NULL and IS NOT NULL leave literal null; evaluate() tests those with = and <>.
            node->op = negate ? QStringLiteral("<>") : QStringLiteral("=");
            return node;
        }
        if (isWord("LIKE")) {
            node->op = QStringLiteral("LIKE");
        } else if (m_tok.kind == Token::Op) {
            node->op = m_tok.text;
        } else {
            fail(QStringLiteral("karşılaştırma bekleniyordu"));
        }
        advance();
        if (m_tok.kind == Token::Text) {
            node->literal = m_tok.text;
        } else if (m_tok.kind == Token::Number) {
            node->literal = m_tok.text.toDouble();
        } else if (isWord("NULL")) {
            node->literal = QVariant();
        } else if (isWord("TRUE") || isWord("FALSE")) {
            // isWord("TRUE") is still true here, because advance() has not run yet, so the literal
            // becomes the bool.
            node->literal = isWord("TRUE");
        } else {
            fail(QStringLiteral("değer bekleniyordu"));
        }
        advance();
        // The literal is folded and then escaped, so every non-word character is taken literally;
        // only the escaped '*' and '%' become ".*". \A and \z make the whole text match: 'a*'
        // gives \Aa.*\z, which matches "abc" but not "cab".
        if (node->op == QStringLiteral("LIKE")) {
            QString pattern = QRegularExpression::escape(sys::turkish::foldForFilter(node->literal.toString()));
            pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
            pattern.replace(QStringLiteral("\\%"), QStringLiteral(".*"));
            node->like.setPattern(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"));
            node->like.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
        } else if (!node->literal.isNull()) {
            // The literal takes the field's type once, so rows compare without conversions.
            const QVariant typed = node->literal.typeId() == QMetaType::QString
                ? node->field->fromText(node->literal.toString())
                : node->field->typed(node->literal);
            // A text or number the field turns into null is rejected here rather than silently
            // matching no row.
            if (typed.isNull())
                fail(QStringLiteral("'%1' %2 alanına uymuyor")
                         .arg(node->literal.toString(), node->field->fieldName()));
            node->literal = typed;
        }
        return node;
    }

    QString m_text;
    std::function<Field *(const QString &)> m_find;
    qsizetype m_pos = 0;
    Token m_tok;
};

int compareTyped(const QVariant &a, const QVariant &b)
{
    // Switches on b, the literal, which parseCompare already typed to the field, so the row value
    // a is read the same way.
    switch (b.typeId()) {
    case QMetaType::QString:
        return sys::turkish::foldForFilter(a.toString()).compare(sys::turkish::foldForFilter(b.toString()));
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        // An unordered result, such as with an invalid date, counts as equal.
        const QPartialOrdering o = QVariant::compare(a, b);
        return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
    }
    default: {
        // Every other type compares as a double, so a bool literal compares as 0 or 1.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}

bool evaluate(const DataSetFilter::Node &node, const std::function<QVariant(int)> &valueOf)
{
    using Node = DataSetFilter::Node;
    switch (node.kind) {
    // && and || short-circuit, so the right child is not evaluated once the left decides.
    case Node::And:
        return evaluate(*node.children[0], valueOf) && evaluate(*node.children[1], valueOf);
    case Node::Or:
        return evaluate(*node.children[0], valueOf) || evaluate(*node.children[1], valueOf);
    case Node::Not:
        return !evaluate(*node.children[0], valueOf);
    case Node::Compare:
        break;
    }
    const QVariant v = valueOf(node.field->index());
    // A null literal (IS NULL, = NULL) tests only for null; any other operator with it matches no
    // row.
    if (node.literal.isNull() && node.op != QStringLiteral("LIKE")) {
        if (node.op == QStringLiteral("="))
            return v.isNull();
        if (node.op == QStringLiteral("<>"))
            return !v.isNull();
        return false;
    }
    // A null row value fails every comparison against a set literal, even <> and LIKE.
    if (v.isNull())
        return false;
    if (node.op == QStringLiteral("LIKE"))
        return node.like.match(sys::turkish::foldForFilter(node.field->textOf(v))).hasMatch();
    const int c = compareTyped(v, node.literal);
    if (node.op == QStringLiteral("="))
        return c == 0;
    if (node.op == QStringLiteral("<>"))
        return c != 0;
    if (node.op == QStringLiteral("<"))
        return c < 0;
    if (node.op == QStringLiteral(">"))
        return c > 0;
    if (node.op == QStringLiteral("<="))
        return c <= 0;
    // Only >= is left here, since the parser accepts no other operator.
    return c >= 0;
}

} // namespace

DataSetFilter::DataSetFilter(
    const QString &text, const std::function<Field *(const QString &)> &findField)
{
    Parser parser(text, findField);
    // parse() returns a tree or throws, so a filter that exists always has a root for matches().
    m_root = parser.parse();
}

DataSetFilter::~DataSetFilter() = default;

bool DataSetFilter::matches(const std::function<QVariant(int)> &valueOf) const
{
    return evaluate(*m_root, valueOf);
}

} // namespace db
