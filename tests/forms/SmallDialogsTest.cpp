// The small dialogs: the number pad behind the module's number entry, the check list behind the
// code picker and the standard form's choices, the template chooser's results, the lira
// converter on its scratch row, and the field chooser's lists and SELECT.

#include "forms/AlanSecUi.h"
#include "forms/KolonD.h"
#include "forms/LCSecim.h"
#include "forms/RPFSec.h"
#include "forms/RakamGir.h"
#include "forms/StdAdo.h"
#include "forms/YTLCevir.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/sys/FormatSettings.h"
#include "tests/forms/EditorsFixture.h"
#include "tests/forms/FormsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Each test runs under Turkish number formats: SetUp saves the station's format settings and then
// switches, and TearDown puts the saved copy back before the base fixture tears down.
class SmallDialogs : public EditorsFixture
{
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // The copy must be taken before setTurkish, or TearDown would restore the Turkish settings
        // instead of the station's.
        m_format = sys::FormatSettings::current();
        sys::FormatSettings::setTurkish();
    }
    void TearDown() override
    {
        // current() is assigned through, so the saved settings replace any a test changed.
        sys::FormatSettings::current() = m_format;
        EditorsFixture::TearDown();
    }
    // Item texts in row order, for comparing a list with a QStringList.
    static QStringList texts(QListWidget *list)
    {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->item(i)->text();
        return t;
    }

    // Keys as the user types them, so the edit's own signals run.
    static void type(QWidget *target, const QString &text)
    {
        // Only a KeyPress is sent for each character, with key code 0 and the character as its
        // text, so the receiver takes it as typed input; no release follows.
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
    }
    static void pressEnter(QWidget *target)
    {
        // Return with the text "\r", as a keyboard sends it; again a press only.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
    }

private:
    // The format settings in force before SetUp.
    sys::FormatSettings m_format;
};

} // namespace

TEST_F(SmallDialogs, NumberPadAppendsClearsAndReadsTheLocalSeparator)
{
    // Each case lists the pad captions pressed, whether the pad is left with BtnDevam (true) or
    // BtnCik (false), and the number expected back. Under Turkish formats "12,5" reads 12.5, CE in
    // "9C7" clears the 9 and leaves 7, ",,1" is expected to read 0, and "45" left with BtnCik
    // gives 0.
    const struct
    {
        const char *keys; // pad captions pressed in order; C is "CE"
        bool ok;
        double value;
    } cases[]
        = { { "12,5", true, 12.5 }, { "9C7", true, 7 }, { ",,1", true, 0 }, { "45", false, 0 } };
    for (const auto &c : cases) {
        // The handler drives the pad while it is shown modally: it presses the case's captions and
        // then closes the pad.
        onModalAs<TFRakamGir>([c](TFRakamGir *pad) {
            ASSERT_NE(pad, nullptr);
            for (const char *k = c.keys; *k; ++k) {
                if (*k == 'C') {
                    pad->cxButton12->click();
                    continue;
                }
                // Every pad button whose caption equals the character is clicked; a character with
                // no button presses nothing.
                for (QPushButton *b : pad->cxButtons)
                    if (b->text() == QChar::fromLatin1(*k))
                        b->click();
            }
            (c.ok ? pad->BtnDevam : pad->BtnCik)->click();
        });
        // The number the pad accepted, read back under the name "Tutar"; the case's keys are
        // printed when it differs.
        EXPECT_DOUBLE_EQ(sdm().GirilenRakamiGetir("Tutar"), c.value) << c.keys;
    }
}

