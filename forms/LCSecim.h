#pragma once
// TFLCSecim, the check-list picker: the opener fills CLB, the user ticks items and closes with
// "Seçili Olanları &Aktar" (OK) or "&Kapat" (Cancel).

#include "forms/FormMLU.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

class TFLCSecim : public TFormML
{
    Q_OBJECT
public:
    explicit TFLCSecim(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // "Listeden Seçip Aktar Tuşuna Basınız"
    QListWidget *CLB = nullptr;
    QPushButton *SB1 = nullptr; // "Seçili Olanları &Aktar"
    QPushButton *BtnPost = nullptr; // "&Kapat"
    QCheckBox *CBTumu = nullptr; // "&Tümünü Seç"

    // Adds a checkable item; `data` is kept under Qt::UserRole.
    void addItem(const QString &text, bool checked, const QVariant &data = {});
    QStringList checkedTexts() const;

public slots:
    void SB1Click();
    void BtnPostClick();
    void CBTumuClick();
};

// The check-list choice of the standard forms (FormLinks' FieldChoiceOpener).
bool ChooseFromCheckList(
    QWidget *opener, const QString &title, const QStringList &items, QStringList &ticked);
