/*
 * Builds the output-kind dialog in code: a group box of six exclusive radio buttons with ids 0 to
 * 5, then a Raporla and a Kapat button. FormShow checks the button for the current OutputKind.
 * Raporla copies the checked id into OutputKind and closes with mrOk. Kapat, Escape and the
 * window's close button end with mrCancel and leave OutputKind as it was.
 */
#include "output/LCTuru.h"

#include "core/SDM.h"
#include "platform/ui/ModalResult.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Starts null; RegisterOutputOpeners passes it to ShowFormWithRights as the form to show.
TFLCTuru *FLCTuru = nullptr;

TFLCTuru::TFLCTuru(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCTuru"));
    setWindowTitle(QStringLiteral("Çıktı Türünü Seçiniz"));
    auto *layout = new QVBoxLayout(this);

    RGCiktiTuru = new QGroupBox(QStringLiteral("Çıktı Şekli"), this);
    RGCiktiTuru->setObjectName(QStringLiteral("RGCiktiTuru"));
    RGCiktiTuruItems = new QButtonGroup(RGCiktiTuru);
    RGCiktiTuruItems->setExclusive(true);
    auto *items = new QVBoxLayout(RGCiktiTuru);
    const QString captions[] = { QStringLiteral("&1-Ekran I"), QStringLiteral("&2-Ekran II"),
        QStringLiteral("&3-Excel Çıktısı"), QStringLiteral("&4-Dosyaya Ekle"),
        QStringLiteral("&5-Tasarımı Göster"), QStringLiteral("&6-Fast Report 3") };
    int id = 0;
    for (const QString &caption : captions) {
        auto *radio = new QRadioButton(caption, RGCiktiTuru);
        radio->setObjectName(QStringLiteral("RGCiktiTuru%1").arg(id));
        // The id given here is what ItemIndex returns and what OutputKind stores, so the captions'
        // order is the kinds' order: the third caption, Excel, is id 2.
        RGCiktiTuruItems->addButton(radio, id++);
        items->addWidget(radio);
    }
    layout->addWidget(RGCiktiTuru);

    auto *buttons = new QHBoxLayout;
    Raporla = new QPushButton(QStringLiteral("&Raporla"), this);
    Raporla->setObjectName(QStringLiteral("Raporla"));
    Raporla->setDefault(true);
    Vazgec = new QPushButton(QStringLiteral("&Kapat"), this);
    Vazgec->setObjectName(QStringLiteral("Vazgec"));
    Vazgec->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Raporla);
    buttons->addWidget(Vazgec);
    layout->addLayout(buttons);

    connect(Raporla, &QPushButton::clicked, this, &TFLCTuru::RaporlaClick);
    connect(Vazgec, &QPushButton::clicked, this, &TFLCTuru::VazgecClick);
    // Fixed to the laid-out size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

int TFLCTuru::ItemIndex() const
{
    return RGCiktiTuruItems->checkedId();
}

void TFLCTuru::setItemIndex(int index)
{
    // With six buttons, last is 5, so an OutputKind of 9 or -1 checks the Fast Report 3 item.
    const int last = RGCiktiTuruItems->buttons().size() - 1;
    if (index < 0 || index > last)
        index = last;
    RGCiktiTuruItems->button(index)->setChecked(true);
}

void TFLCTuru::FormShow()
{
    // The dialog's own: its captions are not translated through the form base.
    setItemIndex(OutputKind);
    if (QAbstractButton *checked = RGCiktiTuruItems->checkedButton())
        checked->setFocus();
}

void TFLCTuru::RaporlaClick()
{
    // With no item checked, OutputKind keeps its value, but the dialog still closes with mrOk.
    if (ItemIndex() >= 0)
        OutputKind = ItemIndex();
    done(mrOk);
}

void TFLCTuru::VazgecClick()
{
    done(mrCancel);
}

void TFLCTuru::reject()
{
    // Every way out except Raporla goes through VazgecClick and ends with mrCancel.
    VazgecClick();
}
