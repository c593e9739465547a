/*
 * Parses and evaluates a Pascal-like expression language: whole, real and '$' hex numbers, quoted
 * and '#'-coded texts, dotted and <angle-bracketed> names, function calls and the aggregates SUM,
 * MIN, MAX, AVG and COUNT. Lexer turns the text into tokens, and Parser builds a Node tree by
 * recursive descent, refusing too-deep nesting or too-tall trees. Expression::bind then resolves
 * each name, field, function and aggregate in the tree once through a Scope, storing handles and
 * function pointers in the nodes. evaluate walks the tree and asks the Scope only by handle, so
 * bind must run before evaluate. Errors are Error objects that carry the expression text, or an
 * excerpt of it for syntax errors.
 */
#include "platform/report/Expression.h"

#include "platform/report/Error.h"
#include "platform/report/Format.h"
#include "platform/report/Functions.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace report {

Scope::~Scope() = default;

// By default no aggregate can be resolved: -1 makes bindNode throw for any SUM, MIN, MAX, AVG or
// COUNT. Scopes that support aggregates override both this and aggregateValue.
int Scope::resolveAggregate(const AggregateCall &)
{
    return -1;
}

QVariant Scope::aggregateValue(int)
{
    return {};
}

namespace {

// Neg and Not are used only by unary nodes. All the others come from the operator tables in
// Parser.
enum class Op {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Neg,
    Not
};

// Name covers identifiers, keywords and bracketed references alike. Keywords are only told apart
// by the parser.
enum class Tok { End, Number, String, Name, Symbol };

struct Token
{
    Tok kind = Tok::End;
    QString text; // symbol, keyword or name (dotted names joined by the parser)
    QVariant value;
    QStringList parts; // a name's dotted parts
    // This decides between a Field node (two parts, the last one quoted) and a Name node.
    bool lastQuoted = false; // the last part was written "in quotes"
    // The zero-based character offset of the token's first character, used in error messages.
    int position = 0;
};

// Nesting (brackets, signs, calls) and the depth of the whole tree: deeper expressions are
// refused, so no design can exhaust the stack.
constexpr int maxNesting = 256;
// With these limits, a chain of 1024 binary operators already fails: each operator adds one level
// to a leaf's depth of 1.
constexpr int maxTreeDepth = 1024;

// A long expression is shown only around the place of the fault, so a message of a generated
// 20,000-character text still fits on the screen and says where it failed.
QString excerptAround(const QString &text, int position)
{
    // Texts of up to 160 characters are shown whole. Longer ones show 80 characters starting 40
    // before the fault, clamped to the text. For length 1000 and position 500 that is characters
    // 460 to 539 with an ellipsis on each side; for position 10 it starts at 0 with no leading
    // ellipsis.
    constexpr int Whole = 160;
    constexpr int Before = 40;
    constexpr int Shown = 80;
    if (text.size() <= Whole)
        return text;
    const qsizetype from = std::clamp<qsizetype>(position - Before, 0, text.size() - Shown);
    const QChar ellipsis(0x2026);
    return (from > 0 ? QString(ellipsis) : QString()) + text.mid(from, Shown)
        + (from + Shown < text.size() ? QString(ellipsis) : QString());
}

// The position is zero-based but shown one-based. For texts over 160 characters the total length
// is added, because the excerpt alone no longer shows where in the text it lies.
Error syntaxError(const QString &message, const QString &text, int position)
{
    const QString where = text.size() > 160
        ? QStringLiteral("%1. karakter / %2").arg(position + 1).arg(text.size())
        : QStringLiteral("%1. karakter").arg(position + 1);
    return Error(Error::Expression, QStringLiteral("%1 (%2)").arg(message, where),
        excerptAround(text, position));
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Single-pass tokenizer over a referenced string, which must outlive it. m_pos only moves forward,
// except when reference() restores it after a failed attempt.
class Lexer
{
public:
    explicit Lexer(const QString &text)
        : m_text(text)
    {
    }

    // The order of checks matters. A digit, or a dot followed by a digit, starts a number before
    // names are tried. '<' is tried as a bracketed name before it becomes an operator.
    // Two-character symbols are matched before single ones, so "<=" is never split. Any other
    // character throws.
    Token next()
    {
        skipBlanks();
        Token t;
        t.position = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        if (c.isDigit() || (c == QLatin1Char('.') && peekDigit(1)))
            return number();
        if (c == QLatin1Char('$'))
            return hexNumber();
        if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
            return pascalString();
        if (c == QLatin1Char('"')) {
            t.kind = Tok::String;
            t.value = quoted(QLatin1Char('"'));
            return t;
        }
        if (c == QLatin1Char('<')) {
            Token ref;
            if (reference(ref))
                return ref;
        }
        if (isNameStart(c))
            return name();
        // "<>", "<=" and ">=" are the only two-character symbols.
        static const char *const twoChar[] = { "<>", "<=", ">=" };
        for (const char *s : twoChar) {
            if (m_text.mid(m_pos, 2) == QLatin1String(s)) {
                t.kind = Tok::Symbol;
                t.text = QLatin1String(s);
                m_pos += 2;
                return t;
            }
        }
        if (QStringLiteral("+-*/=<>(),").contains(c)) {
            t.kind = Tok::Symbol;
            t.text = c;
            ++m_pos;
            return t;
        }
        throw syntaxError(QStringLiteral("Beklenmeyen karakter '%1'").arg(c), m_text, m_pos);
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool peekDigit(int ahead) const
    {
        return m_pos + ahead < m_text.size() && m_text.at(m_pos + ahead).isDigit();
    }

    // A fraction is read only when a digit follows the dot, and an exponent only when digits
    // follow 'e' (with an optional sign). In "2ex" the 'e' is left for the next token. Plain
    // digits become a qint64 when they fit; otherwise, as with 99999999999999999999, they fall
    // back to a double.
    Token number()
    {
        Token t;
        t.kind = Tok::Number;
        t.position = m_pos;
        const int start = m_pos;
        bool real = false;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.') && peekDigit(1)) {
            real = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos).toLower() == QLatin1Char('e')) {
            int k = m_pos + 1;
            if (k < m_text.size()
                && (m_text.at(k) == QLatin1Char('+') || m_text.at(k) == QLatin1Char('-')))
                ++k;
            if (k < m_text.size() && m_text.at(k).isDigit()) {
                real = true;
                m_pos = k;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
            }
        }
        const QString digits = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (!real) {
            const qint64 n = digits.toLongLong(&ok);
            if (ok) {
                t.value = n;
                return t;
            }
        }
        t.value = digits.toDouble(&ok);
        return t;
    }

    // The digits after '$' are read as base 16. A bare '$' or a value too large for qint64 fails
    // toLongLong and throws at the '$'.
    Token hexNumber()
    {
        Token t;
        t.kind = Tok::Number;
        t.position = m_pos;
        const int start = ++m_pos;
        while (m_pos < m_text.size()
            && QStringLiteral("0123456789abcdefABCDEF").contains(m_text.at(m_pos)))
            ++m_pos;
        bool ok = false;
        t.value = m_text.mid(start, m_pos - start).toLongLong(&ok, 16);
        if (!ok)
            throw syntaxError(QStringLiteral("Geçersiz onaltılı sayı"), m_text, t.position);
        return t;
    }

    // A doubled quote inside stands for one quote character, so 'it''s' gives it's. An unclosed
    // text throws at the position of its opening quote.
    QString quoted(QChar quote)
    {
        const int start = m_pos;
        ++m_pos;
        QString out;
        while (true) {
            if (m_pos >= m_text.size())
                throw syntaxError(QStringLiteral("Kapanmamış metin"), m_text, start);
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    out.append(quote);
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out.append(c);
        }
    }

    // 'abc'#13#10'def' is one text.
    Token pascalString()
    {
        // Alternates quoted runs and '#' decimal codes until some other character appears, so
        // 'a'#66'c' gives "aBc". Each code becomes one UTF-16 unit through QChar.
        Token t;
        t.kind = Tok::String;
        t.position = m_pos;
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\'')) {
                out += quoted(c);
            } else if (c == QLatin1Char('#')) {
                const int start = ++m_pos;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
                if (m_pos == start)
                    throw syntaxError(
                        QStringLiteral("# işaretinden sonra karakter kodu bekleniyordu"), m_text,
                        start - 1);
                out.append(QChar(m_text.mid(start, m_pos - start).toInt()));
            } else {
                break;
            }
        }
        t.value = out;
        return t;
    }

    // The dotted parts of a name from m_pos: ident ('.' (ident | "quoted"))*; trailing '#' kept.
    bool nameParts(int end, QStringList &parts, bool &lastQuoted, bool allowBlanks)
    {
        // Reads parts only up to end. A quoted part is allowed only after the first part. With
        // allowBlanks, spaces inside a part are kept and the part is trimmed, as in <My Var>. A
        // trailing '#' stays in the part. A dot continues the name only when a letter, '_' or a
        // quote follows it, so in "a.5" the name stops at "a". Returns false only when no part
        // starts at m_pos.
        parts.clear();
        lastQuoted = false;
        while (true) {
            if (m_pos < end && m_text.at(m_pos) == QLatin1Char('"') && !parts.isEmpty()) {
                parts.append(quoted(QLatin1Char('"')));
                lastQuoted = true;
            } else if (m_pos < end && isNameStart(m_text.at(m_pos))) {
                const int start = m_pos;
                while (m_pos < end
                    && (isNameChar(m_text.at(m_pos))
                        || (allowBlanks && m_text.at(m_pos) == QLatin1Char(' '))))
                    ++m_pos;
                while (m_pos < end && m_text.at(m_pos) == QLatin1Char('#'))
                    ++m_pos;
                parts.append(m_text.mid(start, m_pos - start).trimmed());
                lastQuoted = false;
            } else {
                return false;
            }
            if (m_pos < end && m_text.at(m_pos) == QLatin1Char('.') && m_pos + 1 < end
                && (isNameStart(m_text.at(m_pos + 1))
                    || m_text.at(m_pos + 1) == QLatin1Char('"'))) {
                ++m_pos;
                continue;
            }
            return true;
        }
    }

    // Outside angle brackets a space always ends the name.
    Token name()
    {
        Token t;
        t.kind = Tok::Name;
        t.position = m_pos;
        nameParts(m_text.size(), t.parts, t.lastQuoted, false);
        t.text = t.parts.join(QLatin1Char('.'));
        return t;
    }

    // <Name>, <My Var>, <frDB."KODU">: a name in angle brackets; anything else leaves '<' an
    // operator.
    bool reference(Token &t)
    {
        // First scans to the closing '>', allowing name characters, dots, '#', spaces and anything
        // inside double quotes. Any other character, a missing '>', empty brackets or a first
        // character that cannot start a name leave '<' as an operator. Then nameParts must consume
        // exactly up to '>'; otherwise m_pos is restored so the lexer goes on with '<' as a
        // symbol.
        const int start = m_pos;
        int end = start + 1;
        QChar quote;
        while (end < m_text.size()) {
            const QChar c = m_text.at(end);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            } else if (!(isNameChar(c) || c == QLatin1Char('.') || c == QLatin1Char('#')
                           || c == QLatin1Char(' '))) {
                return false;
            }
            ++end;
        }
        if (end >= m_text.size() || end == start + 1 || !isNameStart(m_text.at(start + 1)))
            return false;
        m_pos = start + 1;
        t.kind = Tok::Name;
        t.position = start;
        if (!nameParts(end, t.parts, t.lastQuoted, true) || m_pos != end) {
            m_pos = start;
            return false;
        }
        // Skips the closing '>'. The token's position stays at the opening '<'.
        m_pos = end + 1;
        t.text = t.parts.join(QLatin1Char('.'));
        return true;
    }

    const QString &m_text;
    int m_pos = 0;
};

} // namespace

