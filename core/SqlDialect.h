#pragma once
// The SQL texts that differ between the engines the station talks to. Statements are written in
// T-SQL; what the SQLite connection cannot translate word by word is built here, once per engine.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace db {
class Connection;
enum class Engine;
}

class SqlDialect
{
public:
    enum Kind { SqlServer, SQLite };

    explicit SqlDialect(Kind kind = SqlServer)
        : m_kind(kind)
    {
    }
    // The dialect of the engine a connection text opens, as the connection decides it.
    static SqlDialect forConnectionText(const QString &connectionText);
    static SqlDialect forEngine(db::Engine engine);

    Kind kind() const { return m_kind; }
    bool isSqlServer() const { return m_kind == SqlServer; }

    // A whole day: 'yyyy-mm-dd' on both engines.
    QString dateLiteral(const QDate &date) const;
    // A time in the caller's format ("hh:nn:ss", "HH:MM"...).
    QString timeLiteral(const QString &format, const QTime &time) const;
    // SQL Server: 'mm.dd.yyyy hh:nn:ss' (the connection sets DATEFORMAT mdy); SQLite stores
    // 'yyyy-mm-dd hh:nn:ss'.
    QString dateTimeLiteral(const QDateTime &moment) const;
    // String concatenation of SQL expressions: "+" or "||".
    QString concat(const QStringList &parts) const;
    // Position of `needle` in `haystack` (0 when absent): CHARINDEX or instr.
    QString charIndex(const QString &needle, const QString &haystack) const;

    // A time format of the station ("hh", "nn"/"mm" for minutes, "ss", "zzz") as a Qt pattern.
    static QString qtTimeFormat(const QString &format);

private:
    Kind m_kind;
};
