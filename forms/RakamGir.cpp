/*
 * A dialog for entering a number on an on-screen pad, with the keyboard as a second input. Buttons
 * and keys append characters to the text of edtTutar. value() turns that text into a double using
 * the station's separators. AskNumberOnPad runs the dialog modally and returns the number, or 0
 * when it is cancelled.
 */
#include "forms/RakamGir.h"

#include "platform/sys/FormatSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TFRakamGir::TFRakamGir(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FRakamGir"));
    setWindowTitle(QStringLiteral("Sayı Girişi"));
    edtTutar = new QLabel(this);
    edtTutar->setObjectName(QStringLiteral("edtTutar"));
    edtTutar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTutar->setFrameShape(QFrame::Panel);
    edtTutar->setFrameShadow(QFrame::Sunken);
    edtTutar->setMinimumHeight(36);
    QFont big = edtTutar->font();
    big.setPointSize(big.pointSize() + 6);
    edtTutar->setFont(big);
    auto *pad = new QGridLayout;
    // The captions line up with the button indexes: i / 3 and i % 3 place "1".."9" in rows 0–2,
    // "0" (index 9) at row 3 column 0 and "," (index 10) at row 3 column 1, leaving column 2 free
    // for CE.
    const char *const captions[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "," };
    for (int i = 0; i < 11; ++i) {
        auto *button = new QPushButton(QLatin1String(captions[i]), this);
        button->setObjectName(QStringLiteral("cxButton%1").arg(i + 1));
        button->setMinimumSize(56, 44);
        // If a pad button were auto-default, focusing it would make it the Enter target, and Enter
        // would type its digit instead of pressing BtnDevam.
        button->setAutoDefault(false);
        // All eleven buttons share one slot, which reads the caption of whichever button sent the
        // click.
        connect(button, &QPushButton::clicked, this, &TFRakamGir::cxButton1Click);
        pad->addWidget(button, i / 3, i % 3);
        cxButtons << button;
    }
    cxButton12 = new QPushButton(QStringLiteral("CE"), this);
    cxButton12->setObjectName(QStringLiteral("cxButton12"));
    cxButton12->setAutoDefault(false);
    pad->addWidget(cxButton12, 3, 2);
    connect(cxButton12, &QPushButton::clicked, this, &TFRakamGir::cxButton12Click);
    BtnCik = new QPushButton(QStringLiteral("Çık"), this);
    BtnCik->setObjectName(QStringLiteral("BtnCik"));
    BtnCik->setAutoDefault(false);
    BtnDevam = new QPushButton(QStringLiteral("Devam"), this);
    BtnDevam->setObjectName(QStringLiteral("BtnDevam"));
    BtnDevam->setDefault(true);
    pad->addWidget(BtnCik, 4, 0);
    pad->addWidget(BtnDevam, 4, 1, 1, 2);
    connect(BtnCik, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnDevam, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtTutar);
    layout->addLayout(pad);
    FormCreate();
}

void TFRakamGir::FormShow()
{
    TFormML::FormShow();
    // Each showing starts from an empty number, even when the same dialog object is shown again.
    edtTutar->clear();
}

void TFRakamGir::cxButton1Click()
{
    // When the slot is called directly rather than from a button, sender() is not a QPushButton
    // and nothing is appended.
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        edtTutar->setText(edtTutar->text() + button->text());
}

void TFRakamGir::cxButton12Click()
{
    edtTutar->clear();
}

void TFRakamGir::keyPressEvent(QKeyEvent *event)
{
    // The keyboard's digits work as the pad's; the decimal key types the pad's comma.
    const QString text = event->text();
    // Both "," and "." type the pad's comma, so the numeric keypad's decimal key works whatever
    // the keyboard layout sends.
    if (text.size() == 1
        && (text.at(0).isDigit() || text == QLatin1String(",") || text == QLatin1String("."))) {
        edtTutar->setText(edtTutar->text() + (text.at(0).isDigit() ? text : QStringLiteral(",")));
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // qMin keeps the chop at 0 characters when the number is already empty.
        edtTutar->setText(edtTutar->text().chopped(qMin<qsizetype>(1, edtTutar->text().size())));
        return;
    }
    TFormML::keyPressEvent(event);
}

// With decimal "," and thousands ".", the input "1.234,5" loses the "." to give "1234,5", then
// becomes "1234.5", which is 1234.5. With decimal "." and thousands ",", the input "12,5" first
// becomes "12.5", which is 12.5. Empty or unparsable text gives 0.
double TFRakamGir::ParseNumber(const QString &typed)
{
    // The pad's comma is the decimal separator of the station's number format.
    const auto &format = sys::FormatSettings::current();
    QString text = typed.trimmed();
    text.replace(u',', format.decimalSeparator);
    if (format.thousandSeparator != format.decimalSeparator)
        text.remove(format.thousandSeparator);
    text.replace(format.decimalSeparator, u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 0;
}

double TFRakamGir::value() const
{
    return ParseNumber(edtTutar->text());
}

double AskNumberOnPad(const QString &message)
{
    TFRakamGir dialog(QApplication::activeWindow());
    if (!message.isEmpty())
        dialog.setWindowTitle(message);
    // A cancelled dialog and a typed 0 both return 0.
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.value();
}