// Which fields apply depends on kind. constant is for Constant; name and parts are for Name; name
// and field are for Field; op and args are for Unary and Binary; name, args and function are for
// Call; aggregate and argument are for Aggregate. depth is the subtree height checked against
// maxTreeDepth. handle and function stay unset until bind.
struct Expression::Node
{
    enum Kind { Constant, Name, Field, Unary, Binary, Call, Aggregate };
    Kind kind = Constant;
    QVariant constant;
    QString name; // a name, a dataset, a function
    QString field;
    QStringList parts;
    Op op = Op::Add;
    std::vector<std::unique_ptr<Node>> args;
    int position = 0;
    int depth = 1;
    int handle = -1;
    const Function *function = nullptr;
    AggregateCall aggregate;
    // The aggregate's value expression, parsed on its own and shared with aggregate.argument so
    // the Scope can evaluate it separately.
    std::shared_ptr<Expression> argument;
};

namespace {

using Node = Expression::Node;

// Keywords are case-insensitive and must be single-part names, so "t.and" is a name, not an
// operator.
bool isKeyword(const Token &t, const char *word)
{
    return t.kind == Tok::Name && t.parts.size() == 1
        && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &t, const char *symbol)
{
    return t.kind == Tok::Symbol && t.text == QLatin1String(symbol);
}

// Grammar levels, from loosest to tightest binding: expression (at most one relation), simple (+ -
// or xor), term (* / div mod and shl shr), and factor. As in Pascal, "and" binds tighter than "=",
// so two comparisons joined by and need brackets, as in (a = 1) and (b = 2).
class Parser
{
public:
    // The nesting count is passed in from an enclosing parse, so re-parsed aggregate arguments
    // count toward the same maxNesting limit. advance() loads the first token.
    explicit Parser(const QString &text, int nesting = 0)
        : m_text(text)
        , m_lexer(text)
        , m_nesting(nesting)
    {
        advance();
    }

