#include "station/Main.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMOnTablo.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormLinks.h"
#include "forms/FormMLU.h"
#include "forms/StdAdo.h"
#include "forms/StdDev.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/ReadProgress.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtLanguage.h"
#include "reporting/FReportingToolMain.h"
#include "station/DM.h"
#include "station/Login.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

TFMain *FMain = nullptr;

StationParts::StationParts() = default;
StationParts::~StationParts() = default;

bool StartStation(StationParts &parts)
{
    bool started = false;
    ui::guarded([&] {
        parts.sdm = std::make_unique<TFSDM>();
        FSDM = parts.sdm.get();
        if (!FSDM->DB->isOpen())
            return;
        // An error inside the start-up sequence skips only its remaining steps.
        ui::guarded([] { FSDM->DataModuleCreate(); });
        parts.mainWindow = std::make_unique<TFMain>(nullptr, TFMain::Build::AfterLogin);
        FMain = parts.mainWindow.get();
        parts.dm = std::make_unique<TFDM>();
        FDM = parts.dm.get();
        // The login comes first, inside the message loop; the window shows once it succeeded.
        QTimer::singleShot(0, FMain, &TFMain::FormShow);
        started = true;
    });
    return started;
}

namespace {

// A cleared date edit shows nothing: its minimum date stands for "no date".
const QDate NoDate(1899, 12, 30);

void clearDate(QDateEdit *edit)
{
    edit->setDate(NoDate);
}

QDateTime asMoment(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QTime)
        return QDateTime(sys::zeroDate(), v.toTime());
    return sys::parseSqliteDateTime(v.toString());
}

// Shows a date-time column in a fixed pattern (the day, or hours and minutes), from the stored
// value rather than the field's own text.
class MomentDelegate : public QStyledItemDelegate
{
public:
    MomentDelegate(bool timeOnly, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_timeOnly(timeOnly)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant value = index.data(Qt::EditRole);
        if (value.isNull() || !value.isValid()) {
            option->text.clear();
            return;
        }
        const QDateTime moment = asMoment(value);
        if (!moment.isValid())
            return;
        option->text = m_timeOnly
            ? moment.time().toString(QStringLiteral("HH:mm"))
            : moment.date().toString(sys::FormatSettings::current().shortDateFormat);
    }

private:
    bool m_timeOnly;
};

QDateEdit *makeDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A day has no time of day to place in a zone; a local one costs a zone lookup per change.
    edit->setTimeSpec(Qt::UTC);
    edit->setMinimumDate(NoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(sys::FormatSettings::current().shortDateFormat.isEmpty()
            ? QStringLiteral("dd.MM.yyyy")
            : sys::FormatSettings::current().shortDateFormat);
    clearDate(edit);
    return edit;
}

QLabel *makeLabel(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A click leaves the focus with the card reader; Tab still reaches the button, which then
    // shows its focus and takes Space or Enter.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    return button;
}

// Hands the card field back to the reader when an action ends, however it ends: the next card
// typed replaces the last one instead of being appended to it.
class CardFieldReady
{
public:
    explicit CardFieldReady(QLineEdit *edit)
        : m_edit(edit)
    {
    }
    ~CardFieldReady()
    {
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
    }
    CardFieldReady(const CardFieldReady &) = delete;
    CardFieldReady &operator=(const CardFieldReady &) = delete;

private:
    QLineEdit *m_edit;
};

} // namespace

TFMain::TFMain(QWidget *parent, Build build)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Vorlane Giriş Çıkış Kontrol"));
    if (!FMain)
        FMain = this;
    if (build == Build::Now) {
        buildWindow();
        buildMenuBar();
    }
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
    // The pass list's dataset and model go after this part of the window; closing them must
    // neither rearrange its grid nor ask it for the day.
    if (dbgGirisCikisModel)
        dbgGirisCikisModel->disconnect(this);
    if (tGirisCikis)
        tGirisCikis->BeforeOpen = nullptr;
}

