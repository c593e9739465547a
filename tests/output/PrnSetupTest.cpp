/*
 * Tests the printer setup dialog against the computer configuration section "Printer". The three
 * tests cover what it shows on opening, what BtnPost saves and what BtnVazgec leaves alone. The
 * fixture records OutputKind when it is constructed and puts it back in TearDown, so a test body
 * may set it freely. Every test calls FormShow before it reads or edits any widget, and it finds
 * widgets by object name.
 */
#include "output/PrnSetupUi.h"

#include "core/SDM.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/HotelFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Section name used for every read and write in these tests.
const QString Printer = QStringLiteral("Printer");

class PrnSetup : public HotelFixture
{
protected:
    void TearDown() override
    {
        // Restored before the base TearDown runs, so the global value is back before the hotel
        // fixture is taken down.
        OutputKind = savedKind;
        HotelFixture::TearDown();
    }
    QString read(const QString &key)
    {
        return sdm().ReadComputerConfig(Printer, key, u"<none>"_qs);
    }

    // Captured at fixture construction, before any test body assigns OutputKind.
    int savedKind = OutputKind;
};

TEST_F(PrnSetup, ShowsDefaultsAndTheCurrentOutputKind)
{
    // Kind 2 must come back as the checked id of RGCiktiItems at the end.
    OutputKind = 2;
    TFPrnSetup form;
    form.FormShow();
    // Pairs each widget's object name with the text it should show when nothing has been stored.
    struct Case
    {
        const char *name;
        QString value;
    } cases[] = {
        { "WinSatS", u"75"_qs },
        { "WinFontSize", u"8"_qs },
        { "WinFontName", u"Courier New"_qs },
        { "EkranFontName", u"Courier New"_qs },
        { "EkranFontSize", u"9"_qs },
        { "DosSatS", u"55"_qs },
        { "DosKoyu", u"027014"_qs },
        { "DosDar", u"027015"_qs },
    };
    for (const Case &c : cases) {
        QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        // Each listed widget is taken to be either a QComboBox, read through currentText, or a
        // QLineEdit, read through text.
        const QString shown = qobject_cast<QComboBox *>(w)
            ? qobject_cast<QComboBox *>(w)->currentText()
            : qobject_cast<QLineEdit *>(w)->text();
        EXPECT_EQ(shown, c.value) << c.name;
    }
    EXPECT_EQ(form.RGCiktiItems->checkedId(), 2);
}

TEST_F(PrnSetup, SaveWritesFieldsKeepsEmptiedOnesAndSetsOutputKind)
{
    // Pre-stores a font name so the test can check that clearing the field keeps this value.
    sdm().WriteComputerConfig(Printer, u"Windows Çıktısındaki Font Adı"_qs, u"Eski Font"_qs);
    OutputKind = 0;
    TFPrnSetup form;
    form.FormShow();
    form.findChild<QComboBox *>(u"WinSatS"_qs)->setEditText(u"60"_qs);
    form.findChild<QComboBox *>(u"EkranFontSize"_qs)->setEditText(u"12"_qs);
    form.findChild<QLineEdit *>(u"EkranFontName"_qs)->setText(u"Liberation Mono"_qs);
    form.findChild<QLineEdit *>(u"WinFontName"_qs)->clear();
    form.findChild<QLineEdit *>(u"DosKoyu"_qs)->clear();
    form.findChild<QComboBox *>(u"DosSatS"_qs)->setEditText(u"47"_qs);
    form.findChild<QAbstractButton *>(u"RGCikti3"_qs)->setChecked(true);
    form.findChild<QPushButton *>(u"BtnPost"_qs)->click();

    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(OutputKind, 3);
    EXPECT_EQ(read(u"Windows Çıktısında Satır Sayısı"_qs), u"60"_qs);
    EXPECT_EQ(read(u"Ekran Çıktı Font Büyüklüğü"_qs), u"12"_qs);
    EXPECT_EQ(read(u"Ekran Çıktı Font Adı"_qs), u"Liberation Mono"_qs);
    EXPECT_EQ(read(u"DOS Çıktı Satır Sayısı"_qs), u"47"_qs);
    // DosDar is never edited, so its default 027015 is what gets saved.
    EXPECT_EQ(read(u"DOS Çıktı Dar Yazı Modu"_qs), u"027015"_qs);
    // An emptied font name keeps what was stored; the bold command is stored empty.
    EXPECT_EQ(read(u"Windows Çıktısındaki Font Adı"_qs), u"Eski Font"_qs);
    EXPECT_EQ(read(u"DOS Çıktı Koyu Yazı Komutu"_qs), QString());

    // A second dialog shows what was saved.
    TFPrnSetup again;
    // A fresh dialog reads back what the first one saved, including the empty DosKoyu and kind 3.
    again.FormShow();
    EXPECT_EQ(again.ui->WinSatS->currentText(), u"60"_qs);
    EXPECT_EQ(again.ui->DosKoyu->text(), QString());
    EXPECT_EQ(again.RGCiktiItems->checkedId(), 3);
}

TEST_F(PrnSetup, CancelWritesNothing)
{
    // Stored value that cancelling must leave as it is, even though the field is edited to 80.
    sdm().WriteComputerConfig(Printer, u"Windows Çıktısında Satır Sayısı"_qs, u"65"_qs);
    OutputKind = 1;
    TFPrnSetup form;
    form.FormShow();
    form.ui->WinSatS->setEditText(u"80"_qs);
    form.findChild<QAbstractButton *>(u"RGCikti2"_qs)->setChecked(true);
    // OutputKind stays 1 although RGCikti2 was checked before cancelling.
    form.findChild<QPushButton *>(u"BtnVazgec"_qs)->click();
    EXPECT_EQ(OutputKind, 1);
    EXPECT_EQ(read(u"Windows Çıktısında Satır Sayısı"_qs), u"65"_qs);
}

} // namespace
