/*
 * Builds the printer choice dialog in code. It has a label whose mnemonic moves focus to the
 * printer box, a progress bar starting at 0, a default print button that accepts the dialog and a
 * cancel button that rejects it. It also owns a TTranPrn child whose DefaultMessage is turned off.
 */
#include "output/DosCikti.h"

#include "core/SDM.h"
#include "output/Tranprn.h"
#include "platform/sys/Launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFDosCikti::TFDosCikti(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FDosCikti"));
    setWindowTitle(QStringLiteral("Yazici Seçimi"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Lütfen &Yaziciyi Seçiniz :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PCB = new TPrnComboBox(this);
    PCB->setObjectName(QStringLiteral("PCB"));
    // The buddy lets the label's &Y mnemonic put keyboard focus on PCB.
    Label1->setBuddy(PCB);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    btnYazdir = new QPushButton(QStringLiteral("Ya&zdir"), this);
    btnYazdir->setObjectName(QStringLiteral("btnYazdir"));
    btnYazdir->setDefault(true);
    btnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));
    connect(btnYazdir, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYazdir);
    buttons->addWidget(btnVazgec);
    layout->addWidget(Label1);
    layout->addWidget(PCB);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    TranPrn1 = new TTranPrn(this);
    TranPrn1->setObjectName(QStringLiteral("TranPrn1"));
    TranPrn1->DefaultMessage = false;
}

// Opens the form's language file from the module's Lng folder, named by the first eight characters
// of the object name: FDosCikt.Lng for this form. Nothing is opened without the module, and the
// event is passed on either way.
void TFDosCikti::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Translators edit the form's language file from here.
    if (FSDM)
        sys::openFile(FSDM->GetProgramFolder(QStringLiteral("Lng")) + objectName().left(8)
            + QStringLiteral(".Lng"));
    TFormML::mouseDoubleClickEvent(event);
}
