#include "reporting/ReportGrid.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// A "--" comment on the last line would swallow the closing bracket of a wrapper.
QString inner(const QString &sql)
{
    QString text = sql;
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
        text.chop(1);
    const qsizetype lastLine = text.lastIndexOf(u'\n');
    if (text.mid(lastLine + 1).contains(QStringLiteral("--")))
        text += QStringLiteral("\r\n");
    return text;
}

// The prepared statement's column names, or the engine's error. SQLite prepares without running;
// a text left after the first statement makes it more than one statement.
struct Prepared
{
    bool ok = false;
    bool select = false;
    QStringList columns;
    QString error;
};

Prepared prepareSqlite(db::Connection *connection, const QString &sql)
{
    Prepared result;
    QString text;
    try {
        text = connection->translate(sql);
    } catch (const db::Error &e) {
        result.error = e.text();
        return result;
    }
    const QVariant handle = connection->database().driver()->handle();
    auto *sqlite = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
    if (!sqlite) {
        result.error = QStringLiteral("Bağlantı kapalı");
        return result;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(sqlite, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK || !statement) {
        result.error = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(sqlite))
                                       : QStringLiteral("Boş SQL");
        sqlite3_finalize(statement);
        return result;
    }
    // Only blanks and comments may follow the statement.
    sqlite3_stmt *next = nullptr;
    const char *rest = tail;
    const int rc2 = sqlite3_prepare_v2(sqlite, rest, -1, &next, &tail);
    if (next) {
        sqlite3_finalize(next);
        sqlite3_finalize(statement);
        result.error = QStringLiteral("Birden fazla SQL cümlesi");
        return result;
    }
    if (rc2 != SQLITE_OK) {
        result.error = QString::fromUtf8(sqlite3_errmsg(sqlite));
        sqlite3_finalize(statement);
        return result;
    }
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        result.columns << QString::fromUtf8(sqlite3_column_name(statement, i));
    result.select = count > 0 && sqlite3_stmt_readonly(statement);
    sqlite3_finalize(statement);
    result.ok = true;
    return result;
}

Prepared prepareSql(db::Connection *connection, const QString &sql)
{
    Prepared result;
    if (!connection) {
        result.error = QStringLiteral("Bağlantı yok");
        return result;
    }
    try {
        if (!connection->isOpen())
            connection->open();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    if (!connection->isSqlServer())
        return prepareSqlite(connection, sql);
    // SQL Server describes a prepared statement without running it (FMTONLY).
    QSqlQuery q(connection->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SET FMTONLY ON"))) {
        result.error = q.lastError().text();
        return result;
    }
    const bool ok = q.exec(sql);
    const QSqlRecord record = q.record();
    result.ok = ok;
    result.error = ok ? QString() : q.lastError().text();
    for (int i = 0; i < record.count(); ++i)
        result.columns << record.fieldName(i);
    result.select = ok && record.count() > 0 && !q.nextResult();
    q.exec(QStringLiteral("SET FMTONLY OFF"));
    return result;
}

} // namespace

QStringList GetSqlFieldList(const QString &sql, db::Connection *connection)
{
    const Prepared p = prepareSql(
        connection, QStringLiteral("--- Field listesini getir toplam 1 kayıt\r") + sql);
    if (!p.ok && connection)
        throw db::Error(connection->engine(), QString(), p.error, sql, connection->sourceName());
    return p.columns;
}

bool IsSqlValid(const QString &sql, db::Connection *connection)
{
    return prepareSql(connection, sql).ok;
}

bool IsSingleSelect(const QString &sql, db::Connection *connection)
{
    const Prepared p = prepareSql(connection, sql);
    return p.ok && p.select;
}

void NewGuid(QUuid &guid)
{
    const QUuid made = QUuid::createUuid();
    if (!made.isNull())
        guid = made;
}

QString WrapSqlWithFilter(const QString &sql, const QString &where, db::Engine engine)
{
    if (where.trimmed().isEmpty())
        return sql;
    const QString top
        = engine == db::Engine::SqlServer ? QStringLiteral("TOP 100 PERCENT ") : QString();
    return QStringLiteral("SELECT %1* FROM (%2) T WHERE %3 ").arg(top, inner(sql), where);
}

QString WrapSqlWithOrder(const QString &sql, const QString &orderBy, db::Engine engine)
{
    if (orderBy.trimmed().isEmpty())
        return sql;
    const QString top
        = engine == db::Engine::SqlServer ? QStringLiteral("TOP 100 PERCENT ") : QString();
    return QStringLiteral("SELECT ") + top + QStringLiteral("* FROM (") + inner(sql)
        + QStringLiteral(") T ORDER BY ") + orderBy;
}

QString GetGridSortSql(const QList<TVorGridColumn> &columns)
{
    // By sort index as a number: eleven or more sorted columns keep their order.
    QList<const TVorGridColumn *> sorted;
    for (const TVorGridColumn &c : columns)
        if (c.SortOrder != 0)
            sorted << &c;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const TVorGridColumn *a, const TVorGridColumn *b) { return a->SortIndex < b->SortIndex; });
    QString text;
    for (const TVorGridColumn *c : sorted) {
        text += c->FieldName;
        if (c->SortOrder == 2)
            text += QStringLiteral(" DESC ");
        text += u',';
    }
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

QString ReadableName(const QString &name)
{
    QString text = name.toLower();
    auto isAz = [](QChar c) { return c >= u'a' && c <= u'z'; };
    if (!text.isEmpty() && isAz(text.at(0)))
        text[0] = text.at(0).toUpper();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == u' ' || text.at(i) == u'_') {
            text[i] = u' ';
            if (isAz(text.at(i + 1)))
                text[i + 1] = text.at(i + 1).toUpper();
        }
    }
    return text;
}
