#pragma once
// TFMain, the entry/exit window: a read card is resolved to the guest's in-house stay, and
// "GİRİŞ" or "ÇIKIŞ" stores one pass with the business date and the time of day. The grid lists
// the passes of the business date.

#include <QMainWindow>

#include <memory>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class TDDSet;
namespace db {
class Connection;
class DataSetModel;
class DataSource;
class Query;
}

class TFMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;

    // The pass table's T-SQL column list.
    static QString GirisCikisColumns();
    // Statements that create the pass table on the connection's engine, in order.
    static QStringList GirisCikisTableSql(const db::Connection &connection);
    // Creates the pass table (with its date index) when it is missing.
    static void CreateGirisCikisTable(db::Connection &connection);

    QGroupBox *pnlKartOku = nullptr;
    QLineEdit *txtKartNo = nullptr;
    QPushButton *btnKartOku = nullptr;
    QGroupBox *cxGroupBox1 = nullptr;
    QLabel *LOdaNo = nullptr;
    QLineEdit *txtOdaNo = nullptr;
    QLabel *cxLabel1 = nullptr;
    QLineEdit *txtMisafir = nullptr;
    QLabel *cxLabel2 = nullptr;
    QDateEdit *txtCiTarihi = nullptr;
    QLabel *cxLabel3 = nullptr;
    QDateEdit *txtCoutTarihi = nullptr;
    QLabel *LKno = nullptr;
    QPushButton *btnGiris = nullptr;
    QPushButton *btnCikis = nullptr;
    QPushButton *btnBul = nullptr;
    QGroupBox *pnlGirisCikis = nullptr;
    QWidget *cxGrid1 = nullptr;
    QTableView *dbgGirisCikis = nullptr;
    db::DataSetModel *dbgGirisCikisModel = nullptr;
    db::DataSource *dsGirisCikis = nullptr;
    TDDSet *tGirisCikis = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QAction *GirikListesi1 = nullptr;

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
    // Records a pass of the kind given ("GIRIS" or "CIKIS").
    void GirisCikisIsle(const QString &kind);
    // Clears the stay fields; the card number stays.
    void BilgileriTemizle();

public:
    // Creates the pass table when missing and opens the business date's passes.
    void OpenGirisCikis();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void arrangeGridColumns();

    bool m_shown = false;
    // The stay query of the card check, kept prepared; the card is its bound value.
    std::unique_ptr<db::Query> m_cardQuery;
};

extern TFMain *FMain;
