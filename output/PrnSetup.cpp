/*
 * Edits the computer's screen and printer output settings and the session's output kind. FormShow
 * loads each field from the Printer section of the computer configuration, with its defaults, and
 * checks the radio for OutputKind. PrnSetupPostClick writes the fields back, stores the checked
 * kind, clears the configuration cache and closes, then asks the open viewer to refresh. Both font
 * buttons share chooseFont, which edits a font name field and a size box together.
 */
#include "output/PrnSetup.h"

#include "core/SDM.h"
#include "output/Cikti.h"
#include "platform/ui/ModalResult.h"

#include "ui_PrnSetup.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The same key strings are read in FormShow and written in PrnSetupPostClick, so changing one
// loses access to the value stored under the old text.
const QString Section = QStringLiteral("Printer");
const QString KeyEkranFontName = QStringLiteral("Ekran Çıktı Font Adı");
const QString KeyEkranFontSize = QStringLiteral("Ekran Çıktı Font Büyüklüğü");
const QString KeyWinSatS = QStringLiteral("Windows Çıktısında Satır Sayısı");
const QString KeyWinFontName = QStringLiteral("Windows Çıktısındaki Font Adı");
const QString KeyWinFontSize = QStringLiteral("Windows Çıktısındaki Font Büyüklüğü");
const QString KeyDosSatS = QStringLiteral("DOS Çıktı Satır Sayısı");
const QString KeyDosKoyu = QStringLiteral("DOS Çıktı Koyu Yazı Komutu");
const QString KeyDosDar = QStringLiteral("DOS Çıktı Dar Yazı Modu");

// Starts the font dialog (the open viewer's own, else a new one) from the fields and copies the
// chosen font back.
void chooseFont(QWidget *parent, QLineEdit *name, QComboBox *size)
{
    QFont start(name->text());
    bool ok = false;
    // A size box that is empty, not a number, or not positive leaves the font's default point
    // size.
    const int points = size->currentText().trimmed().toInt(&ok);
    if (ok && points > 0)
        start.setPointSize(points);
    QFont font;
    // While the viewer exists, its own font dialog is reused, starting from the fields' font.
    if (FCikti) {
        FCikti->FD->setCurrentFont(start);
        if (FCikti->FD->exec() != QDialog::Accepted)
            return;
        font = FCikti->FD->selectedFont();
    } else {
        font = QFontDialog::getFont(&ok, start, parent);
        if (!ok)
            return;
    }
    // Reached only when the dialog is accepted; cancelling leaves both fields unchanged. The size
    // is set as edit text, so a size missing from the box's list still shows.
    name->setText(font.family());
    size->setEditText(QString::number(font.pointSize()));
}

} // namespace

TFPrnSetup::TFPrnSetup(QWidget *parent)
    : TFSimple(parent)
    , ui(std::make_unique<Ui::TFPrnSetup>())
{
    setObjectName(QStringLiteral("FPrnSetup"));
    setWindowTitle(QStringLiteral("Ekran ve Yazici Ayarlari"));
    Panel2->setTitle(QStringLiteral("Ayarlar"));
    ui->setupUi(Panel3);

    // Ids 0 to 3 follow the radio order and are the only OutputKind values this form can set.
    RGCiktiItems = new QButtonGroup(ui->RGCikti);
    int id = 0;
    for (QRadioButton *kind : { ui->RGCikti0, ui->RGCikti1, ui->RGCikti2, ui->RGCikti3 })
        RGCiktiItems->addButton(kind, id++);

    connect(ui->btnEkranFont, &QPushButton::clicked, this, &TFPrnSetup::btnEkranFontClick);
    connect(ui->btnWinFont, &QPushButton::clicked, this, &TFPrnSetup::btnWinFontClick);
    // Saving replaces the base's plain close.
    disconnect(BtnPost, &QPushButton::clicked, this, &TFSimple::BtnPostClick);
    // Without the disconnect, one click would run both slots, and the base's close would come
    // alongside the save.
    connect(BtnPost, &QPushButton::clicked, this, &TFPrnSetup::PrnSetupPostClick);
}

TFPrnSetup::~TFPrnSetup() = default;

int TFPrnSetup::outputKindIndex() const
{
    return RGCiktiItems->checkedId();
}

void TFPrnSetup::FormShow()
{
    TFSimple::FormShow();
    Panel2->setTitle(QStringLiteral("Ayarlar"));
    if (FSDM) {
        // Each key passes its own default, such as 75 lines for the Windows output and Courier New
        // for both fonts.
        auto read = [](const QString &key, const char *def) {
            return FSDM->ReadComputerConfig(Section, key, QString::fromUtf8(def));
        };
        ui->WinSatS->setEditText(read(KeyWinSatS, "75"));
        ui->WinFontSize->setEditText(read(KeyWinFontSize, "8"));
        ui->WinFontName->setText(read(KeyWinFontName, "Courier New"));
        ui->EkranFontName->setText(read(KeyEkranFontName, "Courier New"));
        ui->EkranFontSize->setEditText(read(KeyEkranFontSize, "9"));
        ui->DosSatS->setEditText(read(KeyDosSatS, "55"));
        ui->DosKoyu->setText(read(KeyDosKoyu, "027014"));
        ui->DosDar->setText(read(KeyDosDar, "027015"));
    }
    // A kind outside the four choices (XML, printer) leaves none checked.
    if (QAbstractButton *b = RGCiktiItems->button(OutputKind))
        b->setChecked(true);
}

void TFPrnSetup::PrnSetupPostClick()
{
    if (FSDM) {
        // An emptied field keeps the stored value; the two printer commands may be cleared.
        auto write = [](const QString &key, const QString &value, bool evenEmpty) {
            // Values are trimmed before writing, so a field of only spaces counts as emptied.
            const QString v = value.trimmed();
            if (evenEmpty || !v.isEmpty())
                FSDM->WriteComputerConfig(Section, key, v);
        };
        write(KeyEkranFontName, ui->EkranFontName->text(), false);
        write(KeyEkranFontSize, ui->EkranFontSize->currentText(), false);
        write(KeyWinSatS, ui->WinSatS->currentText(), false);
        write(KeyWinFontName, ui->WinFontName->text(), false);
        write(KeyWinFontSize, ui->WinFontSize->currentText(), false);
        write(KeyDosSatS, ui->DosSatS->currentText(), false);
        // The two command fields pass evenEmpty, so clearing them stores an empty value.
        write(KeyDosKoyu, ui->DosKoyu->text(), true);
        write(KeyDosDar, ui->DosDar->text(), true);
    }
    // The kind holds for this session only.
    if (outputKindIndex() >= 0)
        OutputKind = outputKindIndex();
    // Cleared after every write and before the viewer refreshes from the settings.
    if (FSDM)
        FSDM->ClearConfigCache();
    // done(mrOk) comes first, so the viewer reloads its settings after this dialog has closed.
    done(mrOk);
    if (FCikti)
        FCikti->RefreshFromSettings();
}

void TFPrnSetup::btnEkranFontClick()
{
    chooseFont(this, ui->EkranFontName, ui->EkranFontSize);
}

void TFPrnSetup::btnWinFontClick()
{
    chooseFont(this, ui->WinFontName, ui->WinFontSize);
}