TEST_F(SmallDialogs, CheckListTicksAllAndAnswersOnlyOnTransfer)
{
    // ticked is both the pre-ticked input and the answer, so "ADI" starts checked.
    QStringList ticked { "ADI" };
    onModalAs<TFLCSecim>([](TFLCSecim *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->checkedTexts(), QStringList { "ADI" });
        // CBTumu toggles: the first click ticks all three items, the second clears them all.
        dialog->CBTumu->click();
        EXPECT_EQ(dialog->checkedTexts(), QStringList({ "KODU", "ADI", "SEHIR" }));
        dialog->CBTumu->click();
        EXPECT_TRUE(dialog->checkedTexts().isEmpty());
        dialog->CLB->item(2)->setCheckState(Qt::Checked);
        // SB1 transfers: ChooseFromCheckList returns true and ticked becomes only the item checked
        // at index 2, "SEHIR".
        dialog->SB1->click();
    });
    EXPECT_TRUE(ChooseFromCheckList(nullptr, "Zorunlu", { "KODU", "ADI", "SEHIR" }, ticked));
    EXPECT_EQ(ticked, QStringList { "SEHIR" });
    onModalAs<TFLCSecim>([](TFLCSecim *dialog) {
        dialog->CBTumu->click();
        // BtnPost closes without transferring, so the call returns false and ticked keeps "SEHIR"
        // although every item was ticked.
        dialog->BtnPost->click();
    });
    EXPECT_FALSE(ChooseFromCheckList(nullptr, "Zorunlu", { "KODU", "ADI" }, ticked));
    EXPECT_EQ(ticked, QStringList { "SEHIR" });
}

TEST_F(SmallDialogs, TemplateChooserAnswersElevenOrTenAndEditsOnlyAfterThePassword)
{
    TFRPFSec chooser;
    chooser.Modal = true; // its opener frees it
    chooser.addTemplate("Fatura", path("TSR/FATURA.TSR"));
    chooser.addTemplate("İrsaliye", path("TSR/IRSALIYE.TSR"));
    // The click is queued before exec, so it runs inside the dialog's own event loop and ends that
    // exec with the button's result.
    QTimer::singleShot(0, &chooser, [&] { chooser.BtnPost->click(); });
    EXPECT_EQ(chooser.exec(), TFRPFSec::PrepareResult);
    QTimer::singleShot(0, &chooser, [&] { chooser.BtnVazgec->click(); });
    EXPECT_EQ(chooser.exec(), TFRPFSec::CancelResult);
    // After both runs the label still names the file of the first template added.
    EXPECT_TRUE(chooser.LDosya->text().endsWith("FATURA.TSR"));

    // The older standard form chooses its record template here: the row chosen, or nothing.
    int index = -1;
    onModalAs<TFRPFSec>([](TFRPFSec *dialog) {
        ASSERT_NE(dialog, nullptr);
        // Row 1 chosen with BtnPost gives true and index 1; BtnVazgec gives false, even with an
        // empty path list.
        dialog->LB->setCurrentRow(1);
        dialog->BtnPost->click();
    });
    EXPECT_TRUE(TFStdAdo::templateChooser()(
        nullptr, { "Fatura", "İrsaliye" }, { path("Tsr/FATURA.Rpf"), QString() }, index));
    EXPECT_EQ(index, 1);
    onModalAs<TFRPFSec>([](TFRPFSec *dialog) { dialog->BtnVazgec->click(); });
    EXPECT_FALSE(TFStdAdo::templateChooser()(nullptr, { "Fatura" }, {}, index));

    // A refused password opens nothing.
    run("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
        "('','Sistem','Sistem Şifresi','s3cret')");
    // The prompt answers with a wrong word: one prompt is counted and the only message shown is
    // the refusal.
    promptTyped = "yanlış";
    chooser.SpeedButton1->click();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(recorder().texts(), QStringList { "Bu İşlemi Yapmak İçin Yetkiniz Yok !" });
}

TEST_F(SmallDialogs, OldLiraRoundsHalvesAwayFromZero)
{
    // Old lira are divided by one million and rounded to two places, halves away from zero:
    // 1235000 gives 1.235, which rounds to 1.24, and -1235000 gives -1.24; 4999 gives 0.004999,
    // which rounds to 0.
    const struct
    {
        double tl;
        double ytl;
    } cases[] = { { 1234567, 1.23 }, { 1235000, 1.24 }, { 1239999, 1.24 }, { 4999, 0 },
        { -1235000, -1.24 }, { -1234567, -1.23 }, { 0, 0 } };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TFYTLCevir::TlToYtl(c.tl), c.ytl) << c.tl;
    // The reverse multiplies by one million: 2.5 gives 2500000.
    EXPECT_DOUBLE_EQ(TFYTLCevir::YtlToTl(2.5), 2500000);
    // FormatAmount uses the Turkish separators set in SetUp: '.' between thousands and ',' before
    // decimals.
    EXPECT_EQ(TFYTLCevir::FormatAmount(1234567), "1.234.567");
    EXPECT_EQ(TFYTLCevir::FormatAmount(1.2), "1,2");
}