    // A blank text is rejected at position 0. Tokens left over after a complete expression are
    // rejected at the first extra token.
    std::unique_ptr<Node> parseAll()
    {
        if (m_token.kind == Tok::End)
            throw syntaxError(QStringLiteral("İfade boş"), m_text, 0);
        auto node = expression();
        if (m_token.kind != Tok::End)
            throw syntaxError(
                QStringLiteral("Beklenmeyen '%1'").arg(tokenText()), m_text, m_token.position);
        return node;
    }

private:
    void advance() { m_token = m_lexer.next(); }

    QString tokenText() const
    {
        if (m_token.kind == Tok::String)
            return QLatin1Char('\'') + m_token.value.toString() + QLatin1Char('\'');
        if (m_token.kind == Tok::Number)
            return m_token.value.toString();
        return m_token.text;
    }

    // The depth check happens as each operator is joined, so an overlong chain fails at the
    // operator that crosses the limit rather than later during recursive evaluation.
    std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r, int pos)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->op = op;
        n->position = pos;
        n->depth = 1 + std::max(l->depth, r->depth);
        if (n->depth > maxTreeDepth)
            throw syntaxError(
                QStringLiteral("İfade çok uzun: en çok %1 işlem üst üste").arg(maxTreeDepth),
                m_text, pos);
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    struct OperatorWord
    {
        const char *text;
        Op op;
    };