void TFMain::buildWindow()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(central);

    pnlKartOku = new QGroupBox(QStringLiteral("Kartı Okutunuz"), central);
    pnlKartOku->setObjectName(QStringLiteral("pnlKartOku"));
    txtKartNo = new QLineEdit(pnlKartOku);
    txtKartNo->setObjectName(QStringLiteral("txtKartNo"));
    txtKartNo->setPlaceholderText(QStringLiteral("Kartı okutunuz..."));
    txtKartNo->installEventFilter(this);
    btnKartOku
        = makeButton(QStringLiteral("btnKartOku"), QStringLiteral("Kart Kontrol"), pnlKartOku);
    auto *cardRow = new QHBoxLayout(pnlKartOku);
    cardRow->addWidget(txtKartNo, 1);
    cardRow->addWidget(btnKartOku);

    cxGroupBox1 = new QGroupBox(QStringLiteral("Kart Bilgileri"), central);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    LOdaNo = makeLabel(QStringLiteral("LOdaNo"), QStringLiteral("Oda No :"), cxGroupBox1);
    txtOdaNo = new QLineEdit(cxGroupBox1);
    txtOdaNo->setObjectName(QStringLiteral("txtOdaNo"));
    txtOdaNo->setReadOnly(true);
    txtOdaNo->installEventFilter(this);
    connect(txtOdaNo, &QLineEdit::textEdited, this, &TFMain::txtOdaNoEdited);
    cxLabel1 = makeLabel(QStringLiteral("cxLabel1"), QStringLiteral("Misafir :"), cxGroupBox1);
    txtMisafir = new QLineEdit(cxGroupBox1);
    txtMisafir->setObjectName(QStringLiteral("txtMisafir"));
    txtMisafir->setReadOnly(true);
    txtMisafir->setPlaceholderText(QStringLiteral("Misafir Bilgileri"));
    cxLabel2 = makeLabel(QStringLiteral("cxLabel2"), QStringLiteral("Geliş :"), cxGroupBox1);
    txtCiTarihi = makeDateEdit(QStringLiteral("txtCiTarihi"), cxGroupBox1);
    cxLabel3 = makeLabel(QStringLiteral("cxLabel3"), QStringLiteral("Ayrılış :"), cxGroupBox1);
    txtCoutTarihi = makeDateEdit(QStringLiteral("txtCoutTarihi"), cxGroupBox1);
    LKno = makeLabel(QStringLiteral("LKno"), QString(), cxGroupBox1);
    // Room for a reservation number, so the fields beside it stay put when one appears.
    LKno->setMinimumWidth(LKno->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    LKno->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnGiris = makeButton(QStringLiteral("btnGiris"), QStringLiteral("GİRİŞ"), cxGroupBox1);
    btnCikis = makeButton(QStringLiteral("btnCikis"), QStringLiteral("ÇIKIŞ"), cxGroupBox1);
    btnBul = makeButton(QStringLiteral("btnBul"), QStringLiteral("Oda No İle Bul"), cxGroupBox1);
    for (QPushButton *b : { btnGiris, btnCikis })
        b->setMinimumHeight(48);

    auto *stay = new QGridLayout(cxGroupBox1);
    stay->addWidget(LOdaNo, 0, 0);
    stay->addWidget(txtOdaNo, 0, 1);
    stay->addWidget(btnBul, 0, 2);
    stay->addWidget(LKno, 0, 3);
    stay->addWidget(cxLabel1, 1, 0);
    stay->addWidget(txtMisafir, 1, 1, 1, 3);
    stay->addWidget(cxLabel2, 2, 0);
    stay->addWidget(txtCiTarihi, 2, 1);
    stay->addWidget(cxLabel3, 3, 0);
    stay->addWidget(txtCoutTarihi, 3, 1);
    auto *passButtons = new QHBoxLayout;
    passButtons->addWidget(btnGiris);
    passButtons->addWidget(btnCikis);
    stay->addLayout(passButtons, 4, 0, 1, 4);
    stay->setColumnStretch(1, 1);

    pnlGirisCikis = new QGroupBox(QStringLiteral("Giriş Çıkış Zamanları"), central);
    pnlGirisCikis->setObjectName(QStringLiteral("pnlGirisCikis"));
    cxGrid1 = new QWidget(pnlGirisCikis);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    dbgGirisCikis = new QTableView(cxGrid1);
    dbgGirisCikis->setObjectName(QStringLiteral("dbgGirisCikis"));
    dbgGirisCikis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgGirisCikis->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgGirisCikis->verticalHeader()->hide();
    dbgGirisCikis->setWordWrap(false);
    dbgGirisCikis->horizontalHeader()->setStretchLastSection(true);
    grid::applyListContentFont(dbgGirisCikis);
    // Looking at a row with the mouse must not leave the next card's digits in the grid.
    dbgGirisCikis->setFocusPolicy(Qt::TabFocus);
    auto *gridBox = new QVBoxLayout(cxGrid1);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gridBox->addWidget(dbgGirisCikis);
    auto *passes = new QVBoxLayout(pnlGirisCikis);
    passes->addWidget(cxGrid1);

    tGirisCikis = new TDDSet(this);
    tGirisCikis->setObjectName(QStringLiteral("tGirisCikis"));
    tGirisCikis->seteTableName(QStringLiteral("RESGIRISCIKIS"));
    tGirisCikis->BeforeOpen = [this](db::DataSet &) { tGirisCikisBeforeOpen(); };
    dsGirisCikis = new db::DataSource(this);
    dsGirisCikis->setObjectName(QStringLiteral("dsGirisCikis"));
    dsGirisCikis->setDataSet(tGirisCikis);
    dbgGirisCikisModel = new db::DataSetModel(this);
    new grid::ReadProgress(dbgGirisCikisModel);
    dbgGirisCikisModel->setDataSource(dsGirisCikis);
    dbgGirisCikis->setModel(dbgGirisCikisModel);
    connect(dbgGirisCikisModel, &QAbstractItemModel::modelReset, this, &TFMain::arrangeGridColumns);

    auto *left = new QVBoxLayout;
    left->addWidget(pnlKartOku);
    left->addWidget(cxGroupBox1);
    left->addStretch(1);
    auto *top = new QHBoxLayout(central);
    top->addLayout(left, 2);
    top->addWidget(pnlGirisCikis, 3);

    connect(btnKartOku, &QPushButton::clicked, this, &TFMain::btnKartOkuClick);
    connect(btnBul, &QPushButton::clicked, this, &TFMain::btnBulClick);
    connect(btnGiris, &QPushButton::clicked, this, &TFMain::btnGirisClick);
    connect(btnCikis, &QPushButton::clicked, this, &TFMain::btnCikisClick);

    // From the card field one Tab reaches "GİRİŞ", two "ÇIKIŞ".
    QWidget *const tabOrder[] = { txtKartNo, btnGiris, btnCikis, btnKartOku, txtOdaNo, btnBul,
        txtMisafir, txtCiTarihi, txtCoutTarihi, dbgGirisCikis };
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    resize(1100, 620);
}

