/*
 * Defines the company form: a list form over the SIRKETLER table with a name edit and a read-only
 * connection text shown beside the list. Signals from the data source refill both edits from the
 * current row, and typing a name writes it straight into that row. The connection text changes
 * only through the menu action. The action runs the connection editor, proves the text with its
 * password and stores it without the password. The before-post hook strips a password from any
 * text however it reached the row.
 */
#include "station/SIRKETLER.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FieldBinder.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "station/DYSec.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

TFSIRKETLER::TFSIRKETLER(QWidget *parent)
    : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FSIRKETLER"));
    setWindowTitle(QStringLiteral("Şirket Tanımları"));
    // The list reads the set-up connection, not the company connection FSDM->DB.
    tDBG->setConnection(FSDM->DBSetup);
    tDBG->seteTableName(QStringLiteral("SIRKETLER"));
    // The list's column captions.
    FieldCaptions = {
        { QStringLiteral("SIRKETADI"), QStringLiteral("Şirket Adı") },
        { QStringLiteral("SIRKETCS"), QStringLiteral("Bağlantı Dizesi") },
    };
    KayitSayfasiAktif = true;

    SIRKETADI = new QLineEdit(ui->LC);
    SIRKETADI->setObjectName(QStringLiteral("SIRKETADI"));
    SIRKETADI->setMaxLength(50);
    SIRKETCS = new QPlainTextEdit(ui->LC);
    SIRKETCS->setObjectName(QStringLiteral("SIRKETCS"));
    SIRKETCS->setReadOnly(true);
    auto *nameLabel = new QLabel(QStringLiteral("Şirket Adı"), ui->LC);
    nameLabel->setObjectName(QStringLiteral("lblSIRKETADI"));
    auto *textLabel = new QLabel(QStringLiteral("Bağlantı Dizesi"), ui->LC);
    textLabel->setObjectName(QStringLiteral("lblSIRKETCS"));
    ui->LCLayout->addWidget(nameLabel, 0, 0);
    ui->LCLayout->addWidget(SIRKETADI, 0, 1);
    ui->LCLayout->addWidget(textLabel, 1, 0, Qt::AlignTop);
    ui->LCLayout->addWidget(SIRKETCS, 1, 1);
    ui->LC->setVisible(true);

    BalantSzdizesiTanmla1 = new QAction(QStringLiteral("Bağlantı Sözdizesi Tanımla"), this);
    BalantSzdizesiTanmla1->setObjectName(QStringLiteral("BalantSzdizesiTanmla1"));
    // The same action sits on the bbislem bar and in the grid popup, so both places run one
    // handler.
    ui->bbislem->addAction(BalantSzdizesiTanmla1);
    ui->DBGPopup->addAction(BalantSzdizesiTanmla1);
    connect(BalantSzdizesiTanmla1, &QAction::triggered, this,
        [this] { ui::guarded([this] { BalantSzdizesiTanmla1Click(); }); });

    // These signals and recordChanged below all refresh the edits, so scrolling, editing a grid
    // cell or a state change always shows the current row.
    for (auto signal :
        { &db::DataSource::dataChanged, &db::DataSource::scrolled, &db::DataSource::stateChanged })
        connect(dsDBG, signal, this, &TFSIRKETLER::showRecord);
    connect(dsDBG, &db::DataSource::recordChanged, this, &TFSIRKETLER::showRecord);
    connect(SIRKETADI, &QLineEdit::textEdited, this, [this](const QString &text) {
        ui::guarded([this, &text] {
            // With the list closed there is no row to write to, and the typed name stays only in
            // the edit.
            if (!tDBG->active())
                return;
            // The row is put into editing before the field is set, so each keystroke writes the
            // whole text into SIRKETADI.
            StartEditing(*tDBG);
            tDBG->fieldByName(QStringLiteral("SIRKETADI"))->setAsString(text);
        });
    });
    // The hook runs on every post of the list, whichever editor changed the row.
    tDBG->BeforePost = [this](db::DataSet &) { tDBGBeforePost(); };
}

TFSIRKETLER::~TFSIRKETLER()
{
    // The list goes away after this part of the form: it must not reach the edits any more.
    disconnect(dsDBG, nullptr, this, nullptr);
    tDBG->BeforePost = nullptr;
}

void TFSIRKETLER::showRecord()
{
    const auto text = [this](const char *name) {
        db::Field *f = tDBG->active() ? tDBG->findField(QString::fromLatin1(name)) : nullptr;
        // Gives an empty string when the list is closed, the field is missing or the list has no
        // rows, so an empty list clears both edits.
        return f && !tDBG->isEmpty() ? f->asString() : QString();
    };
    const QString name = text("SIRKETADI");
    // Set only when the text differs: the echo of a name just typed then leaves the edit and its
    // cursor alone.
    if (SIRKETADI->text() != name)
        SIRKETADI->setText(name);
    const QString connection = text("SIRKETCS");
    if (SIRKETCS->toPlainText() != connection)
        SIRKETCS->setPlainText(connection);
}

void TFSIRKETLER::tDBGBeforePost()
{
    // Whatever way a text came in (the editor, a grid cell), the shared list keeps no password.
    db::Field *text = tDBG->findField(QStringLiteral("SIRKETCS"));
    if (text && !text->isNull()) {
        const QString kept = TFSDM::ConnectionTextWithoutPassword(text->asString());
        // Only a changed text is written back, so a text with no password is not modified again.
        if (kept != text->asString())
            text->setAsString(kept);
    }
}

void TFSIRKETLER::BalantSzdizesiTanmla1Click()
{
    // With no current company row the action is refused with a message before the editor opens.
    if (!tDBG->active() || tDBG->isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Şirket Kaydı Oluşturunuz"));
    const QString text = FSDM->EditConnectionString();
    // An empty text from the editor leaves the row untouched.
    if (text.isEmpty())
        return;
    // The password typed in the editor proves the text opens; it is not kept.
    TFDYSec::ProveConnectionText(text);
    const QString company = tDBG->fieldByName(QStringLiteral("SIRKETADI"))->asString();
    if (!FSDM->ConfirmMsg(
            company + QStringLiteral(" Adlı Şirketin Bağlantı Bilgisi Kaydedilsin mi ?")))
        return;
    // Only a browsing row is put into edit; a row already being inserted or edited keeps its state
    // and pending changes.
    if (tDBG->state() == db::dsBrowse)
        tDBG->edit();
    tDBG->fieldByName(QStringLiteral("SIRKETCS"))
        ->setAsString(TFSDM::ConnectionTextWithoutPassword(text));
    // This post also passes through tDBGBeforePost.
    PostListDataSet();
}