    // Symbols and keywords never share a text, so one table holds both.
    bool matchOperator(std::span<const OperatorWord> table, Op &op) const
    {
        // The lexer already delivers "<=" and "<>" as whole symbols, so the first match in table
        // order is the right one.
        for (const auto &[text, candidate] : table) {
            if (isSymbol(m_token, text) || isKeyword(m_token, text)) {
                op = candidate;
                return true;
            }
        }
        return false;
    }

    // Operands of one level joined left to right by the operators of `table`.
    std::unique_ptr<Node> leftChain(
        std::unique_ptr<Node> (Parser::*operand)(), std::span<const OperatorWord> table)
    {
        // Joins left to right, so a - b - c becomes (a - b) - c.
        auto left = (this->*operand)();
        Op op;
        while (matchOperator(table, op)) {
            const int pos = m_token.position;
            advance();
            left = binary(op, std::move(left), (this->*operand)(), pos);
        }
        return left;
    }

    std::unique_ptr<Node> expression()
    {
        auto left = simple();
        static constexpr OperatorWord relations[] = { { "=", Op::Eq }, { "<>", Op::Ne },
            { "<", Op::Lt }, { ">", Op::Gt }, { "<=", Op::Le }, { ">=", Op::Ge } };
        Op op;
        // Only one relation is taken. In a = b = c, the second "=" is left over and parseAll
        // rejects it.
        if (!matchOperator(relations, op))
            return left;
        const int pos = m_token.position;
        advance();
        return binary(op, std::move(left), simple(), pos);
    }

    std::unique_ptr<Node> simple()
    {
        static constexpr OperatorWord adding[]
            = { { "+", Op::Add }, { "-", Op::Sub }, { "or", Op::Or }, { "xor", Op::Xor } };
        return leftChain(&Parser::term, adding);
    }

    std::unique_ptr<Node> term()
    {
        static constexpr OperatorWord multiplying[]
            = { { "*", Op::Mul }, { "/", Op::Div }, { "div", Op::IntDiv }, { "mod", Op::Mod },
                  { "and", Op::And }, { "shl", Op::Shl }, { "shr", Op::Shr } };
        return leftChain(&Parser::factor, multiplying);
    }

    void expect(const char *symbol)
    {
        if (!isSymbol(m_token, symbol)) {
            if (m_token.kind == Tok::End)
                throw syntaxError(
                    QStringLiteral("'%1' bekleniyordu, ifade bitti").arg(QLatin1String(symbol)),
                    m_text, m_token.position);
            throw syntaxError(QStringLiteral("'%1' bekleniyordu, '%2' bulundu")
                                  .arg(QLatin1String(symbol), tokenText()),
                m_text, m_token.position);
        }
        advance();
    }

    // Counts every factor entry, including each bracket, each unary sign and each "not". The
    // destructor undoes the count even when parsing throws further down.
    struct Nested
    {
        Parser &p;
        explicit Nested(Parser &parser)
            : p(parser)
        {
            if (++p.m_nesting > maxNesting)
                throw syntaxError(
                    QStringLiteral("İfade çok derin: en çok %1 iç içe parantez").arg(maxNesting),
                    p.m_text, p.m_token.position);
        }
        ~Nested() { --p.m_nesting; }
    };

    // One more than the deepest argument, so a call with no arguments has depth 1.
    static int depthOf(const std::vector<std::unique_ptr<Node>> &args)
    {
        int depth = 0;
        for (const auto &a : args)
            depth = std::max(depth, a->depth);
        return depth + 1;
    }

