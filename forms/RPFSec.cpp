/*
 * Dialog that lists form templates for choosing one to prepare. Callers fill the list through
 * addTemplate, each item carrying its file path under Qt::UserRole, and the selected row's path is
 * shown in LDosya. The dialog ends with PrepareResult or CancelResult instead of the base's OK and
 * Cancel. The "+" button asks for the system password, then opens the selected template's file in
 * the editor, first creating a missing .Rpf file empty.
 */
#include "forms/RPFSec.h"

#include "core/SDM.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TFRPFSec::TFRPFSec(QWidget *parent)
    : TFSimple(parent)
{
    setObjectName(QStringLiteral("FRPFSec"));
    setWindowTitle(QStringLiteral("Formu Seçiniz"));
    BtnPost->setText(QStringLiteral("Seçili Olanı &Hazırla"));
    LB = new QListWidget(Panel3);
    LB->setObjectName(QStringLiteral("LB"));
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    LDosya = new QLabel(Panel3);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    LDosya->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("Yeni Rapor Ekle"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Image1);
    fileRow->addWidget(LDosya, 1);
    fileRow->addWidget(SpeedButton1);
    // Reuses a vertical layout the base may already have put on Panel3, and creates one only when
    // there is none.
    auto *layout = qobject_cast<QVBoxLayout *>(Panel3->layout());
    if (!layout)
        layout = new QVBoxLayout(Panel3);
    layout->addWidget(LB, 1);
    layout->addLayout(fileRow);

    // The base's handlers answer OK and Cancel; this dialog's opener reads 11 and 10.
    disconnect(BtnPost, &QPushButton::clicked, nullptr, nullptr);
    disconnect(BtnVazgec, &QPushButton::clicked, nullptr, nullptr);
    connect(BtnPost, &QPushButton::clicked, this, &TFRPFSec::BtnPostClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &TFRPFSec::BtnVazgecClick);
    connect(SpeedButton1, &QToolButton::clicked, this,
        [this] { ui::guarded([this] { SpeedButton1Click(); }); });
    // currentRowChanged also fires for keyboard moves and programmatic selection, so LDosya
    // follows every change of row.
    connect(LB, &QListWidget::currentRowChanged, this, &TFRPFSec::LBClick);
    resize(420, 360);
}

void TFRPFSec::addTemplate(const QString &caption, const QString &file)
{
    auto *item = new QListWidgetItem(caption, LB);
    item->setData(Qt::UserRole, file);
    // The first item added is selected at once, which fills LDosya through currentRowChanged.
    if (LB->count() == 1)
        LB->setCurrentRow(0);
}

void TFRPFSec::FormShow()
{
    TFSimple::FormShow();
    // Focus is set after the base's FormShow, so the list takes the keyboard when the dialog
    // appears.
    LB->setFocus();
}

void TFRPFSec::LBClick()
{
    QListWidgetItem *item = LB->currentItem();
    // The path is shown with the platform's separators; with no current item the label is cleared.
    LDosya->setText(
        item ? QDir::toNativeSeparators(item->data(Qt::UserRole).toString()) : QString());
}

void TFRPFSec::BtnPostClick()
{
    done(PrepareResult);
}

void TFRPFSec::BtnVazgecClick()
{
    done(CancelResult);
}

void TFRPFSec::SpeedButton1Click()
{
    const QListWidgetItem *item = LB->currentItem();
    const QString file = item ? item->data(Qt::UserRole).toString() : QString();
    if (!item)
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Listeden Bir Form Seçiniz"));
    if (file.isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Seçili formun dosyası bilinmiyor."));
    // A refused password ends the click without an error message.
    if (!FSDM->AskSystemPassword())
        return;
    // A text template is written by hand: a new one starts as an empty file, which the editor
    // then opens. A report design is made by the report designer, never as an empty file.
    if (!QFileInfo::exists(file)) {
        // Only a missing file ending in ".Rpf", in any case, is created; any other missing file is
        // reported instead.
        if (!file.endsWith(QLatin1String(".Rpf"), Qt::CaseInsensitive))
            FSDM->ShowErrorAndAbort(
                QStringLiteral("Rapor dizaynı bulunamadı: ") + QDir::toNativeSeparators(file));
        // The folder chain is created first, so opening the new file does not fail for a missing
        // directory.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile created(file);
        if (!created.open(QIODevice::WriteOnly))
            FSDM->ShowErrorAndAbort(QStringLiteral("Dosya oluşturulamadı: ")
                + QDir::toNativeSeparators(file) + QStringLiteral(" (") + created.errorString()
                + QLatin1Char(')'));
    }
    // The editor gets the file as its argument; no command line is built from the name.
    if (!FSDM->OpenInNotepad(file))
        FSDM->ShowMsg(QStringLiteral("Dosya açılamadı: ") + QDir::toNativeSeparators(file));
}
