/*
 * Provides the per-report rights dialog and the checks that read those rights. Edit fills the
 * dialog from the company user table and from the report's stored RT_USERRIGHTS rows through
 * addRow, and btnTamamClick validates the grid and then replaces the report's rows in one
 * transaction. ReportRightOf reads the lowest stored right of a user on a report found by GUID.
 * rightOf picks the designer's connection, and the May and Require functions compare that right
 * with the TVorReportRight thresholds. A result of -1 (no row, or no stored report) adds no
 * restriction beyond the tool's own design right.
 */
#include "reporting/FReportRights.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "reporting/ReportDesigner.h"
#include "reporting/frmFilter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

TFReportRights::TFReportRights(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportRights"));
    setWindowTitle(QStringLiteral("Yetkilendirme"));
    auto *layout = new QVBoxLayout(this);
    // The grid starts with no rows and only addRow inserts them; its cells hold combo widgets, not
    // items, so all reading goes through cellWidget.
    grdYetki = new QTableWidget(0, 2, this);
    grdYetki->setObjectName(QStringLiteral("grdYetki"));
    grdYetki->setHorizontalHeaderLabels({ QStringLiteral("Kullanıcı"), QStringLiteral("İzin") });
    grdYetki->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdYetki->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(grdYetki, 1);
    auto *buttons = new QHBoxLayout;
    btnEkle = new QPushButton(QStringLiteral("Ekle"), this);
    btnEkle->setObjectName(QStringLiteral("btnEkle"));
    btnSil = new QPushButton(QStringLiteral("Sil"), this);
    btnSil->setObjectName(QStringLiteral("btnSil"));
    btnTamam = new QPushButton(QStringLiteral("Tamam"), this);
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnVazgec = new QPushButton(QStringLiteral("Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    buttons->addWidget(btnEkle);
    buttons->addWidget(btnSil);
    buttons->addStretch(1);
    buttons->addWidget(btnTamam);
    buttons->addWidget(btnVazgec);
    layout->addLayout(buttons);
    connect(btnEkle, &QPushButton::clicked, this, &TFReportRights::btnEkleClick);
    connect(btnSil, &QPushButton::clicked, this, &TFReportRights::btnSilClick);
    connect(btnTamam, &QPushButton::clicked, this, &TFReportRights::btnTamamClick);
    // Vazgeç rejects without touching the database.
    connect(btnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 320);
}

void TFReportRights::addRow(const QString &userCode, int right)
{
    const int row = grdYetki->rowCount();
    grdYetki->insertRow(row);
    auto *user = new QComboBox(grdYetki);
    user->setObjectName(QStringLiteral("cbUser%1").arg(row));
    // The first entry is blank with empty data; btnTamamClick refuses a row left on it.
    user->addItem(QString(), QString());
    for (const auto &[code, text] : m_users)
        user->addItem(text, code);
    // A stored code that m_users lacks (a removed user, or a user table that failed to load) is
    // appended showing only the code, so saving writes it back unchanged.
    int at = user->findData(userCode);
    if (at < 0 && !userCode.isEmpty()) {
        user->addItem(userCode, userCode);
        at = user->count() - 1;
    }
    // qMax keeps the index at 0 or above, so an empty code that is not found selects the blank
    // entry.
    user->setCurrentIndex(qMax(0, at));
    auto *rights = new QComboBox(grdYetki);
    rights->setObjectName(QStringLiteral("cbRight%1").arg(row));
    // Each entry's data is its index 0..3, the same numbers as TVorReportRight, and btnTamamClick
    // stores that data.
    const char *const names[] = { "Gizle", "Raporla", "Dış Veri", "Tasarla" };
    for (int i = 0; i < 4; ++i)
        rights->addItem(QString::fromUtf8(names[i]), i);
    // A stored value out of range is clamped: 7 shows as Tasarla (3), -2 as Gizle (0), and saving
    // writes the clamped value.
    rights->setCurrentIndex(qBound(0, right, 3));
    grdYetki->setCellWidget(row, 0, user);
    grdYetki->setCellWidget(row, 1, rights);
    // The new row becomes current, so Sil pressed next removes it.
    grdYetki->setCurrentCell(row, 0);
}

void TFReportRights::btnEkleClick()
{
    addRow();
}

void TFReportRights::btnSilClick()
{
    // Only the current row is removed; with no current row (-1) nothing happens.
    const int row = grdYetki->currentRow();
    if (row >= 0)
        grdYetki->removeRow(row);
}

void TFReportRights::btnTamamClick()
{
    // All rows are checked before the transaction opens, so a refused row is reported before
    // anything is deleted.
    QList<QPair<QString, int>> rows;
    QSet<QString> seen;
    for (int r = 0; r < grdYetki->rowCount(); ++r) {
        const QString code
            = static_cast<QComboBox *>(grdYetki->cellWidget(r, 0))->currentData().toString();
        const int right
            = static_cast<QComboBox *>(grdYetki->cellWidget(r, 1))->currentData().toInt();
        if (code.isEmpty())
            FSDM->ShowErrorAndAbort(QStringLiteral("%1. satırda kullanıcı seçilmedi.").arg(r + 1));
        // Codes are compared upper-cased, so "ab" and "AB" count as the same user.
        if (seen.contains(code.toUpper()))
            FSDM->ShowErrorAndAbort(QStringLiteral("%1 için birden fazla satır var.").arg(code));
        seen.insert(code.toUpper());
        rows << qMakePair(code, right);
    }
    // The table is qualified by database name, e.g. DARVOSETUP..RT_USERRIGHTS.
    const QString table = m_dbName + QStringLiteral("..RT_USERRIGHTS");
    m_db->beginTrans();
    try {
        // Every stored row of the report is deleted and the grid's rows inserted; an empty grid
        // leaves the report with no rows, and ReportRightOf then returns -1 for everyone.
        m_db->execute(
            QStringLiteral("DELETE FROM %1 WHERE REPORTID = ?").arg(table), { m_reportId });
        for (const auto &[code, right] : rows)
            m_db->execute(
                QStringLiteral("INSERT INTO %1 (USERCODE, RIGHTS, REPORTID) VALUES (?, ?, ?)")
                    .arg(table),
                { code, right, m_reportId });
        m_db->commitTrans();
    } catch (...) {
        // Any failure restores the old rows and is rethrown, so accept is not reached and the
        // dialog stays open.
        m_db->rollbackTrans();
        throw;
    }
    accept();
}

bool TFReportRights::Edit(
    db::Connection *listDb, const QString &dbName, int reportId, const QString &title)
{
    TFReportRights dialog;
    dialog.setProperty("Modal", true);
    dialog.m_db = listDb;
    dialog.m_dbName = dbName;
    dialog.m_reportId = reportId;
    dialog.setWindowTitle(QStringLiteral("Yetkilendirme - ") + title);
    // The users and groups of the company database; a code missing there is kept as stored.
    try {
        // Users are read from FSDM->DB, while the rights rows come from listDb.
        db::Query users;
        users.setConnection(FSDM->DB);
        users.setSql(QStringLiteral("SELECT KODU, ADI, DEPT FROM [USER] ORDER BY KODU"));
        users.setFetchSize(0);
        users.open();
        for (; !users.eof(); users.next()) {
            const QString code = users.fieldByName(QStringLiteral("KODU"))->asString();
            QString text = code + QStringLiteral(" - ")
                + users.fieldByName(QStringLiteral("ADI"))->asString();
            const QString dept = users.fieldByName(QStringLiteral("DEPT"))->asString();
            if (!dept.isEmpty())
                text += QStringLiteral(" (") + dept + QLatin1Char(')');
            dialog.m_users << qMakePair(code, text);
        }
    } catch (const std::exception &) {
        // Without a user table the codes are those already stored.
    }
    db::Query rows;
    rows.setConnection(listDb);
    rows.setSql(
        QStringLiteral("SELECT USERCODE, RIGHTS FROM %1..RT_USERRIGHTS WHERE REPORTID = :REPORTID "
                       "ORDER BY USERCODE")
            .arg(dbName));
    rows.setFetchSize(0);
    // The report id is bound as a named parameter here, whereas btnTamamClick binds it
    // positionally.
    rows.parameters().setValue(QStringLiteral("REPORTID"), reportId);
    rows.open();
    // Rows arrive ordered by USERCODE and each becomes one grid row.
    for (; !rows.eof(); rows.next())
        dialog.addRow(rows.fieldByName(QStringLiteral("USERCODE"))->asString(),
            rows.fieldByName(QStringLiteral("RIGHTS"))->asInteger());
    // True only when OK stored the rows; Vazgeç or closing the window gives false.
    return dialog.exec() == QDialog::Accepted;
}

int ReportRightOf(
    db::Connection *cnn, const QString &dbName, const QString &reportGuid, const QString &userCode)
{
    // A missing connection or an empty GUID gives -1 without a query.
    if (!cnn || reportGuid.isEmpty())
        return -1;
    // MIN makes the most restrictive row win: rows 1 and 3 for the same user and report give 1.
    // With no matching row MIN is NULL and the result is -1.
    const QVariant right = cnn->scalar(
        QStringLiteral(
            "SELECT MIN(UR.RIGHTS) FROM %1..RT_USERRIGHTS UR INNER JOIN %1..RT_REPORTS R "
            "ON R.REPORTID = UR.REPORTID WHERE R.GUID = ? AND UR.USERCODE = ?")
            .arg(dbName),
        { reportGuid, userCode });
    return right.isNull() || !right.isValid() ? -1 : right.toInt();
}

namespace {

int rightOf(const TVorReportDesigner *designer)
{
    // A missing designer, a definition not stored yet, a null id or no FSDM gives -1, so only the
    // tool's own right applies.
    if (!designer || designer->isNew() || designer->ReportId().isNull() || !FSDM)
        return -1;
    // The list connection is preferred, as it holds the report tables; the plain connection serves
    // otherwise.
    db::Connection *cnn = designer->CnnList() ? designer->CnnList() : designer->Cnn();
    return ReportRightOf(cnn, designer->DBName(), GuidText(designer->ReportId()), FSDM->UserG);
}

} // namespace

bool MayDesignReport(const TVorReportDesigner *designer)
{
    if (!MayDesignReports())
        return false;
    const int right = rightOf(designer);
    // Right 2 (Dış Veri) refuses design; -1 or 3 allows it, provided MayDesignReports allows it
    // first.
    return right < 0 || right >= rrDesign;
}

bool MayRunReport(const TVorReportDesigner *designer)
{
    const int right = rightOf(designer);
    // Right 0 (Gizle) refuses running; -1 and 1..3 allow it.
    return right < 0 || right >= rrRun;
}

void RequireDesignRight(const TVorReportDesigner *designer)
{
    // With a null designer rightOf gives -1, so only MayDesignReports decides.
    if (!MayDesignReport(designer))
        FSDM->ShowErrorAndAbort(QStringLiteral("Rapor tasarlama yetkiniz yok."));
}

void RequireRunRight(const TVorReportDesigner *designer)
{
    if (!MayRunReport(designer))
        FSDM->ShowErrorAndAbort(QStringLiteral("Bu raporu çalıştırma yetkiniz yok."));
}
