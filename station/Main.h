#pragma once
// TFMain, the entry/exit window: a read card is resolved to the guest's in-house stay, and
// "GİRİŞ" or "ÇIKIŞ" stores one pass of that stay with the business date and the time of day.
// The grid lists the passes of the business date, the newest first, read again after each
// pass; those of the last minutes before the window opened are shown selected.

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

class TDDSet;
class TFDM;
class TFSDM;
namespace db {
class Connection;
class DataSetModel;
class DataSource;
class Query;
}
namespace Ui {
class TFMain;
}

class TFMain : public QMainWindow
{
    Q_OBJECT
public:
    // The start-up builds the window's widgets and menu bar once the login has succeeded: the
    // login paints sooner.
    enum class Build { Now, AfterLogin };
    explicit TFMain(QWidget *parent = nullptr, Build build = Build::Now);
    ~TFMain() override;

    // A guest's in-house stay as a card check found it: what a pass stores.
    struct Stay
    {
        int kno = 0;
        QString room;
        QString guest;
        QDate arrival;
        QDate departure;
    };

    // The in-house stay of a card (the first row the server returns), or none.
    std::optional<Stay> FindStay(const QString &card);
    // Stores one pass ("GIRIS" or "CIKIS") of the stay; returns the new row's ID. A lock held
    // elsewhere is waited for PassLockWaitSeconds() at most; on any failure nothing is stored.
    int StorePass(const Stay &stay, const QString &kind);
    // CONFIG "Sistem" / "Veritabani Kilit Bekleme Suresi" (seconds, default 5).
    static int PassLockWaitSeconds();
    static constexpr int DefaultPassLockWaitSeconds = 5;
    // A pass of the same guest and kind stored this many seconds before asks before it is
    // stored again: CONFIG "Sistem" / "Tekrarlanan Gecis Uyari Suresi (sn)", 0 never asks.
    static int RepeatedPassSeconds();
    static constexpr int DefaultRepeatedPassSeconds = 60;
    // False when such a pass was stored and the desk does not want another.
    bool ConfirmRepeatedPass(const Stay &stay, const QString &kind);
    // The passes of this many minutes before the window opened are shown selected.
    static constexpr int RecentPassMinutes = 5;

    // The card check's statement, the card bound as :KARTNO.
    static QString CardCheckSql();
    // The room search's statement: the card of the room's highest card number.
    static QString RoomCardSql(const QString &room);
    // The pass table's T-SQL column list.
    static QString GirisCikisColumns();
    // Statements that create the pass table on the connection's engine, in order.
    static QStringList GirisCikisTableSql(const db::Connection &connection);
    // Creates the pass table (with its date index) when it is missing.
    static void CreateGirisCikisTable(db::Connection &connection);

    // The pass list's data; the widgets are the window's own (found by name).
    db::DataSetModel *dbgGirisCikisModel = nullptr;
    db::DataSource *dsGirisCikis = nullptr;
    TDDSet *tGirisCikis = nullptr;

public slots:
    void FormShow();
    // A key typed into the card field; Enter (13) checks the card at once.
    void txtKartNoKeyPress(int key);
    void btnKartOkuClick();
    void btnBulClick();
    void btnGirisClick();
    void btnCikisClick();
    void txtOdaNoDblClick();
    void tGirisCikisBeforeOpen();
    void GirikListesi1Click();
    // Records a pass of the kind given ("GIRIS" or "CIKIS") for the found stay, then reads the
    // day's list again with the new pass current.
    void GirisCikisIsle(const QString &kind);
    // Drops the found stay and clears its fields; the card number stays.
    void BilgileriTemizle();

public:
    // Creates the pass table when missing and opens the business date's passes.
    void OpenGirisCikis();
    // Selects the passes of the last RecentPassMinutes, the newest current.
    void markRecentPasses();

protected:
    void showEvent(QShowEvent *event) override;
    // Forms closed with "Kapat" only hide: an edit left in one is asked about before the station
    // ends, as the form asks when it closes.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void prepareStayFields();
    void createPassList();
    void connectCommands();
    void connectDefinitions();
    void arrangeGridColumns();
    void showStay(const Stay &stay);
    // Drops the found stay and clears its fields except the room, which keeps what was typed.
    void forgetStay();
    void txtOdaNoEdited();
    // Reads the day's list again and makes the pass with this ID current and visible.
    void readDayList(int passId);

    std::unique_ptr<Ui::TFMain> ui;
    bool m_loginAsked = false;
    // The stay of the last successful card check, until a pass, a new check, a failed room
    // search or an edit of the room field drops it.
    std::optional<Stay> m_stay;
    // The stay query of the card check, kept prepared; the card is its bound value.
    std::unique_ptr<db::Query> m_cardQuery;
};

extern TFMain *FMain;

// The station's parts in the order the main block makes them; freed in the reverse order.
struct StationParts
{
    StationParts();
    ~StationParts();
    std::unique_ptr<TFSDM> sdm;
    std::unique_ptr<TFMain> mainWindow;
    std::unique_ptr<TFDM> dm;
};

// The main block before the message loop: the system data module (its company connection
// connects while it is built, then its start-up sequence runs), the entry/exit window as the
// main window, shown, and the empty data module. False when the company database cannot be used:
// the module has said so once, and there is no window; the station ends with a failure.
bool StartStation(StationParts &parts);
