#pragma once
// The rights of users and groups on one form (USERD rows of the form's caption and of its menu
// entry), filled from the user list or granted and revoked a row at a time. Administrators only.

#include "forms/StdDev.h"

#include <QHash>

#include <memory>

namespace Ui {
class TFYetkiTDev;
}

class TFYetkiTDev : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFYetkiTDev(QWidget *parent = nullptr);
    ~TFYetkiTDev() override;

    // The caption Panel1 ("<caption> Yetkileri") over the list and the commands of "İşlemler",
    // each named as its component; callers reach them as rightsUi->name (forms/YetkiTDevUi.h
    // gives the type).
    std::unique_ptr<Ui::TFYetkiTDev> rightsUi;

    // The INSERTs that add the missing users (every right) and groups (rights by level) for
    // `caption`, or for its menu entry. A row is missing when none has the same code and the
    // very caption inserted, so a second run adds nothing.
    static QString UsersInsertSql(const QString &caption, bool menu);
    static QString GroupsInsertSql(const QString &caption, bool menu);
    // The note beside a user's row that is never read because the user's rights are its group's
    // (empty when `group` is empty).
    static QString OverriddenByGroupText(const QString &group);

    void FormShow() override;

public slots:
    void KullanclarEkle1Click();
    void GruplarEkle1Click();
    void HepsiniVer1Click();
    void mYetkileriAl1Click();
    void KullancTanmlarFormu1Click() { }

private:
    void addCommands();
    void setUpListEvents();
    void setAllRights(bool on, const QString &emptyMessage);
    void loadUserNames();
    QHash<QString, QString> m_userNames; // KODU -> ADI
    QHash<QString, QString> m_userGroups; // KODU -> GRUBU, for users in a group
};

// The opener of Ctrl+Alt+Y and the standard forms' rights action (the system password was
// asked already); the user level is checked here.
void ShowRightsEditor(QWidget *opener, const QString &filter);
