#pragma once
// A single-file SQLite company database with the framework tables the dataset layer writes to
// (LOG, SAYACLAR) and a small table, on a logged-in TVorlaneDB.

#include "ClockGuard.h"
#include "MessageRecorderGuard.h"
#include "TempProgramFolder.h"
#include "data/VorlaneDB.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <memory>

class DDSetFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A second connection on the same file, as another station would have.
    std::unique_ptr<TVorlaneDB> openSecondConnection() const;

    int exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    int logRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt(); }

    TempProgramFolder folder;
    MessageRecorderGuard messages;
    ClockGuard clock { QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)) };
    QString file;
    std::unique_ptr<TVorlaneDB> db;
};