TEST_F(SmallDialogs, ConverterWorksOnAScratchRowThatGoesWithTheWindow)
{
    // Two DOVIZISL rows: XXX, the converter's scratch code, and a real USD rate that must survive.
    run("INSERT INTO DOVIZISL (DOVIZISLID,TARIH,KODU,KUR1) VALUES (90,'2001-01-01','XXX',5),"
        "(91,'2001-01-01','USD',1.5)");
    auto form = std::make_unique<TFYTLCevir>();
    form->show();
    // Lets the form's showing work run before the table is checked.
    QApplication::processEvents();
    // The old scratch row went; the new one is written at the first conversion.
    EXPECT_EQ(rows("SELECT KODU FROM DOVIZISL"), QStringList { "USD" });
    type(form->ETL, "1235000");
    // Enter in ETL converts 1235000 old lira, which shows as 1,24 new lira.
    pressEnter(form->ETL);
    EXPECT_EQ(form->EYTL->text(), "1,24");
    // This first conversion writes the scratch row, dated 1999-01-01 with KUR2 1.24.
    EXPECT_EQ(rows("SELECT KODU,TARIH,KUR2 FROM DOVIZISL WHERE KODU='XXX'"),
        QStringList { "XXX|1999-01-01 00:00:00|1.24" });
    // EYTL is emptied first so that the typed "2,5" is its whole text.
    form->EYTL->clear();
    type(form->EYTL, "2,5");
    // Btncevir converts the other way: 2,5 new lira shows as 2.500.000 old lira.
    form->Btncevir->click();
    EXPECT_EQ(form->ETL->text(), "2.500.000");
    // BitBtn1 closes the window, and the scratch row goes with it, leaving only USD.
    form->BitBtn1->click();
    EXPECT_EQ(rows("SELECT KODU FROM DOVIZISL"), QStringList { "USD" });
}

// The converter reads back what it shows, whichever separators the station's number format has.
TEST_F(SmallDialogs, ConverterReadsItsOwnShownAmountsInEveryNumberFormat)
{
    // format refers to the live settings, so the assignments below change what FormatAmount and
    // ParseAmount see; saved is put back after the loop.
    auto &format = sys::FormatSettings::current();
    const auto saved = format;
    // Three station formats: dot thousands with comma decimals, comma thousands with dot decimals,
    // and space thousands with comma decimals.
    const struct
    {
        char thousands;
        char decimal;
        const char *shown; // 2.500.000 old lira
    } formats[]
        = { { '.', ',', "2.500.000" }, { ',', '.', "2,500,000" }, { ' ', ',', "2 500 000" } };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.shown);
        format.thousandSeparator = QLatin1Char(f.thousands);
        format.decimalSeparator = QLatin1Char(f.decimal);
        // ParseAmount must read back exactly what FormatAmount wrote, zero and negatives included.
        for (double value : { 0.0, 1.24, 1234567.5, -2500000.0 })
            EXPECT_DOUBLE_EQ(TFYTLCevir::ParseAmount(TFYTLCevir::FormatAmount(value)), value);
        auto form = std::make_unique<TFYTLCevir>();
        form->show();
        QApplication::processEvents();
        // The typed new lira uses the format's own decimal separator: "2,5" or "2.5".
        type(form->EYTL, QStringLiteral("2") + QLatin1Char(f.decimal) + u'5');
        form->Btncevir->click();
        EXPECT_EQ(form->ETL->text(), QLatin1String(f.shown));
        // Converting the shown old lira again gives the same new lira, not 0.
        form->ETL->setFocus();
        pressEnter(form->ETL);
        EXPECT_EQ(form->EYTL->text(), QStringLiteral("2") + QLatin1Char(f.decimal) + u'5');
        // The form is closed before the next format; the unique_ptr frees it at the end of the
        // pass.
        form->BitBtn1->click();
    }
    format = saved;
}

