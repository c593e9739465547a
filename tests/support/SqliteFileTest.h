#pragma once
// A fixture over a new SQLite database file of a temporary program folder: the connection open
// on it, rows filled in one transaction, datasets opened on it. `Base` is ::testing::Test or a
// TestWithParam.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "support/MessageRecorderGuard.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>

template <typename Base = ::testing::Test> class SqliteFileTest : public Base
{
protected:
    // Opens `conn` on <folder>/<name>.sqlite, made when missing (closing it first).
    void openFile(const QString &name)
    {
        conn.close();
        file = QDir(folder.path()).filePath(name + QStringLiteral(".sqlite"));
        conn.setCreateIfMissing(true);
        conn.setConnectionString(connectionText());
        conn.open();
    }
    QString connectionText() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file);
    }
    // Runs `insert` with the values of rows 1 to `rows`, in one transaction.
    void fillRows(
        const QString &insert, int rows, const std::function<QVariantList(int row)> &values)
    {
        conn.beginTrans();
        for (int i = 1; i <= rows; ++i)
            conn.execute(insert, values(i));
        conn.commitTrans();
    }
    std::unique_ptr<db::DataSet> openSet(int fetchSize, const QString &sql)
    {
        auto ds = std::make_unique<db::DataSet>();
        ds->setConnection(&conn);
        ds->setFetchSize(fetchSize);
        ds->setCommandText(sql);
        ds->open();
        return ds;
    }

    TempProgramFolder folder;
    MessageRecorderGuard messages;
    QString file;
    db::Connection conn;
};