    std::unique_ptr<Node> factor()
    {
        const Nested nested(*this);
        auto n = std::make_unique<Node>();
        n->position = m_token.position;
        switch (m_token.kind) {
        case Tok::End:
            throw syntaxError(QStringLiteral("İfade eksik"), m_text, m_token.position);
        case Tok::Number:
        case Tok::String:
            n->kind = Node::Constant;
            n->constant = m_token.value;
            advance();
            return n;
        case Tok::Symbol:
            if (isSymbol(m_token, "(")) {
                advance();
                auto inner = expression();
                expect(")");
                return inner;
            }
            // Unary plus returns its operand unchanged, and minus wraps it in a Neg node. Each
            // sign recurses into factor, so "--1" nests two levels.
            if (isSymbol(m_token, "-") || isSymbol(m_token, "+")) {
                const bool minus = isSymbol(m_token, "-");
                advance();
                auto operand = factor();
                if (!minus)
                    return operand;
                n->kind = Node::Unary;
                n->op = Op::Neg;
                n->depth = operand->depth + 1;
                n->args.push_back(std::move(operand));
                return n;
            }
            throw syntaxError(
                QStringLiteral("Beklenmeyen '%1'").arg(tokenText()), m_text, m_token.position);
        case Tok::Name:
            break;
        }
        if (isKeyword(m_token, "not")) {
            advance();
            n->kind = Node::Unary;
            n->op = Op::Not;
            n->args.push_back(factor());
            n->depth = n->args.back()->depth + 1;
            return n;
        }
        if (isKeyword(m_token, "true") || isKeyword(m_token, "false")) {
            n->kind = Node::Constant;
            n->constant = isKeyword(m_token, "true");
            advance();
            return n;
        }
        // Both keywords give an invalid QVariant, which isNull treats as null.
        if (isKeyword(m_token, "null") || isKeyword(m_token, "nil")) {
            n->kind = Node::Constant;
            advance();
            return n;
        }
        // An operator keyword where an operand is expected is reported as unexpected, rather than
        // being taken as a name.
        for (const char *word : { "div", "mod", "and", "or", "xor", "shl", "shr" })
            if (isKeyword(m_token, word))
                throw syntaxError(
                    QStringLiteral("Beklenmeyen '%1'").arg(m_token.text), m_text, m_token.position);
        Token name = m_token;
        advance();
        // Only a single-part name directly followed by '(' is a call. Dotted names are never
        // calls.
        if (isSymbol(m_token, "(") && name.parts.size() == 1)
            return call(name);
        // A two-part name whose last part was quoted becomes a Field: frDB."KODU" gives dataset
        // frDB and field KODU. Every other name, including unquoted frDB.KODU, stays a Name, which
        // bind first tries whole and then as a field.
        if (name.parts.size() == 2 && name.lastQuoted) {
            n->kind = Node::Field;
            n->name = name.parts.at(0);
            n->field = name.parts.at(1);
        } else {
            n->kind = Node::Name;
            n->name = name.text;
            n->parts = name.parts;
        }
        return n;
    }

