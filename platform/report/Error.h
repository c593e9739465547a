#pragma once
// The one failure type of the report engine: a design that cannot be read, an expression that
// cannot be parsed or evaluated, data that is missing, or an export that cannot be written.

#include <QString>
#include <stdexcept>

namespace report {

class Error : public std::runtime_error
{
public:
    enum Kind { Design, Expression, Data, Export };

    Error(Kind kind, const QString &message, const QString &source = {});

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The object, expression or file the failure concerns (may be empty).
    QString source() const { return m_source; }
    // what() as a QString.
    QString text() const;

private:
    Kind m_kind;
    QString m_message;
    QString m_source;
};

} // namespace report
