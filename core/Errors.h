#pragma once
// The station's own failures above the data layer, each with the text the user reads (what()).
// A caller that must tell them apart catches the type; all derive from std::runtime_error, so a
// handler of std::exception still takes them. A database failure stays db::Error.

#include <QString>
#include <exception>
#include <stdexcept>

namespace errors {

class StationError : public std::runtime_error
{
public:
    explicit StationError(const QString &message);
    // what() as a QString.
    QString text() const;
};

// A file or folder could not be opened, read, written, made or copied, or its name is not one
// the station takes; path() names it as it was given.
class FileError : public StationError
{
public:
    FileError(const QString &message, const QString &path);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// What was given cannot be used as it stands: a name, a design or template that lacks what the
// work needs, rows that do not fit.
class InvalidInput : public StationError
{
public:
    using StationError::StationError;
};

// Something the work needs is not there: the system module, a connection, a chart module.
class MissingService : public StationError
{
public:
    using StationError::StationError;
};

// The user stopped the work before it was done.
class Stopped : public StationError
{
public:
    using StationError::StationError;
};

// Throws `error` with `cause` (the system's or a library's own text) as its nested exception:
// a message shows the error's text, and the cause is its details (TFSDM::FailureDetails).
template <class E>
[[noreturn]] void throwWithCause(const E &error, const QString &cause)
{
    try {
        throw std::runtime_error(cause.toStdString());
    } catch (...) {
        std::throw_with_nested(error);
    }
}

// Throws a FileError "<file name> <what>" (what: "yazılamadı.", "oluşturulamadı.") over the
// cause "<path>: <reason>": the user reads which file, the folder and the system's or library's
// reason are the details.
[[noreturn]] void throwFileFailure(const QString &path, const QString &what, const QString &reason);

} // namespace errors