    // Besides the parsed arguments, the source text of each argument is kept, so an aggregate can
    // re-parse its value argument as an Expression of its own.
    std::unique_ptr<Node> call(const Token &name)
    {
        auto n = std::make_unique<Node>();
        n->position = name.position;
        n->name = name.text;
        advance(); // (
        std::vector<std::unique_ptr<Node>> args;
        std::vector<QString> argTexts;
        if (!isSymbol(m_token, ")")) {
            while (true) {
                const int from = m_token.position;
                args.push_back(expression());
                // After expression() the current token is the ',' or ')' that ends the argument.
                // The slice from the argument's first token up to it is exactly the argument's
                // text.
                argTexts.push_back(m_text.mid(from, m_token.position - from).trimmed());
                if (isSymbol(m_token, ",")) {
                    advance();
                    continue;
                }
                break;
            }
        }
        expect(")");

        static const std::pair<const char *, AggregateKind> aggregates[]
            = { { "SUM", AggregateKind::Sum }, { "MIN", AggregateKind::Min },
                  { "MAX", AggregateKind::Max }, { "AVG", AggregateKind::Avg },
                  { "COUNT", AggregateKind::Count } };
        // Aggregate names are matched case-insensitively. Any other name becomes an ordinary Call.
        for (const auto &[word, kind] : aggregates) {
            if (name.text.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
                continue;
            n->kind = Node::Aggregate;
            n->aggregate.kind = kind;
            // COUNT(Band) counts rows; the others take the value first, then the band and flags.
            std::size_t next = 0;
            // COUNT with no arguments, or with one bare name, counts rows: in COUNT(MasterData)
            // the name is the band. COUNT(x + 1) or COUNT(x, Band) take a value first, like the
            // other aggregates.
            if (kind != AggregateKind::Count || args.size() >= 2
                || (args.size() == 1 && args[0]->kind != Node::Name)) {
                if (args.empty())
                    throw syntaxError(QStringLiteral("%1 bir değer bekliyor").arg(name.text),
                        m_text, name.position);
                // The value is re-parsed from its own text, with the current nesting, into a
                // separate Expression. The argument nodes parsed above are then discarded for
                // aggregates.
                auto argument
                    = std::make_shared<Expression>(Expression::parseNested(argTexts[0], m_nesting));
                n->argument = argument;
                n->aggregate.argument = argument;
                next = 1;
            }
            if (next < args.size()) {
                // The band must be a single-part name, as in SUM(Price, Band1, 1).
                if (args[next]->kind != Node::Name || args[next]->parts.size() != 1)
                    throw syntaxError(
                        QStringLiteral("%1 için bant adı bekleniyordu").arg(name.text), m_text,
                        args[next]->position);
                n->aggregate.band = args[next]->name;
                ++next;
            }
            if (next < args.size()) {
                if (args[next]->kind != Node::Constant)
                    throw syntaxError(
                        QStringLiteral("%1 için seçenek sayısı bekleniyordu").arg(name.text),
                        m_text, args[next]->position);
                // The flags must be a constant, converted with toInt.
                n->aggregate.flags = args[next]->constant.toInt();
                ++next;
            }
            if (next < args.size())
                throw syntaxError(QStringLiteral("%1 en çok üç değer alır").arg(name.text), m_text,
                    args[next]->position);
            return n;
        }
        n->kind = Node::Call;
        n->depth = depthOf(args);
        n->args = std::move(args);
        return n;
    }

    const QString &m_text;
    Lexer m_lexer;
    Token m_token;
    int m_nesting = 0;
};

// Bool counts as whole, so true + 1 takes the integer path and gives 2.
bool isIntegral(const QVariant &v)
{
    return isIntegerType(v.typeId()) || v.typeId() == QMetaType::Bool;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Converts through toNumber and throws a message naming the value when that fails, so for example
// a text that is not a number stops evaluation.
double numeric(const QVariant &v, const QString &source)
{
    double n = 0;
    if (!toNumber(v, n))
        throw Error(Error::Expression, QStringLiteral("'%1' sayıya çevrilemez").arg(defaultText(v)),
            source);
    return n;
}

Error overflowError(const QString &source)
{
    return Error(
        Error::Expression, QStringLiteral("Tamsayı taşması: sonuç 64 bite sığmıyor"), source);
}

// Truncates toward zero, so 7.9 gives 7 and -7.9 gives -7. Values at or beyond 2^63 in size, as
// well as NaN and infinities, do not fit a qint64 and raise an overflow error. -2^63 itself fits.
qint64 wholePart(double x, const QString &source)
{
    const double t = std::trunc(x);
    if (!std::isfinite(t) || t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        throw overflowError(source);
    return qint64(t);
}

// div and mod of whole numbers; the one quotient that does not fit (the smallest number by -1)
// is an error, not a crash.
QVariant integerDivision(bool quotient, qint64 x, qint64 y, const QString &source)
{
    // Apart from the special divisor -1, this uses C++ truncating division: -7 div 2 = -3 and -7
    // mod 2 = -1. With -1, mod is always 0, and the quotient is -x except for the smallest qint64,
    // whose negation does not fit.
    if (y == 0)
        throw Error(Error::Expression, QStringLiteral("Sıfıra bölme"), source);
    if (y == -1) {
        if (!quotient)
            return qint64(0);
        if (x == std::numeric_limits<qint64>::min())
            throw overflowError(source);
        return -x;
    }
    return quotient ? x / y : x % y;
}

QVariant arithmetic(Op op, const QVariant &a, const QVariant &b, const QString &source)
{
    // The checks are ordered. + with a text on either side concatenates first. Then a null operand
    // makes the result null, so 1 + null is null. Next come whole numbers. Everything else becomes
    // doubles, where a non-numeric operand throws.
    if (op == Op::Add && (isText(a) || isText(b)))
        return defaultText(a) + defaultText(b);
    if (isNull(a) || isNull(b))
        return {};
    // '/' always leaves the integer path, so 7 / 2 gives 3.5. Add, Sub and Mul are checked for
    // 64-bit overflow, and an overflow throws instead of wrapping.
    if (isIntegral(a) && isIntegral(b) && op != Op::Div) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case Op::Sub:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        case Op::Mul:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        case Op::IntDiv:
        case Op::Mod:
            return integerDivision(op == Op::IntDiv, x, y, source);
        default:
            return {};
        }
        if (overflow)
            throw overflowError(source);
        return r;
    }
    const double x = numeric(a, source), y = numeric(b, source);
    switch (op) {
    case Op::Add:
        return x + y;
    case Op::Sub:
        return x - y;
    case Op::Mul:
        return x * y;
    case Op::Div:
        if (y == 0)
            throw Error(Error::Expression, QStringLiteral("Sıfıra bölme"), source);
        return x / y;
    case Op::IntDiv:
    case Op::Mod:
        return integerDivision(
            op == Op::IntDiv, wholePart(x, source), wholePart(y, source), source);
    default:
        return {};
    }
}

// Two whole numbers that are not Bool are combined bitwise. Otherwise and, or and xor work on
// truth values, with xor meaning the two sides differ.
QVariant logic(Op op, const QVariant &a, const QVariant &b, const QString &source)
{
    if (isIntegral(a) && isIntegral(b) && a.typeId() != QMetaType::Bool
        && b.typeId() != QMetaType::Bool) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        switch (op) {
        case Op::And:
            return x & y;
        case Op::Or:
            return x | y;
        case Op::Xor:
            return x ^ y;
        case Op::Shl:
            // Only the low six bits of the count are used, so 1 shl 65 equals 1 shl 1.
            return x << (y & 63);
        case Op::Shr:
            return x >> (y & 63);
        default:
            break;
        }
    }
    if (op == Op::Shl || op == Op::Shr)
        return arithmetic(Op::Mul, numeric(a, source), 1, source);
    const bool x = isTrue(a), y = isTrue(b);
    switch (op) {
    case Op::And:
        return x && y;
    case Op::Or:
        return x || y;
    default:
        return x != y;
    }
}

