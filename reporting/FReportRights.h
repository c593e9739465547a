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
