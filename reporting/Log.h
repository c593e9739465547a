#pragma once
// TFLog ("Log Listesi"): the audit rows the dataset layer writes for edits and deletes, read
// through LOGLISTESI, newest first and read-only. A deleted record can be put back into its
// table from the logged content, and a logged statement sent to the SQL report designer.

#include "core/Errors.h"
#include "forms/StdDev.h"

#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace Ui {
class TFLogRecord;
}

namespace db {
class Connection;
}

// Why a logged record cannot be put back; the text the user reads.
class TFLogRestoreError : public errors::StationError
{
public:
    explicit TFLogRestoreError(const QString &reason);
};

class TFLog : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFLog(QWidget *parent = nullptr);
    ~TFLog() override;

    // The INSERT that puts a deleted record back: the table as the catalogue names it, in
    // brackets, with the content's lines ("NAME   : value") for its columns, values bound and
    // whole. Throws TFLogRestoreError for a table that is not there, a value that is not a number
    // or date of its column, or one longer than its column.
    struct Restore
    {
        QString sql;
        QVariantList values;
    };
    static Restore RestoreStatement(
        db::Connection *cnn, const QString &table, const QString &content);
    // The operation of the log row a restore writes.
    static QString RestoreOperation() { return QStringLiteral("GERIAL"); }

    QAction *RaporTasarmaGnder1 = nullptr; // "SQL Rapor Tasarıma Gönder"

public slots:
    void SpeedButton1Click();
    void RaporTasarmaGnder1Click();
    void SelectRecClick();
    void EditRecClick();

protected:
    void FormShow() override;
    void RecordShow() override;
    void RecordNoShow() override;

private:
    void showCurrentRow();
    QString current(const char *field) const;

    std::unique_ptr<Ui::TFLogRecord> ui;
};

// Opens the log list for the standard forms' "Kayıt Geçmişi" (filter: one record's rows).
int ShowRecordLog(QWidget *opener, int mode, const QString &filter);