// Name, Field and Aggregate nodes read their values through the handles that bind stored, so the
// Scope must be the one bind used.
QVariant evaluateNode(const Node &n, Scope &scope, const QString &source)
{
    switch (n.kind) {
    case Node::Constant:
        return n.constant;
    case Node::Name:
    case Node::Field:
        return scope.value(n.handle);
    case Node::Aggregate:
        return scope.aggregateValue(n.handle);
    case Node::Unary: {
        const QVariant v = evaluateNode(*n.args[0], scope, source);
        // not on a whole number is the bitwise complement, so not 0 gives -1. On anything else,
        // including Bool, it negates isTrue.
        if (n.op == Op::Not) {
            if (isIntegral(v) && v.typeId() != QMetaType::Bool)
                return ~v.toLongLong();
            return !isTrue(v);
        }
        // Negating null gives null. Negating the smallest qint64 throws, because its positive
        // value does not fit.
        if (isNull(v))
            return {};
        if (isIntegral(v)) {
            const qint64 x = v.toLongLong();
            if (x == std::numeric_limits<qint64>::min())
                throw overflowError(source);
            return -x;
        }
        return -numeric(v, source);
    }
    case Node::Binary: {
        // and/or look at the right side only when the left side leaves the answer open.
        if (n.op == Op::And || n.op == Op::Or) {
            const QVariant l = evaluateNode(*n.args[0], scope, source);
            if (l.typeId() == QMetaType::Bool) {
                if (n.op == Op::And && !l.toBool())
                    return false;
                if (n.op == Op::Or && l.toBool())
                    return true;
            }
            return logic(n.op, l, evaluateNode(*n.args[1], scope, source), source);
        }
        const QVariant l = evaluateNode(*n.args[0], scope, source);
        const QVariant r = evaluateNode(*n.args[1], scope, source);
        // Relations go through compareValues, so null = null is true and null < 0 is true.
        switch (n.op) {
        case Op::Eq:
            return compareValues(l, r) == 0;
        case Op::Ne:
            return compareValues(l, r) != 0;
        case Op::Lt:
            return compareValues(l, r) < 0;
        case Op::Gt:
            return compareValues(l, r) > 0;
        case Op::Le:
            return compareValues(l, r) <= 0;
        case Op::Ge:
            return compareValues(l, r) >= 0;
        case Op::Xor:
        case Op::Shl:
        case Op::Shr:
            return logic(n.op, l, r, source);
        default:
            return arithmetic(n.op, l, r, source);
        }
    }
    case Node::Call: {
        QVariantList args;
        args.reserve(int(n.args.size()));
        for (const auto &a : n.args)
            args.append(evaluateNode(*a, scope, source));
        // A failing function call is rethrown as an Expression error carrying the expression's
        // text.
        try {
            return n.function->call(args);
        } catch (const Error &e) {
            throw Error(Error::Expression, e.message(), source);
        }
    }
    }
    return {};
}

// Binds children first. A Name is tried whole first; only if that fails is a two-part name tried
// as dataset and field.
void bindNode(Node &n, Scope &scope, const QString &source)
{
    for (auto &a : n.args)
        bindNode(*a, scope, source);
    switch (n.kind) {
    case Node::Name:
        n.handle = scope.resolveName(n.name);
        if (n.handle < 0 && n.parts.size() == 2)
            n.handle = scope.resolveField(n.parts.at(0), n.parts.at(1));
        if (n.handle < 0)
            throw Error(Error::Expression, QStringLiteral("Bilinmeyen ad: %1").arg(n.name), source);
        break;
    case Node::Field:
        n.handle = scope.resolveField(n.name, n.field);
        if (n.handle < 0)
            throw Error(Error::Expression,
                QStringLiteral("Bilinmeyen alan: %1.\"%2\"").arg(n.name, n.field), source);
        break;
    case Node::Call: {
        n.function = scope.resolveFunction(n.name);
        if (!n.function)
            throw Error(
                Error::Expression, QStringLiteral("Bilinmeyen işlev: %1").arg(n.name), source);
        // A negative maxArgs means no upper limit. The message then shows a range such as "1-…",
        // and a fixed count when min and max are equal.
        const int count = int(n.args.size());
        if (count < n.function->minArgs
            || (n.function->maxArgs >= 0 && count > n.function->maxArgs)) {
            const QString wanted = n.function->minArgs == n.function->maxArgs
                ? QString::number(n.function->minArgs)
                : QStringLiteral("%1-%2")
                      .arg(n.function->minArgs)
                      .arg(n.function->maxArgs < 0 ? QStringLiteral("…")
                                                   : QString::number(n.function->maxArgs));
            throw Error(Error::Expression,
                QStringLiteral("%1 işlevi %2 değer alır, %3 verildi")
                    .arg(n.function->name, wanted)
                    .arg(count),
                source);
        }
        break;
    }
    case Node::Aggregate:
        // The aggregate's own value expression is bound to the same scope before the aggregate
        // itself is resolved.
        if (n.argument)
            n.argument->bind(scope);
        n.handle = scope.resolveAggregate(n.aggregate);
        if (n.handle < 0)
            throw Error(Error::Expression,
                QStringLiteral("%1 burada hesaplanamaz%2")
                    .arg(n.name,
                        n.aggregate.band.isEmpty()
                            ? QString()
                            : QStringLiteral(" (bant %1)").arg(n.aggregate.band)),
                source);
        break;
    default:
        break;
    }
}

