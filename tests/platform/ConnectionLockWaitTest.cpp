#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/StoppableWait.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using db::Connection;

namespace {

// While a statement waits for another connection's lock the windows go on running: a timer, a
// posted event or a grid's paint may start a statement on the waiting connection itself. SQLite
// is in the middle of the waiting statement there, so that one is refused in words, and the
// wait goes on to store its row once the lock is free.
TEST(ConnectionLockWait, AStatementStartedByTheWindowsDuringTheWaitIsRefusedAndTheWaitGoesOn)
{
    TempProgramFolder folder;
    folder.makeFolder(QStringLiteral("DATA"));
    const QString text = QStringLiteral("Provider=SQLOLEDB;Initial Catalog=OTEL;"
                                        "Data Source=sqlite:DATA");
    auto open = [&] {
        auto c = std::make_unique<Connection>();
        c->setBaseFolder(folder.path());
        c->setCreateIfMissing(true);
        c->setConnectionString(text);
        c->open();
        return c;
    };
    auto holder = open();
    holder->execute(QStringLiteral("CREATE TABLE T (N INT)"));
    auto waiter = open();
    waiter->setBusyTimeout(20000);

    const int showAfter = ui::StoppableWait::showAfterMs();
    ui::StoppableWait::setShowAfterMs(0);
    holder->beginTrans();
    holder->execute(QStringLiteral("INSERT INTO T VALUES (1)"));

    std::optional<db::Error> refused;
    bool ranInside = false;
    QTimer::singleShot(50, [&] {
        try {
            ranInside = true;
            waiter->scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
        } catch (const db::Error &e) {
            refused = e;
        }
    });
    QTimer::singleShot(300, [&] { holder->commitTrans(); });
    waiter->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    ui::StoppableWait::setShowAfterMs(showAfter);

    ASSERT_TRUE(ranInside);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->nativeCode(), QStringLiteral("5"));
    EXPECT_TRUE(refused->serverMessage().contains(QStringLiteral("kilidi bekleniyor")))
        << refused->what();
    EXPECT_EQ(refused->statement(), QStringLiteral("SELECT COUNT(*) FROM T"));
    // Both rows are stored, and the connection takes statements again.
    EXPECT_EQ(waiter->scalar(QStringLiteral("SELECT SUM(N) FROM T")).toInt(), 3);
}

} // namespace
