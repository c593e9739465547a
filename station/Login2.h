#pragma once
// The login with a company choice: the companies of DARVOSETUP.SIRKETLER, each with the
// connection text its database opens with. A chosen company switches DB before the login runs.

#include "station/Login.h"

namespace db {
class Dialect;
}

class TFLogin2 : public TFLogin
{
    Q_OBJECT
public:
    explicit TFLogin2(QWidget *parent = nullptr);

    QPushButton *SBTanimla = nullptr; // "&Tanımla"
    QLabel *lblSIRKET = nullptr;
    QComboBox *DBLSIRKET = nullptr; // item data: SIRKETID; CompanyTextRole: SIRKETCS
    TDDSet *tSIRKETLER = nullptr;
    static constexpr int CompanyTextRole = Qt::UserRole + 1;

    // Opens the company login as a child window of `opener`; a login that does not pass ends
    // the station, as the first login does.
    static void ShowCompanyLogin(QWidget *opener = nullptr);

    // The statements that make SIRKETLER on the set-up connection, per engine.
    static QStringList CreateCompanyTableSql(const db::Dialect &dialect);
    static QString CompanyInsertSql(const QString &name, const QString &connectionText);
    // The text DB opens a company with. Stored texts hold no password: the station's own
    // (Database.Ini) is added when the company logs in with the station's login.
    static QString CompanyConnectionText(const QString &stored);

public slots:
    void FormShow() override;
    void BtnOkClick();
    void SBTanimlaClick();
    void OpenCompanyList();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Switches DB to the chosen company, proven on a separate connection first.
    void applyCompany();
};

// Makes SIRKETLER in the set-up database with the current company as its first row.
void CreateCompanyTable();