TEST_F(SmallDialogs, FieldChooserMovesItemsAndWritesTheFirstLine)
{
    TFAlanSec chooser;
    chooser.setProperty("Modal", true); // shown by its opener, which frees it
    chooser.Connection = sdm().DB;
    chooser.TableName = "KARTLAR";
    QPlainTextEdit memo;
    memo.setPlainText("SELECT * FROM X\nWHERE KODU<>''");
    // The chooser writes its SELECT into this memo; the memo's second line shows that only the
    // first line is replaced.
    chooser.MM = &memo;
    chooser.show();
    // Showing fills SrcList with KARTLAR's columns, with ID, KODU and ADI first.
    QApplication::processEvents();
    EXPECT_EQ(texts(chooser.ui->SrcList).mid(0, 3), QStringList({ "ID", "KODU", "ADI" }));
    chooser.ui->SrcList->item(2)->setSelected(true); // ADI
    chooser.ui->SrcList->item(1)->setSelected(true); // KODU
    // Selected items move in list order, not in the order they were selected, so KODU comes before
    // ADI.
    chooser.ui->IncludeBtn->click();
    EXPECT_EQ(texts(chooser.ui->DstList), QStringList({ "KODU", "ADI" }));
    chooser.ui->DstList->clearSelection();
    chooser.ui->DstList->item(1)->setSelected(true);
    // UpBtn moves the selected ADI above KODU; the second click finds it already first and changes
    // nothing.
    chooser.ui->UpBtn->click();
    chooser.ui->UpBtn->click(); // already first: stays
    EXPECT_EQ(texts(chooser.ui->DstList), QStringList({ "ADI", "KODU" }));
    chooser.ui->cbSiralama->setCurrentText("ADI");
    // OkBtn writes the chosen columns, the table and the ORDER BY from cbSiralama over the first
    // line only; "WHERE KODU<>''" stays as the second line.
    chooser.ui->OkBtn->click();
    EXPECT_EQ(memo.toPlainText(),
        "SELECT ADI,KODU  FROM KARTLAR WHERE 1=1  ORDER BY ADI\nWHERE KODU<>''");

    // IncAllBtn moves every remaining column; with SrcList empty, both include buttons are
    // disabled, and ExAllBtn likewise empties DstList and disables ExcludeBtn.
    chooser.ui->IncAllBtn->click();
    EXPECT_EQ(chooser.ui->SrcList->count(), 0);
    EXPECT_FALSE(chooser.ui->IncludeBtn->isEnabled());
    EXPECT_FALSE(chooser.ui->IncAllBtn->isEnabled());
    chooser.ui->ExAllBtn->click();
    EXPECT_EQ(chooser.ui->DstList->count(), 0);
    EXPECT_FALSE(chooser.ui->ExcludeBtn->isEnabled());

    // SelectText(fields, all, table, order): no fields, or all set, give "SELECT *"; otherwise the
    // fields are joined by commas, and a non-empty order adds ORDER BY. The double spaces are part
    // of the expected text.
    const struct
    {
        QStringList fields;
        bool all;
        const char *order;
        const char *sql;
    } cases[] = { { {}, false, "", "SELECT * FROM T WHERE 1=1 " },
        { { "A", "B" }, false, "A", "SELECT A,B  FROM T WHERE 1=1  ORDER BY A" },
        { { "A" }, true, "", "SELECT * FROM T WHERE 1=1 " } };
    for (const auto &c : cases)
        EXPECT_EQ(TFAlanSec::SelectText(c.fields, c.all, "T", QLatin1String(c.order)), c.sql);

    // The column design fills and reads its lists itself: "&Aktar" writes nothing.
    TFKolonD design;
    design.setProperty("Modal", true);
    design.MM = &memo;
    design.TableName = "KARTLAR";
    design.ui->DstList->addItem("KODU");
    design.show();
    QApplication::processEvents();
    // After showing, the design's SrcList stays empty although DstList was given KODU.
    EXPECT_EQ(design.ui->SrcList->count(), 0);
    design.ui->OkBtn->click();
    // The memo still holds the field chooser's line, so OkBtn wrote nothing.
    EXPECT_TRUE(memo.toPlainText().startsWith("SELECT ADI,KODU"));
}
