#pragma once
// Report expressions: the text between the brackets of a memo, a group condition, a highlight
// condition. Pascal's operators and precedence (not, * / div mod and, + - or xor, = <> < > <= >=),
// 'texts' with '' and #13, numbers, True/False/Null, names (Page#, Line, USER, <My Var>),
// dataset fields (frDB."KODU" or <frDB."KODU">), dotted paths (MasterData1.DataSet.RecordCount),
// function calls and the aggregates SUM/MIN/MAX/AVG(<expr>, Band[, flags]) and COUNT(Band).
// "+" with a text on either side joins texts; otherwise numbers, Null giving Null.

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace report {

struct Function;
class Expression;

enum class AggregateKind { Sum, Min, Max, Avg, Count };

enum AggregateFlag {
    // Rows of a band that is not printed count too.
    agCountInvisible = 1,
    // The total runs on across groups and pages instead of starting again.
    agRunning = 2
};

struct AggregateCall
{
    AggregateKind kind = AggregateKind::Sum;
    std::shared_ptr<const Expression> argument; // null for COUNT(Band)
    QString band; // empty: the band the owner belongs to
    int flags = 0;
};

// Where an expression's names get their values. A name is resolved once, to a handle; the
// evaluation asks for the handle's value.
class Scope
{
public:
    virtual ~Scope();
    // A variable, a system value or a dotted path; -1 when unknown.
    virtual int resolveName(const QString &name) = 0;
    // A field of a named dataset; -1 when unknown.
    virtual int resolveField(const QString &dataSet, const QString &field) = 0;
    virtual const Function *resolveFunction(const QString &name) = 0;
    // A slot for an aggregate; -1 where none can be kept (the error names the call).
    virtual int resolveAggregate(const AggregateCall &call);
    virtual QVariant value(int handle) = 0;
    virtual QVariant aggregateValue(int slot);
};

class Expression
{
public:
    struct Node;

    Expression();
    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // Throws report::Error (kind Expression) with the position of the fault; also for an
    // expression nested too deep (256 brackets) or too long a chain of operators.
    static Expression parse(const QString &text);
    // The same inside an expression already `nesting` deep (an aggregate's argument).
    static Expression parseNested(const QString &text, int nesting);

    bool isEmpty() const { return !m_root; }
    QString text() const { return m_text; }
    // Resolves every name, function and aggregate; throws for the first unknown one.
    void bind(Scope &scope);
    QVariant evaluate(Scope &scope) const;
    // The truth of a condition: True, a number other than 0, a text other than "" "0" "False".
    bool test(Scope &scope) const;
    // Whether the expression names `name` (as resolved names are written, case-insensitive).
    bool mentions(const QString &name) const;

private:
    std::unique_ptr<Node> m_root;
    QString m_text;
};

// The truth a condition gives to a value.
bool isTrue(const QVariant &value);
// Order of two values as the comparison operators see it: Null first, numbers by value (texts
// that read as numbers too), other texts by their characters.
int compareValues(const QVariant &a, const QVariant &b);

// A memo's text in literal pieces and [expressions].
struct TextPiece
{
    bool expression = false;
    QString text;
};
// `open` and `close` are the delimiters ("[" and "]" unless the memo says otherwise); brackets
// inside quotes and nested pairs do not end an expression. An unclosed "[" is literal text.
std::vector<TextPiece> splitTemplate(const QString &text, const QString &open = QStringLiteral("["),
    const QString &close = QStringLiteral("]"));

} // namespace report
