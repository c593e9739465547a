#pragma once
// Chooses the company database: a server with login and database list, or a single SQLite file
// of the program's "DB" folder. A choice is written to Database.Ini only once it opens.

#include "forms/FormMLU.h"

#include <memory>

namespace db {
class Connection;
class Query;
}
namespace Ui {
class TFDYSec;
}

class TFDYSec : public TFormML
{
    Q_OBJECT
public:
    explicit TFDYSec(QWidget *parent = nullptr);
    ~TFDYSec() override;

    // Installs the window as TFSDM::ShowDatabaseSelection.
    static void InstallAsDatabaseSelection();

    db::Connection *DBC = nullptr;
    db::Query *qSec = nullptr;

    // Set: the choice only gives this connection its text (it is not opened) and DB is untouched.
    db::Connection *Target = nullptr;

    // The database files the file page offers.
    static QStringList DatabaseFiles();
    // Opens a connection text on a connection of its own and closes it again; one that does
    // not open shows the engine's error and ends the operation, before anything was changed.
    static void ProveConnectionText(const QString &text);

    // The login's check (user row outside the groups, not PASIF, a stored password equal to
    // `password`, the group's level) for the logged-in user in DB as it is now. On success the
    // user's group, name, id and level come from this database; otherwise nothing changes.
    static bool ConfirmLoggedInUser(const QString &password);
    // The logged-in user's password in clear, read with the row's own scrambling flag from DB
    // before it is switched; empty when there is no user or it cannot be read.
    static QString LoggedInUserPassword();

public slots:
    void FormShow() override;
    void RServerClick();
    void ESQLServerNameKeyDown(int key);
    void BtnPostClick();
    void RGDBClick();
    void YSKurClick();
    void EDBNameKeyUp();
    void lblYeniDBAdiClick();

private:
    void connectControls();
    // The server page's captions in Turkish on a Turkish system.
    void applySystemLanguage();

    std::unique_ptr<Ui::TFDYSec> ui;
    bool m_listLoaded = false;
    // The typed password in the form Database.Ini keeps; a character the scrambling cannot hold
    // ends the operation with a message naming it, before anything was changed.
    QString storablePassword() const;
    QString serverText(const QString &database) const;
    // After a switch: keeps the user when the new database confirms them, else the company
    // login opens (for a creation only when a user was logged in).
    void confirmUserOrLogin(const QString &password, bool loginWithoutUser);
};