void TFMain::buildMenuBar()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    GirikListesi1 = MainMenu1->addAction(QStringLiteral("Giriş Çıkış Listesi"));
    GirikListesi1->setObjectName(QStringLiteral("GirikListesi1"));
    // The reporting tool, for users with its right (shown once the login has said who it is).
    QAction *reportingTool = MainMenu1->addAction(ReportingToolCaption());
    reportingTool->setObjectName(QStringLiteral("mnuRaporlamaAraci"));
    reportingTool->setVisible(false);
    connect(reportingTool, &QAction::triggered, this, [] { OpenLocalReportingTool(); });
    // The framework's own tables; each editor checks the administrator's level itself.
    QMenu *definitions = MainMenu1->addMenu(QStringLiteral("Tanımlar"));
    definitions->setObjectName(QStringLiteral("mnuTanimlar"));
    auto definition = [this, definitions](
                          const char *name, const QString &caption, std::function<void()> open) {
        QAction *item = definitions->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, [open] { ui::guarded(open); });
    };
    definition(
        "mnuDilSozlugu", QStringLiteral("Dil Sözlüğü"), [this] { ShowDictionaryEditor(this); });
    definition("mnuYetkiTanimlama", QStringLiteral("Yetki Tanımlama"), [this] {
        if (!FSDM->AskSystemPassword() || !RightsEditorOpener())
            return;
        RightsEditorFormCaption = windowTitle();
        RightsEditorOpener()(this,
            QStringLiteral("(FORM=") + TFSDM::SqlQuoted(windowTitle()) + QStringLiteral(" OR FORM=")
                + TFSDM::SqlQuoted(windowTitle() + QStringLiteral(" Menu")) + QLatin1Char(')'));
    });
    definition("mnuKonfigurasyon", QStringLiteral("Konfigürasyon Tablosu"), [this] {
        if (FSDM->AskSystemPassword())
            links::OpenConfig(this, 0, QString());
    });
    definition("mnuFormListesi", QStringLiteral("Form Listesi"), [this] {
        if (FSDM->AskSystemPassword())
            links::OpenFormList(this, 0, QString());
    });
    definition("mnuManual", QStringLiteral("Manual"), [this] { links::OpenManual(this, 0); });
    setMenuBar(MainMenu1);
    connect(GirikListesi1, &QAction::triggered, this, &TFMain::GirikListesi1Click);
}

