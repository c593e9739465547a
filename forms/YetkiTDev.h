#pragma once
// The rights of users and groups on one form (USERD rows of the form's caption and of its menu
// entry), filled from the user list or granted and revoked a row at a time. Administrators only.

#include "forms/StdDev.h"

#include <QHash>

class QAction;
class QLabel;

class TFYetkiTDev : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFYetkiTDev(QWidget *parent = nullptr);
    ~TFYetkiTDev() override;

    QLabel *Panel1 = nullptr; // "<caption> Yetkileri"
    QAction *KullanclarEkle1 = nullptr;
    QAction *GruplarEkle1 = nullptr;
    QAction *HepsiniVer1 = nullptr;
    QAction *mYetkileriAl1 = nullptr;
    QAction *KullancTanmlarFormu1 = nullptr;

    // The INSERTs that add the missing users (every right) and groups (rights by level) for
    // `caption`, or for its menu entry. A row is missing when none has the same code and the
    // very caption inserted, so a second run adds nothing.
    static QString UsersInsertSql(const QString &caption, bool menu);
    static QString GroupsInsertSql(const QString &caption, bool menu);

    void FormShow() override;

public slots:
    void KullanclarEkle1Click();
    void GruplarEkle1Click();
    void HepsiniVer1Click();
    void mYetkileriAl1Click();
    void KullancTanmlarFormu1Click() { }

private:
    void setAllRights(bool on, const QString &emptyMessage);
    void loadUserNames();
    QHash<QString, QString> m_userNames; // KODU -> ADI
};

// The opener of Ctrl+Alt+Y and the standard forms' rights action (the system password was
// asked already); the user level is checked here.
void ShowRightsEditor(QWidget *opener, const QString &filter);
