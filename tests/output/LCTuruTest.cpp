// The output kind chooser of text-template lists.
#include "output/LCTuru.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/ui/ModalResult.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A key on the item that has the focus, passed on to the dialog as a user's key is.
void press(TFLCTuru &form, int key)
{
    // The checked radio item stands for the focused one; with nothing checked, the form itself
    // gets the key. sendEvent delivers it at once, before press returns.
    QWidget *target = form.RGCiktiTuruItems->checkedButton();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target ? target : static_cast<QWidget *>(&form), &event);
}

// Each test sets the global OutputKind. The value read when the fixture is built is put back in
// TearDown.
class LCTuru : public HotelFixture
{
protected:
    void TearDown() override
    {
        OutputKind = savedKind;
        HotelFixture::TearDown();
    }

    QAbstractButton *item(TFLCTuru &form, int index)
    {
        return form.findChild<QAbstractButton *>(QStringLiteral("RGCiktiTuru%1").arg(index));
    }

    int savedKind = OutputKind;
};

} // namespace

// Even with translation on and English entries in LANGDICT, the form shows its own Turkish
// captions until TranslateComponentTree is called on it.
TEST_F(LCTuru, ShowsItsOwnCaptionsWithoutTheFormBasesTranslation)
{
    // An English dictionary that knows two of the captions.
    if (!sdm().DBSetup->isOpen())
        sdm().DBSetup->open();
    for (const auto &[tr, en] : { std::pair { "RAPORLA", "Report" }, { "CIKTI SEKLI", "Output" } })
        sdm().DBSetup->execute(
            QStringLiteral("INSERT INTO LANGDICT ([TYPE],TR,EN) VALUES (0,?,?)"), { tr, en });
    UserLanguage = QStringLiteral("EN");
    TranslationOn = true;
    sdm().LoadUiDictionary();
    // The destructor resets language and translation, even when an ASSERT below ends the test
    // early.
    struct Restore
    {
        ~Restore()
        {
            UserLanguage = QStringLiteral("tr");
            TranslationOn = false;
        }
    } restore;

    TFLCTuru form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Çıktı Türünü Seçiniz"));
    EXPECT_EQ(form.findChild<QGroupBox *>("RGCiktiTuru")->title(), QStringLiteral("Çıktı Şekli"));
    const char *captions[] = { "&1-Ekran I", "&2-Ekran II", "&3-Excel Çıktısı", "&4-Dosyaya Ekle",
        "&5-Tasarımı Göster", "&6-Fast Report 3" };
    ASSERT_EQ(form.RGCiktiTuruItems->buttons().size(), 6);
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(item(form, i), nullptr) << i;
        EXPECT_EQ(item(form, i)->text(), QString::fromUtf8(captions[i])) << i;
    }
    EXPECT_EQ(form.findChild<QPushButton *>("Raporla")->text(), QStringLiteral("&Raporla"));
    EXPECT_EQ(form.findChild<QPushButton *>("Vazgec")->text(), QStringLiteral("&Kapat"));
    EXPECT_TRUE(form.Raporla->isDefault());
    form.VazgecClick();

    // The dictionary does reach a form that asks for it.
    sdm().TranslateComponentTree(&form);
    EXPECT_EQ(form.Raporla->text(), QStringLiteral("Report"));
}

// Kinds 0 to 5 show their own item. 9, 6 and -1 show item 5, and Raporla then stores the item
// shown, not the original kind.
TEST_F(LCTuru, ShowsTheCurrentKindAndAnUnknownOneOnTheLastItem)
{
    const struct
    {
        int kind;
        int shown;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 9, 5 }, { 6, 5 },
        { -1, 5 } };
    for (const auto &c : cases) {
        OutputKind = c.kind;
        TFLCTuru form;
        form.show();
        EXPECT_EQ(form.ItemIndex(), c.shown) << c.kind;
        EXPECT_TRUE(item(form, c.shown)->isChecked()) << c.kind;
        EXPECT_EQ(OutputKind, c.kind) << "showing changes nothing";
        // Reporting without a change stores the item shown.
        form.Raporla->click();
        EXPECT_EQ(form.result(), mrOk) << c.kind;
        EXPECT_EQ(OutputKind, c.shown) << c.kind;
        EXPECT_FALSE(form.isVisible());
    }
}

// Each showing starts on the kind stored by the previous Raporla. Return acts as the default
// button.
TEST_F(LCTuru, RaporlaStoresTheChosenItemAndTheNextShowingStartsThere)
{
    OutputKind = 0;
    for (int chosen = 0; chosen < 6; ++chosen) {
        TFLCTuru form;
        form.show();
        item(form, chosen)->click();
        press(form, Qt::Key_Return); // the default button
        EXPECT_EQ(form.result(), mrOk) << chosen;
        EXPECT_EQ(OutputKind, chosen);

        TFLCTuru again;
        again.show();
        EXPECT_EQ(again.ItemIndex(), chosen);
        again.VazgecClick();
    }
}

// Each way of leaving gives mrCancel and keeps OutputKind at 9, even though item 1 was clicked.
TEST_F(LCTuru, KapatEscapeAndTheWindowCloseKeepTheKind)
{
    const std::function<void(TFLCTuru &)> ways[] = {
        [](TFLCTuru &f) { f.Vazgec->click(); },
        [](TFLCTuru &f) { press(f, Qt::Key_Escape); },
        [](TFLCTuru &f) { f.close(); },
    };
    for (const auto &cancel : ways) {
        OutputKind = 9;
        TFLCTuru form;
        form.show();
        item(form, 1)->click();
        cancel(form);
        EXPECT_EQ(form.result(), mrCancel);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(OutputKind, 9);
    }
}

// The USERD row grants group GENEL the list right for the dialog's caption. While the dialog
// shows, the global FLCTuru points at it; after ShowFormWithRights returns, it is nullptr again.
TEST_F(LCTuru, OpenedThroughTheRightsOpenerAsTheListPrintDoes)
{
    // The opener asks the group's list right on the dialog's caption.
    sdm().UserG = QStringLiteral("GENEL");
    sdm().DB->execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE) VALUES (?,?,1)"),
        { QStringLiteral("GENEL"), QStringLiteral("Çıktı Türünü Seçiniz") });
    OutputKind = 1;
    TFLCTuru *seen = nullptr;
    whenDialogShows("FLCTuru", [&](QDialog *d) {
        seen = FLCTuru;
        d->findChild<QAbstractButton *>("RGCiktiTuru2")->click();
        d->findChild<QPushButton *>("Raporla")->click();
    });
    EXPECT_EQ(sdm().ShowFormWithRights(FLCTuru), mrOk);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(FLCTuru, nullptr);
    EXPECT_EQ(OutputKind, 2);

    // Item 4 is clicked but Vazgec cancels, so OutputKind stays at 2.
    whenDialogShows("FLCTuru", [&](QDialog *d) {
        d->findChild<QAbstractButton *>("RGCiktiTuru4")->click();
        d->findChild<QPushButton *>("Vazgec")->click();
    });
    EXPECT_EQ(sdm().ShowFormWithRights(FLCTuru), mrCancel);
    EXPECT_EQ(OutputKind, 2);
}
