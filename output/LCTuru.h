#pragma once
// The output kind of a text-template list, chosen before it prints: two screens, Excel, a file,
// the template's design or the designed report. The choice is OutputKind and outlives the dialog.

#include "forms/FormMLU.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TFLCTuru : public TFormML
{
    Q_OBJECT

public:
    explicit TFLCTuru(QWidget *parent = nullptr);

    QGroupBox *RGCiktiTuru = nullptr;
    QButtonGroup *RGCiktiTuruItems = nullptr; // the six items, ids 0 to 5
    QPushButton *Raporla = nullptr;
    QPushButton *Vazgec = nullptr;

    // The checked item, -1 when none is.
    int ItemIndex() const;
    // An index outside the items checks the last one, as the print settings also know kinds
    // (the text printer, 9) that this dialog does not offer.
    void setItemIndex(int index);

public slots:
    void FormShow() override;
    void RaporlaClick();
    void VazgecClick();

protected:
    // Escape and the window's close button cancel as "&Kapat" does.
    void reject() override;
};

extern TFLCTuru *FLCTuru;
