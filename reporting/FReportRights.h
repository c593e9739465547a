#pragma once
// TFReportRights ("Yetkilendirme"): who sees and may do what with one report: RT_USERRIGHTS rows
// of the report, a user or group code with 0 "Gizle", 1 "Raporla", 2 "Dış Veri" or 3 "Tasarla".

#include "forms/FormMLU.h"

class QPushButton;
class QTableWidget;

namespace db {
class Connection;
}

class TFReportRights : public TFormML
{
    Q_OBJECT
public:
    explicit TFReportRights(QWidget *parent = nullptr);

    // Edits the rows of one report and stores them on OK (all or nothing). True when stored.
    static bool Edit(
        db::Connection *listDb, const QString &dbName, int reportId, const QString &title);

    QTableWidget *grdYetki = nullptr;
    QPushButton *btnEkle = nullptr, *btnSil = nullptr, *btnTamam = nullptr, *btnVazgec = nullptr;

    // Adds a row (user code, right 0..3); an unknown code is kept as typed.
    void addRow(const QString &userCode = {}, int right = 1);

public slots:
    void btnEkleClick();
    void btnSilClick();
    void btnTamamClick();

private:
    db::Connection *m_db = nullptr;
    QString m_dbName;
    int m_reportId = 0;
    QList<QPair<QString, QString>> m_users; // code, shown text
};

class TVorReportDesigner;

// The rights of a report's RT_USERRIGHTS rows: 0 "Gizle", 1 "Raporla", 2 "Dış Veri", 3 "Tasarla".
enum TVorReportRight { rrHide = 0, rrRun = 1, rrExternalData = 2, rrDesign = 3 };

// The lowest right the user's rows give on the report with that GUID, -1 when the user has none
// (then the tool's own right decides alone). GUID and user code are bound.
int ReportRightOf(
    db::Connection *cnn, const QString &dbName, const QString &reportGuid, const QString &userCode);
// Whether the logged-in user may design this definition: the tool's design right and, where a
// row of the user names the report, right 3. A definition not stored yet needs the first only.
bool MayDesignReport(const TVorReportDesigner *designer);
// Whether the logged-in user may run it: no row of the user below right 1.
bool MayRunReport(const TVorReportDesigner *designer);
// Shows the refusal and ends the operation unless the user may design reports (tree edits,
// "Sunucuya Gönder") or this definition.
void RequireDesignRight(const TVorReportDesigner *designer = nullptr);
void RequireRunRight(const TVorReportDesigner *designer);
