#pragma once
// Chooses the company database: a server with login and database list, or a single SQLite file
// of the program's "DB" folder. A choice is written to Database.Ini only once it opens.

#include "forms/FormMLU.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace db {
class Connection;
}

class TFDYSec : public TFormML
{
    Q_OBJECT
public:
    explicit TFDYSec(QWidget *parent = nullptr);
    ~TFDYSec() override;

    // Installs the window as TFSDM::ShowDatabaseSelection.
    static void InstallAsDatabaseSelection();

    QTabWidget *PC = nullptr;
    QWidget *tsAccess = nullptr;
    QWidget *tsSqlServer = nullptr;
    QListWidget *FLB = nullptr;
    QLabel *lblServerName = nullptr, *lblServerUser = nullptr, *lblServerPsd = nullptr;
    QLineEdit *ESQLServerName = nullptr, *ESQLServerUser = nullptr, *ESQLServerPsd = nullptr;
    QPushButton *RServer = nullptr;
    QTableWidget *dbg = nullptr;
    QPushButton *BtnPost = nullptr, *BtnVazgec = nullptr;
    db::Connection *DBC = nullptr;

    // Set: the choice only gives this connection its text (it is not opened) and DB is untouched.
    db::Connection *Target = nullptr;

    // The database files the file page offers.
    static QStringList DatabaseFiles();

public slots:
    void FormShow() override;
    void RServerClick();
    void BtnPostClick();
    void RGDBClick();

private:
    bool m_listLoaded = false;
    QString serverText(const QString &database) const;
    void tryOpen(const QString &text);
};
