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
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/QtLanguage.h"
#include "reporting/FReportingToolMain.h"
#include "station/DM.h"
#include "station/Login.h"
#include "station/ui_Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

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
    if (build == Build::Now)
        buildWindow();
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
    ui = std::make_unique<Ui::TFMain>();
    ui->setupUi(this);
    prepareStayFields();
    createPassList();
    connectCommands();
}

void TFMain::prepareStayFields()
{
    ui->txtKartNo->installEventFilter(this);
    ui->txtOdaNo->installEventFilter(this);
    connect(ui->txtOdaNo, &QLineEdit::textEdited, this, &TFMain::txtOdaNoEdited);
    const QString dayFormat = sys::FormatSettings::current().shortDateFormat;
    for (QDateEdit *edit : { ui->txtCiTarihi, ui->txtCoutTarihi }) {
        // The minimum date stands for "no date" and shows as a blank.
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDisplayFormat(dayFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : dayFormat);
        clearDate(edit);
    }
    // Room for a reservation number, so the fields beside it stay put when one appears.
    ui->LKno->setMinimumWidth(
        ui->LKno->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
}

void TFMain::createPassList()
{
    grid::applyListContentFont(ui->dbgGirisCikis);
    tGirisCikis = new TDDSet(this);
    tGirisCikis->setObjectName(QStringLiteral("tGirisCikis"));
    tGirisCikis->seteTableName(QStringLiteral("RESGIRISCIKIS"));
    // The newest pass first: after a restart the desk sees at once what was stored last.
    tGirisCikis->seteOrder(QStringLiteral("ID DESC"));
    tGirisCikis->BeforeOpen = [this](db::DataSet &) { tGirisCikisBeforeOpen(); };
    dsGirisCikis = new db::DataSource(this);
    dsGirisCikis->setObjectName(QStringLiteral("dsGirisCikis"));
    dsGirisCikis->setDataSet(tGirisCikis);
    dbgGirisCikisModel = new db::DataSetModel(this);
    new grid::ReadProgress(dbgGirisCikisModel);
    dbgGirisCikisModel->setDataSource(dsGirisCikis);
    ui->dbgGirisCikis->setModel(dbgGirisCikisModel);
    connect(dbgGirisCikisModel, &QAbstractItemModel::modelReset, this, &TFMain::arrangeGridColumns);
}

void TFMain::connectCommands()
{
    connect(ui->btnKartOku, &QPushButton::clicked, this, &TFMain::btnKartOkuClick);
    connect(ui->btnBul, &QPushButton::clicked, this, &TFMain::btnBulClick);
    connect(ui->btnGiris, &QPushButton::clicked, this, &TFMain::btnGirisClick);
    connect(ui->btnCikis, &QPushButton::clicked, this, &TFMain::btnCikisClick);
    connect(ui->GirikListesi1, &QAction::triggered, this, &TFMain::GirikListesi1Click);
    // The reporting tool, for users with its right (shown once the login has said who it is).
    ui->mnuRaporlamaAraci->setText(ReportingToolCaption());
    connect(ui->mnuRaporlamaAraci, &QAction::triggered, this, [] { OpenLocalReportingTool(); });
    connectDefinitions();
}

void TFMain::connectDefinitions()
{
    // The framework's own tables; each editor checks the administrator's level itself.
    const auto definition = [this](QAction *item, std::function<void()> open) {
        connect(item, &QAction::triggered, this, [open] { ui::guarded(open); });
    };
    definition(ui->mnuDilSozlugu, [this] { ShowDictionaryEditor(this); });
    definition(ui->mnuYetkiTanimlama, [this] {
        if (!FSDM->AskSystemPassword() || !RightsEditorOpener())
            return;
        RightsEditorFormCaption = windowTitle();
        RightsEditorOpener()(this,
            QStringLiteral("(FORM=") + TFSDM::SqlQuoted(windowTitle()) + QStringLiteral(" OR FORM=")
                + TFSDM::SqlQuoted(windowTitle() + QStringLiteral(" Menu")) + QLatin1Char(')'));
    });
    definition(ui->mnuKonfigurasyon, [this] {
        if (FSDM->AskSystemPassword())
            links::OpenConfig(this, 0, QString());
    });
    definition(ui->mnuFormListesi, [this] {
        if (FSDM->AskSystemPassword())
            links::OpenFormList(this, 0, QString());
    });
    definition(ui->mnuManual, [this] { links::OpenManual(this, 0); });
}

void TFMain::arrangeGridColumns()
{
    static const char *const order[]
        = { "ID", "KNO", "GECISTURU", "TARIH", "SAAT", "ODANO", "MISAFIR" };
    static const int widths[] = { 48, 64, 88, 96, 60, 64, 160 };
    QHeaderView *header = ui->dbgGirisCikis->horizontalHeader();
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
            && !dynamic_cast<MomentDelegate *>(ui->dbgGirisCikis->itemDelegateForColumn(column)))
            ui->dbgGirisCikis->setItemDelegateForColumn(
                column, new MomentDelegate(isTime, ui->dbgGirisCikis));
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
    // The station ends with its main window: every other window closes first, through its own
    // questions, so this one is the last and the loop ends. One that stays keeps the station.
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (!w || w == this || !w->isVisible() || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        if (!w->close() && w && w->isVisible()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtKartNo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtKartNoKeyPress(13);
            return true;
        }
    }
    if (watched == ui->txtOdaNo && event->type() == QEvent::MouseButtonDblClick) {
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
    const bool builtNow = !ui;
    if (!ui)
        buildWindow();
    OpenGirisCikis();
    markRecentPasses();
    if (builtNow)
        FSDM->TranslateComponentTree(this);
    ui->mnuRaporlamaAraci->setVisible(FSDM->HasListRight(FSDM->UserG, ReportingToolCaption()));
    // The next card read must land in the card field, with or without a window manager.
    show();
    raise();
    activateWindow();
    ui->txtKartNo->setFocus();
}

void TFMain::OpenGirisCikis()
{
    CreateGirisCikisTable(*FSDM->DB);
    // Made now when missing, so no pass waits on a lock to write the settings' defaults.
    PassLockWaitSeconds();
    RepeatedPassSeconds();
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
        ui->btnKartOku->click();
}

void TFMain::btnKartOkuClick()
{
    const CardFieldReady ready(ui->txtKartNo);
    // A reader or a paste may add blanks around the number; no card number holds one.
    const QString card = ui->txtKartNo->text().trimmed();
    if (card != ui->txtKartNo->text())
        ui->txtKartNo->setText(card);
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
    ui->txtOdaNo->setText(stay.room);
    ui->txtMisafir->setText(stay.guest);
    const auto setDate = [](QDateEdit *edit, const QDate &day) {
        if (day.isValid())
            edit->setDate(day);
        else
            clearDate(edit);
    };
    setDate(ui->txtCiTarihi, stay.arrival);
    setDate(ui->txtCoutTarihi, stay.departure);
    ui->LKno->setText(QString::number(stay.kno));
}

void TFMain::btnBulClick()
{
    const CardFieldReady ready(ui->txtKartNo);
    const QString room = ui->txtOdaNo->text();
    // Whatever the search finds, the guest on screen is no longer the one of this room.
    forgetStay();
    if (room.isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Oda Numarası Girilmedi"));
    if (!FSDM->OpenReportQuery4(RoomCardSql(room)))
        FSDM->ShowErrorAndAbort(QStringLiteral("Oda Bulunamadı!"));
    const QString card = FSDM->qRapor4->fieldByName(QStringLiteral("KARTNO"))->asString();
    ui->txtKartNo->setText(card);
    if (card.isEmpty())
        FSDM->ShowErrorAndAbort(room + QStringLiteral(" Nolu Odaya Tanımlı Kart Bulunmamaktadır."));
    ui->btnKartOku->click();
}

void TFMain::btnGirisClick()
{
    const CardFieldReady ready(ui->txtKartNo);
    GirisCikisIsle(QStringLiteral("GIRIS"));
}

void TFMain::btnCikisClick()
{
    const CardFieldReady ready(ui->txtKartNo);
    GirisCikisIsle(QStringLiteral("CIKIS"));
}

void TFMain::GirisCikisIsle(const QString &kind)
{
    const QString room = ui->txtOdaNo->text();
    if (!m_stay || m_stay->room != room) {
        if (room.isEmpty())
            FSDM->ShowErrorAndAbort(QStringLiteral("Oda Kartını Okutunuz."));
        // A room typed by hand names no guest until "Oda No İle Bul" has found one.
        FSDM->ShowErrorAndAbort(room
            + QStringLiteral(" Nolu Oda İçin Misafir Seçilmedi. Kartı Okutunuz veya "
                             "\"Oda No İle Bul\" İle Arayınız."));
    }
    if (!ConfirmRepeatedPass(*m_stay, kind))
        return;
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

int TFMain::RepeatedPassSeconds()
{
    bool ok = false;
    const int seconds = FSDM->ReadConfig(QStringLiteral("Sistem"),
                                QStringLiteral("Tekrarlanan Gecis Uyari Suresi (sn)"),
                                QString::number(DefaultRepeatedPassSeconds))
                            .trimmed()
                            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : DefaultRepeatedPassSeconds;
}

bool TFMain::ConfirmRepeatedPass(const Stay &stay, const QString &kind)
{
    const int seconds = RepeatedPassSeconds();
    if (seconds <= 0)
        return true;
    // A pass retried after a crash or pressed twice finds the one already stored.
    db::Query last;
    last.setConnection(FSDM->DB);
    last.setSql(QStringLiteral("SELECT TOP 1 SAAT FROM RESGIRISCIKIS WHERE KNO=:KNO AND "
                               "MISAFIR=:MISAFIR AND GECISTURU=:GECISTURU AND TARIH=:TARIH "
                               "ORDER BY ID DESC"));
    last.paramByName(QStringLiteral("KNO"))->setValue(stay.kno);
    last.paramByName(QStringLiteral("MISAFIR"))->setValue(stay.guest);
    last.paramByName(QStringLiteral("GECISTURU"))->setValue(kind);
    last.paramByName(QStringLiteral("TARIH"))->setValue(FSDM->GetProgramDate());
    FSDM->OpenQuery(last);
    if (last.isEmpty())
        return true;
    const QTime stored = last.fieldByName(QStringLiteral("SAAT"))->asDateTime().time();
    const int ago = stored.secsTo(sys::Clock::now().time());
    if (!stored.isValid() || ago < 0 || ago > seconds)
        return true;
    const QString question = QStringLiteral("%1 için %2 %3 saniye önce kaydedildi. Yeniden "
                                            "kaydedilsin mi?")
                                 .arg(stay.guest,
                                     kind == u"GIRIS" ? QStringLiteral("GİRİŞ")
                                                      : QStringLiteral("ÇIKIŞ"))
                                 .arg(ago);
    // No is the default: a second press of Enter must not store the pass twice.
    return ui::showMessage(ui::MsgKind::Confirmation, question, QString(), { mrYes, mrNo }, mrNo)
        == mrYes;
}

void TFMain::markRecentPasses()
{
    // The passes of the last minutes before the window opened, as a restart finds them; the
    // newest come first.
    const QTime now = sys::Clock::now().time();
    int recent = 0;
    for (tGirisCikis->first(); !tGirisCikis->eof(); tGirisCikis->next()) {
        const QTime stored = tGirisCikis->fieldByName(QStringLiteral("SAAT"))->asDateTime().time();
        const int ago = stored.secsTo(now);
        if (!stored.isValid() || ago < 0 || ago > RecentPassMinutes * 60)
            break;
        ++recent;
    }
    tGirisCikis->first();
    if (recent == 0)
        return;
    while (recent > dbgGirisCikisModel->rowCount() && dbgGirisCikisModel->canFetchMore({}))
        dbgGirisCikisModel->fetchMore({});
    const QItemSelection rows(dbgGirisCikisModel->index(0, 0),
        dbgGirisCikisModel->index(recent - 1, dbgGirisCikisModel->columnCount() - 1));
    QItemSelectionModel *selection = ui->dbgGirisCikis->selectionModel();
    selection->setCurrentIndex(dbgGirisCikisModel->index(0, 0), QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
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
        // The pass is acknowledged only once its own commit is in the file.
        company.beginTrans();
        tGirisCikis->fieldByName(QStringLiteral("KNO"))->setAsInteger(stay.kno);
        tGirisCikis->fieldByName(QStringLiteral("ODANO"))->setAsString(stay.room);
        tGirisCikis->fieldByName(QStringLiteral("GECISTURU"))->setAsString(kind);
        tGirisCikis->fieldByName(QStringLiteral("MISAFIR"))->setAsString(stay.guest);
        // A whole day, and the time of day alone on the zero date.
        tGirisCikis->fieldByName(QStringLiteral("TARIH"))->setValue(businessDate);
        tGirisCikis->fieldByName(QStringLiteral("SAAT"))
            ->setValue(QTime(now.hour(), now.minute(), now.second()));
        tGirisCikis->post();
        company.commitTrans();
    } catch (...) {
        // The found stay stays, so the operator can press again once the cause is gone.
        const bool posted = tGirisCikis->state() == db::dsBrowse;
        if (company.inTransaction())
            company.rollbackTrans();
        // A row posted but not committed is not in the file: the list reads the file again.
        if (posted)
            tGirisCikis->refresh();
        else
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
        row, qMax(0, ui->dbgGirisCikis->horizontalHeader()->logicalIndex(0)));
    if (!index.isValid())
        return;
    ui->dbgGirisCikis->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->dbgGirisCikis->scrollTo(index);
}

void TFMain::BilgileriTemizle()
{
    ui->txtOdaNo->clear();
    forgetStay();
}

void TFMain::forgetStay()
{
    m_stay.reset();
    ui->txtMisafir->clear();
    clearDate(ui->txtCiTarihi);
    clearDate(ui->txtCoutTarihi);
    ui->LKno->clear();
}

void TFMain::txtOdaNoEdited()
{
    // The guest beside a room typed by hand would be stored with it.
    if (m_stay)
        forgetStay();
}

void TFMain::txtOdaNoDblClick()
{
    ui->txtOdaNo->setReadOnly(!ui->txtOdaNo->isReadOnly());
}

void TFMain::GirikListesi1Click()
{
    // The list's definition comes first: a desk reads passes there, it does not write them.
    if (FSDM->HasListRight(FSDM->UserG, TFDMSTDTABLO::PassListCaption()))
        TFDMSTDTABLO::MakePassListForm(*FSDM->DB, StdListRecordLimit);
    FSDM->ShowTableList(TFDMSTDTABLO::PassListForm(), QString(), TFDMSTDTABLO::PassListCaption());
}
