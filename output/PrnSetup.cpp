#include "output/PrnSetup.h"

#include "core/SDM.h"
#include "output/Cikti.h"
#include "platform/ui/ModalResult.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("Printer");
const QString KeyEkranFontName = QStringLiteral("Ekran Çıktı Font Adı");
const QString KeyEkranFontSize = QStringLiteral("Ekran Çıktı Font Büyüklüğü");
const QString KeyWinSatS = QStringLiteral("Windows Çıktısında Satır Sayısı");
const QString KeyWinFontName = QStringLiteral("Windows Çıktısındaki Font Adı");
const QString KeyWinFontSize = QStringLiteral("Windows Çıktısındaki Font Büyüklüğü");
const QString KeyDosSatS = QStringLiteral("DOS Çıktı Satır Sayısı");
const QString KeyDosKoyu = QStringLiteral("DOS Çıktı Koyu Yazı Komutu");
const QString KeyDosDar = QStringLiteral("DOS Çıktı Dar Yazı Modu");

QComboBox *sizeBox(QWidget *parent, const char *name, std::initializer_list<int> choices)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    for (int c : choices)
        box->addItem(QString::number(c));
    return box;
}

QLineEdit *textField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton *fontButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(QStringLiteral("Font..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Starts the font dialog (the open viewer's own, else a new one) from the fields and copies the
// chosen font back.
void chooseFont(QWidget *parent, QLineEdit *name, QComboBox *size)
{
    QFont start(name->text());
    bool ok = false;
    const int points = size->currentText().trimmed().toInt(&ok);
    if (ok && points > 0)
        start.setPointSize(points);
    QFont font;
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
    name->setText(font.family());
    size->setEditText(QString::number(font.pointSize()));
}

} // namespace

TFPrnSetup::TFPrnSetup(QWidget *parent)
    : TFSimple(parent)
{
    setObjectName(QStringLiteral("FPrnSetup"));
    setWindowTitle(QStringLiteral("Ekran ve Yazici Ayarlari"));
    Panel2->setTitle(QStringLiteral("Ayarlar"));

    auto *layout = new QVBoxLayout(Panel3);

    GBEkran = new QGroupBox(QStringLiteral("Ekran Ayarlari"), Panel3);
    GBEkran->setObjectName(QStringLiteral("GBEkran"));
    auto *ekran = new QFormLayout(GBEkran);
    EkranFontName = textField(GBEkran, "EkranFontName");
    EkranFontSize = sizeBox(GBEkran, "EkranFontSize", { 7, 8, 9, 10, 11, 12, 14, 16 });
    btnEkranFont = fontButton(GBEkran, "btnEkranFont");
    ekran->addRow(QStringLiteral("Font Adı"), EkranFontName);
    ekran->addRow(QStringLiteral("Font Büyüklüğü"), EkranFontSize);
    ekran->addRow(QString(), btnEkranFont);
    layout->addWidget(GBEkran);

    GBWindows = new QGroupBox(QStringLiteral("Windows Yazici Çiktisi"), Panel3);
    GBWindows->setObjectName(QStringLiteral("GBWindows"));
    auto *win = new QFormLayout(GBWindows);
    WinSatS = sizeBox(GBWindows, "WinSatS", { 45, 50, 55, 60, 65, 70, 75, 80, 85 });
    WinFontName = textField(GBWindows, "WinFontName");
    WinFontSize = sizeBox(GBWindows, "WinFontSize", { 7, 8, 9, 10, 11, 12, 14, 16 });
    btnWinFont = fontButton(GBWindows, "btnWinFont");
    win->addRow(QStringLiteral("Satır Sayısı"), WinSatS);
    win->addRow(QStringLiteral("Font Adı"), WinFontName);
    win->addRow(QStringLiteral("Font Büyüklüğü"), WinFontSize);
    win->addRow(QString(), btnWinFont);
    layout->addWidget(GBWindows);

    GBDos = new QGroupBox(QStringLiteral("Dos Yazici Çiktisi"), Panel3);
    GBDos->setObjectName(QStringLiteral("GBDos"));
    auto *dos = new QFormLayout(GBDos);
    DosSatS = sizeBox(GBDos, "DosSatS", { 45, 47, 50, 52, 55, 57, 60 });
    DosDar = textField(GBDos, "DosDar");
    DosKoyu = textField(GBDos, "DosKoyu");
    dos->addRow(QStringLiteral("Satır Sayısı"), DosSatS);
    dos->addRow(QStringLiteral("Dar Yazi"), DosDar);
    dos->addRow(QStringLiteral("Koyu Yazi"), DosKoyu);
    layout->addWidget(GBDos);

    RGCikti = new QGroupBox(QStringLiteral("Standart Çikti Türü"), Panel3);
    RGCikti->setObjectName(QStringLiteral("RGCikti"));
    RGCiktiItems = new QButtonGroup(RGCikti);
    auto *kinds = new QVBoxLayout(RGCikti);
    const QString captions[] = { QStringLiteral("Ekran I"), QStringLiteral("Ekran II"),
        QStringLiteral("Excel"), QStringLiteral("Dosya") };
    int id = 0;
    for (const QString &caption : captions) {
        auto *radio = new QRadioButton(caption, RGCikti);
        radio->setObjectName(QStringLiteral("RGCikti%1").arg(id));
        RGCiktiItems->addButton(radio, id++);
        kinds->addWidget(radio);
    }
    layout->addWidget(RGCikti);

    connect(btnEkranFont, &QPushButton::clicked, this, &TFPrnSetup::btnEkranFontClick);
    connect(btnWinFont, &QPushButton::clicked, this, &TFPrnSetup::btnWinFontClick);
    // Saving replaces the base's plain close.
    disconnect(BtnPost, &QPushButton::clicked, this, &TFSimple::BtnPostClick);
    connect(BtnPost, &QPushButton::clicked, this, &TFPrnSetup::PrnSetupPostClick);
}

int TFPrnSetup::outputKindIndex() const
{
    return RGCiktiItems->checkedId();
}

void TFPrnSetup::FormShow()
{
    TFSimple::FormShow();
    Panel2->setTitle(QStringLiteral("Ayarlar"));
    if (FSDM) {
        auto read = [](const QString &key, const char *def) {
            return FSDM->ReadComputerConfig(Section, key, QString::fromUtf8(def));
        };
        WinSatS->setEditText(read(KeyWinSatS, "75"));
        WinFontSize->setEditText(read(KeyWinFontSize, "8"));
        WinFontName->setText(read(KeyWinFontName, "Courier New"));
        EkranFontName->setText(read(KeyEkranFontName, "Courier New"));
        EkranFontSize->setEditText(read(KeyEkranFontSize, "9"));
        DosSatS->setEditText(read(KeyDosSatS, "55"));
        DosKoyu->setText(read(KeyDosKoyu, "027014"));
        DosDar->setText(read(KeyDosDar, "027015"));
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
            const QString v = value.trimmed();
            if (evenEmpty || !v.isEmpty())
                FSDM->WriteComputerConfig(Section, key, v);
        };
        write(KeyEkranFontName, EkranFontName->text(), false);
        write(KeyEkranFontSize, EkranFontSize->currentText(), false);
        write(KeyWinSatS, WinSatS->currentText(), false);
        write(KeyWinFontName, WinFontName->text(), false);
        write(KeyWinFontSize, WinFontSize->currentText(), false);
        write(KeyDosSatS, DosSatS->currentText(), false);
        write(KeyDosKoyu, DosKoyu->text(), true);
        write(KeyDosDar, DosDar->text(), true);
    }
    // The kind holds for this session only.
    if (outputKindIndex() >= 0)
        OutputKind = outputKindIndex();
    if (FSDM)
        FSDM->ClearConfigCache();
    done(mrOk);
    if (FCikti)
        FCikti->RefreshFromSettings();
}

void TFPrnSetup::btnEkranFontClick()
{
    chooseFont(this, EkranFontName, EkranFontSize);
}

void TFPrnSetup::btnWinFontClick()
{
    chooseFont(this, WinFontName, WinFontSize);
}
