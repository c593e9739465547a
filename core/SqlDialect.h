/*
 * Wraps a pointer to one of the dialects dialectFor returns and passes each SQL text request on to
 * it, so callers keep the SqlServer/SQLite Kind interface. The Kind constructor maps the kind to
 * an engine, the static makers choose by connection text or engine, and kind() reads the engine
 * back.
 */
#pragma once
// Forwarder to the connection's dialect (platform/db/Dialect.h), kept for code written against
// the former module-side class; new code asks db::Connection::dialect() or db::dialectFor().

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

class SqlDialect
{
public:
    enum Kind { SqlServer, SQLite };

    // The default kind is SQL Server; only a pointer to the shared dialect is held, so that
    // dialect has to outlive every SqlDialect referring to it.
    explicit SqlDialect(Kind kind = SqlServer)
        : m_dialect(&db::dialectFor(kind == SqlServer ? db::Engine::SqlServer : db::Engine::SQLite))
    {
    }
    // Not explicit, so a db::Dialect converts to a SqlDialect implicitly; the static makers rely
    // on this when returning dialectFor's result.
    SqlDialect(const db::Dialect &dialect)
        : m_dialect(&dialect)
    {
    }
    static SqlDialect forConnectionText(const QString &connectionText)
    {
        return db::dialectFor(db::engineOfConnectionText(connectionText));
    }
    static SqlDialect forEngine(db::Engine engine) { return db::dialectFor(engine); }

    // Converts the other way too, so a SqlDialect can be passed where a db::Dialect reference is
    // expected.
    operator const db::Dialect &() const { return *m_dialect; }
    const db::Dialect &dialect() const { return *m_dialect; }
    // Any engine other than SQL Server reads back as SQLite.
    Kind kind() const { return isSqlServer() ? SqlServer : SQLite; }
    bool isSqlServer() const { return m_dialect->engine() == db::Engine::SqlServer; }

    QString dateLiteral(const QDate &date) const { return m_dialect->dateLiteral(date); }
    QString timeLiteral(const QString &format, const QTime &time) const
    {
        return m_dialect->timeLiteral(format, time);
    }
    QString dateTimeLiteral(const QDateTime &moment) const
    {
        return m_dialect->dateTimeLiteral(moment);
    }
    QString concat(const QStringList &parts) const { return m_dialect->concat(parts); }
    QString charIndex(const QString &needle, const QString &haystack) const
    {
        return m_dialect->charIndex(needle, haystack);
    }
    static QString qtTimeFormat(const QString &format)
    {
        return db::Dialect::qtTimeFormat(format);
    }

private:
    const db::Dialect *m_dialect;
};
