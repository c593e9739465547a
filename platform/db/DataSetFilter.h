#pragma once
// The client-side filter of a dataset: FIELD = 'x', FIELD <> 1, FIELD LIKE 'a*' (or %), the
// comparisons < > <= >=, IS NULL, joined with AND, OR, NOT and brackets. Texts compare without
// regard to case, Turkish dotted and dotless I alike.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Field;

class DataSetFilter
{
public:
    struct Node;
    // Throws db::Error on a syntax error or an unknown field.
    DataSetFilter(const QString &text, const std::function<Field *(const QString &)> &findField);
    ~DataSetFilter();

    // valueOf(field index) gives the row's typed value.
    bool matches(const std::function<QVariant(int)> &valueOf) const;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace db