void TFMain::arrangeGridColumns()
{
    static const char *const order[]
        = { "ID", "KNO", "GECISTURU", "TARIH", "SAAT", "ODANO", "MISAFIR" };
    static const int widths[] = { 48, 64, 88, 96, 60, 64, 160 };
    QHeaderView *header = dbgGirisCikis->horizontalHeader();
    int visual = 0;
    for (const char *name : order) {
        const int column = dbgGirisCikisModel->columnOf(QString::fromLatin1(name));
        if (column < 0)
            continue;
        header->moveSection(header->visualIndex(column), visual++);
        header->resizeSection(column, widths[visual - 1]);
        const bool isDate = qstrcmp(name, "TARIH") == 0;
        const bool isTime = qstrcmp(name, "SAAT") == 0;
        if ((isDate || isTime)
            && !dynamic_cast<MomentDelegate *>(dbgGirisCikis->itemDelegateForColumn(column)))
            dbgGirisCikis->setItemDelegateForColumn(
                column, new MomentDelegate(isTime, dbgGirisCikis));
    }
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window shown before any login asks for one once it is on screen.
    if (!m_loginAsked)
        QTimer::singleShot(0, this, &TFMain::FormShow);
}

void TFMain::closeEvent(QCloseEvent *event)
{
    // A question may close other windows meanwhile: each is looked at only while it lives.
    QList<QPointer<QWidget>> windows;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows << top;
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        // The older form saves only when it closes itself; hidden, it asks here. A failed save
        // shows it again, and the station stays open.
        if (auto *older = qobject_cast<TFStdAdo *>(w.data())) {
            if (!older->isVisible() && !older->SaveEditBeforeExit()) {
                event->ignore();
                return;
            }
            continue;
        }
        auto *form = qobject_cast<TFStdDev *>(w.data());
        if (!form || form->isVisible() || !form->tGrid || !form->tGrid->active()
            || form->tGrid->state() == db::dsBrowse)
            continue;
        // The form's own closing asks, stores on yes and lets go of the edit on no.
        ui::guarded([form] { form->FormClose(); });
    }
    QMainWindow::closeEvent(event);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtKartNo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtKartNoKeyPress(13);
            return true;
        }
    }
    if (watched == txtOdaNo && event->type() == QEvent::MouseButtonDblClick) {
        txtOdaNoDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFMain::FormShow()
{
    if (m_loginAsked)
        return;
    m_loginAsked = true;
    // The window serves a logged-in user only. A login window that cannot be made or shown has
    // told why; the station then ends with a failure, as it ends after a cancelled login.
    const bool loginShown = ui::guarded([] { FSDM->ShowFormWithRights(FLogin, 0, nullptr); });
    if (!loginShown || !LoginSucceeded) {
        // Closing the last window would end the loop by itself, and with success.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        close();
        QCoreApplication::exit(loginShown ? 0 : 1);
        return;
    }
    // Qt's own dialogs (print, page set-up, files, buttons) in the user's language.
    ui::setQtLanguage(TranslationOn ? UserLanguage : QStringLiteral("tr"));
    // The login translated what existed of the window then; what is built now is translated here.
    const bool builtNow = !centralWidget() || !MainMenu1;
    if (!centralWidget())
        buildWindow();
    OpenGirisCikis();
    if (!MainMenu1)
        buildMenuBar();
    if (builtNow)
        FSDM->TranslateComponentTree(this);
    if (QAction *tool = findChild<QAction *>(QStringLiteral("mnuRaporlamaAraci")))
        tool->setVisible(FSDM->HasListRight(FSDM->UserG, ReportingToolCaption()));
    // The next card read must land in the card field, with or without a window manager.
    show();
    raise();
    activateWindow();
    txtKartNo->setFocus();
}

void TFMain::OpenGirisCikis()
{
    CreateGirisCikisTable(*FSDM->DB);
    // Made now when missing, so no pass waits on a lock to write the setting's default.
    PassLockWaitSeconds();
    tGirisCikis->setConnection(FSDM->DB);
    tGirisCikis->close();
    tGirisCikis->open();
}

QString TFMain::GirisCikisColumns()
{
    return TFDMONTABLO::PassTable().serverColumns;
}

QStringList TFMain::GirisCikisTableSql(const db::Connection &connection)
{
    return TFSDM::SchemaTableSql(TFDMONTABLO::PassTable(), connection.dialect());
}

void TFMain::CreateGirisCikisTable(db::Connection &connection)
{
    FSDM->CreateSchemaTable(TFDMONTABLO::PassTable(), &connection);
}

void TFMain::tGirisCikisBeforeOpen()
{
    tGirisCikis->seteFilter(QStringLiteral("TARIH=") + FSDM->SqlProgramDate());
}

void TFMain::txtKartNoKeyPress(int key)
{
    if (key == 13)
        btnKartOku->click();
}

void TFMain::btnKartOkuClick()
{
    const CardFieldReady ready(txtKartNo);
    // A reader or a paste may add blanks around the number; no card number holds one.
    const QString card = txtKartNo->text().trimmed();
    if (card != txtKartNo->text())
        txtKartNo->setText(card);
    BilgileriTemizle();
    if (card.isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Kartı Okutunuz"));
    std::optional<Stay> stay = FindStay(card);
    if (!stay)
        FSDM->ShowErrorAndAbort(QStringLiteral("Kart Sistemde Tanımlı Değil"));
    m_stay = std::move(stay);
    showStay(*m_stay);
}

QString TFMain::CardCheckSql()
{
    return QStringLiteral("SELECT RK.REZKISIID,RK.AD,RK.SOYAD,R.ODANO,R.KNO,R.CITARIHI,"
                          "R.COUTTARIHI FROM REZKISI AS RK, RES AS R WHERE RK.KNO=R.KNO AND "
                          "R.DURUM='I' AND RK.MKARTNO=:KARTNO ");
}

QString TFMain::RoomCardSql(const QString &room)
{
    return QStringLiteral("SELECT TOP 1 RK.MKARTNO AS KARTNO FROM CIN AS R, REZKISI AS RK "
                          "WHERE R.KNO=RK.KNO AND R.ODANO=")
        + TFSDM::SqlQuoted(room) + QStringLiteral(" ORDER BY KARTNO DESC");
}

std::optional<TFMain::Stay> TFMain::FindStay(const QString &card)
{
    if (!m_cardQuery) {
        m_cardQuery = std::make_unique<db::Query>();
        m_cardQuery->setSql(CardCheckSql());
    }
    db::Query &q = *m_cardQuery;
    q.paramByName(QStringLiteral("KARTNO"))->setValue(card);
    FSDM->OpenQuery(q);
    if (q.isEmpty())
        return std::nullopt;
    q.first();
    Stay stay;
    stay.kno = q.fieldByName(QStringLiteral("KNO"))->asInteger();
    stay.room = q.fieldByName(QStringLiteral("ODANO"))->asString();
    stay.guest = q.fieldByName(QStringLiteral("AD"))->asString() + QLatin1Char(' ')
        + q.fieldByName(QStringLiteral("SOYAD"))->asString();
    stay.arrival = q.fieldByName(QStringLiteral("CITARIHI"))->asDate();
    stay.departure = q.fieldByName(QStringLiteral("COUTTARIHI"))->asDate();
    return stay;
}

void TFMain::showStay(const Stay &stay)
{
    txtOdaNo->setText(stay.room);
    txtMisafir->setText(stay.guest);
    const auto setDate = [](QDateEdit *edit, const QDate &day) {
        if (day.isValid())
            edit->setDate(day);
        else
            clearDate(edit);
    };
    setDate(txtCiTarihi, stay.arrival);
    setDate(txtCoutTarihi, stay.departure);
    LKno->setText(QString::number(stay.kno));
}

void TFMain::btnBulClick()
{
    const CardFieldReady ready(txtKartNo);
    const QString room = txtOdaNo->text();
    // Whatever the search finds, the guest on screen is no longer the one of this room.
    forgetStay();
    if (room.isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Oda Numarası Girilmedi"));
    if (!FSDM->OpenReportQuery4(RoomCardSql(room)))
        FSDM->ShowErrorAndAbort(QStringLiteral("Oda Bulunamadı!"));
    const QString card = FSDM->qRapor4->fieldByName(QStringLiteral("KARTNO"))->asString();
    txtKartNo->setText(card);
    if (card.isEmpty())
        FSDM->ShowErrorAndAbort(room + QStringLiteral(" Nolu Odaya Tanımlı Kart Bulunmamaktadır."));
    btnKartOku->click();
}

void TFMain::btnGirisClick()
{
    const CardFieldReady ready(txtKartNo);
    GirisCikisIsle(QStringLiteral("GIRIS"));
}

void TFMain::btnCikisClick()
{
    const CardFieldReady ready(txtKartNo);
    GirisCikisIsle(QStringLiteral("CIKIS"));
}

void TFMain::GirisCikisIsle(const QString &kind)
{
    const QString room = txtOdaNo->text();
    if (!m_stay || m_stay->room != room) {
        if (room.isEmpty())
            FSDM->ShowErrorAndAbort(QStringLiteral("Oda Kartını Okutunuz."));
        // A room typed by hand names no guest until "Oda No İle Bul" has found one.
        FSDM->ShowErrorAndAbort(room
            + QStringLiteral(" Nolu Oda İçin Misafir Seçilmedi. Kartı Okutunuz veya "
                             "\"Oda No İle Bul\" İle Arayınız."));
    }
    const int id = StorePass(*m_stay, kind);
    // The pass is stored: nothing on screen may be stored again, whatever the list does next.
    BilgileriTemizle();
    readDayList(id);
}

int TFMain::PassLockWaitSeconds()
{
    bool ok = false;
    const int seconds = FSDM->ReadConfig(QStringLiteral("Sistem"),
                                QStringLiteral("Veritabani Kilit Bekleme Suresi"),
                                QString::number(DefaultPassLockWaitSeconds))
                            .trimmed()
                            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : DefaultPassLockWaitSeconds;
}

int TFMain::StorePass(const Stay &stay, const QString &kind)
{
    db::Connection &company = *FSDM->DB;
    // A pass into a database file removed or replaced under the station would be lost with the
    // old file: once a file is back at its place the connection is made anew, until then the
    // pass is refused with the file's name.
    if (company.reopenIfMoved())
        OpenGirisCikis();
    // The guest waits at the desk: another station's or program's lock is waited for a few
    // seconds at most (the setting itself read under the same bound).
    db::BusyTimeoutScope lockWait(&company, DefaultPassLockWaitSeconds * 1000);
    company.setBusyTimeout(PassLockWaitSeconds() * 1000);
    if (!tGirisCikis->active())
        OpenGirisCikis();
    const QDate businessDate = FSDM->GetProgramDate();
    const QTime now = sys::Clock::now().time();

    tGirisCikis->append();
    try {
        tGirisCikis->fieldByName(QStringLiteral("KNO"))->setAsInteger(stay.kno);
        tGirisCikis->fieldByName(QStringLiteral("ODANO"))->setAsString(stay.room);
        tGirisCikis->fieldByName(QStringLiteral("GECISTURU"))->setAsString(kind);
        tGirisCikis->fieldByName(QStringLiteral("MISAFIR"))->setAsString(stay.guest);
        // A whole day, and the time of day alone on the zero date.
        tGirisCikis->fieldByName(QStringLiteral("TARIH"))->setValue(businessDate);
        tGirisCikis->fieldByName(QStringLiteral("SAAT"))
            ->setValue(QTime(now.hour(), now.minute(), now.second()));
        tGirisCikis->post();
    } catch (...) {
        // The found stay stays, so the operator can press again once the cause is gone.
        tGirisCikis->cancel();
        throw;
    }
    return tGirisCikis->fieldByName(QStringLiteral("ID"))->asInteger();
}

void TFMain::readDayList(int passId)
{
    // Other stations post into the same table: the whole day is read again, not only this
    // station's row added.
    tGirisCikis->refresh();
    if (!tGirisCikis->locate(QStringLiteral("ID"), passId))
        return;
    const int row = tGirisCikis->currentRow();
    while (row >= dbgGirisCikisModel->rowCount() && dbgGirisCikisModel->canFetchMore({}))
        dbgGirisCikisModel->fetchMore({});
    const QModelIndex index = dbgGirisCikisModel->index(
        row, qMax(0, dbgGirisCikis->horizontalHeader()->logicalIndex(0)));
    if (!index.isValid())
        return;
    dbgGirisCikis->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dbgGirisCikis->scrollTo(index);
}

void TFMain::BilgileriTemizle()
{
    txtOdaNo->clear();
    forgetStay();
}

void TFMain::forgetStay()
{
    m_stay.reset();
    txtMisafir->clear();
    clearDate(txtCiTarihi);
    clearDate(txtCoutTarihi);
    LKno->clear();
}

void TFMain::txtOdaNoEdited()
{
    // The guest beside a room typed by hand would be stored with it.
    if (m_stay)
        forgetStay();
}

void TFMain::txtOdaNoDblClick()
{
    txtOdaNo->setReadOnly(!txtOdaNo->isReadOnly());
}

void TFMain::GirikListesi1Click()
{
    // The list's definition comes first: a desk reads passes there, it does not write them.
    if (FSDM->HasListRight(FSDM->UserG, TFDMSTDTABLO::PassListCaption()))
        TFDMSTDTABLO::MakePassListForm(*FSDM->DB, StdListRecordLimit);
    FSDM->ShowTableList(TFDMSTDTABLO::PassListForm(), QString(), TFDMSTDTABLO::PassListCaption());
}