// Compares Name and Call names case-insensitively, a dotted name by its full text. It also looks
// into aggregate value expressions. Field nodes and the aggregate function's own name are not
// compared.
bool mentionsNode(const Node &n, const QString &name)
{
    if ((n.kind == Node::Name || n.kind == Node::Call)
        && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (n.argument && n.argument->mentions(name))
        return true;
    for (const auto &a : n.args)
        if (mentionsNode(*a, name))
            return true;
    return false;
}

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
// Only moves are declared, because the root is held by a unique_ptr.
Expression &Expression::operator=(Expression &&) noexcept = default;

Expression Expression::parse(const QString &text)
{
    return parseNested(text, 0);
}

// The text is stored first because Parser and Lexer keep references to e.m_text. Those references
// are used only during this call.
Expression Expression::parseNested(const QString &text, int nesting)
{
    Expression e;
    e.m_text = text;
    Parser parser(e.m_text, nesting);
    e.m_root = parser.parseAll();
    return e;
}

// Does nothing for an expression with no root, which happens only for one that was
// default-constructed.
void Expression::bind(Scope &scope)
{
    if (m_root)
        bindNode(*m_root, scope, m_text);
}

QVariant Expression::evaluate(Scope &scope) const
{
    if (!m_root)
        return {};
    return evaluateNode(*m_root, scope, m_text);
}

bool Expression::test(Scope &scope) const
{
    return isTrue(evaluate(scope));
}

bool Expression::mentions(const QString &name) const
{
    return m_root && mentionsNode(*m_root, name);
}

// Null is false, and a Bool is itself. A text is false when it is blank after trimming, "0" or
// "false" in any case; any other text, such as "no", is true. Other values are true when toNumber
// accepts them and they are non-zero.
bool isTrue(const QVariant &value)
{
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isText(value)) {
        const QString s = value.toString().trimmed();
        return !s.isEmpty() && s != QLatin1String("0")
            && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    double n = 0;
    return toNumber(value, n) && n != 0;
}

// Nulls equal each other and sort before everything else. Two texts are compared with
// QString::compare, which is case-sensitive. Otherwise, if both values convert to numbers they
// compare numerically; failing that, their default texts are compared.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isText(a) && isText(b))
        return QString::compare(a.toString(), b.toString());
    double x = 0, y = 0;
    if (toNumber(a, x) && toNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(defaultText(a), defaultText(b));
}

// Splits text into literal and expression pieces between the open and close markers. With "[" and
// "]", "Sum: [SUM(x)] kg" gives the literal "Sum: ", the expression "SUM(x)" and the literal "
// kg". An empty open marker leaves the whole text as one literal.
std::vector<TextPiece> splitTemplate(const QString &text, const QString &open, const QString &close)
{
    std::vector<TextPiece> pieces;
    QString literal;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (!open.isEmpty() && text.mid(i, open.size()) == open) {
            // Find the matching close, skipping quoted texts and nested pairs.
            int depth = 1;
            int j = i + open.size();
            QChar quote;
            while (j < n) {
                const QChar c = text.at(j);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                    ++j;
                    continue;
                }
                // A close marker inside '...' or "..." does not end the expression. Nested open
                // markers raise the depth, so "[a[1]]" gives the expression "a[1]".
                if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                    quote = c;
                    ++j;
                    continue;
                }
                if (text.mid(j, close.size()) == close) {
                    if (--depth == 0)
                        break;
                    j += close.size();
                    continue;
                }
                if (text.mid(j, open.size()) == open) {
                    ++depth;
                    j += open.size();
                    continue;
                }
                ++j;
            }
            // With no matching close, only the current character becomes literal and scanning goes
            // on from the next one, so a later marker can still open an expression.
            if (j < n) {
                if (!literal.isEmpty()) {
                    pieces.push_back({ false, literal });
                    literal.clear();
                }
                pieces.push_back({ true, text.mid(i + open.size(), j - i - open.size()) });
                i = j + close.size();
                continue;
            }
        }
        literal.append(text.at(i));
        ++i;
    }
    if (!literal.isEmpty())
        pieces.push_back({ false, literal });
    return pieces;
}

} // namespace report
