/*
 * Tests of the UI dictionary kept in the LANGDICT table of the setup database: loading it into
 * memory, translating a widget tree, collecting words that have no translation, saving
 * translations, message and sentence lookups, and checking the language code. The Dictionary
 * fixture makes every test start as an English user with translation on, and restores Turkish with
 * translation off afterwards. Its helpers open the setup connection when needed, insert dictionary
 * rows with word and count rows with rows. Most tests insert rows first and call LoadUiDictionary
 * before any lookup, because the lookups are checked against what was loaded.
 */
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/ConfirmMsgFormUi.h"
#include "forms/LangDict.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/HotelFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Dictionary : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        UserLanguage = QStringLiteral("EN");
        TranslationOn = true;
    }
    // UserLanguage and TranslationOn are globals that outlive the fixture object, so they are
    // reset here before the base fixture tears down, and later tests start from Turkish with
    // translation off.
    void TearDown() override
    {
        UserLanguage = QStringLiteral("tr");
        TranslationOn = false;
        HotelFixture::TearDown();
    }
    // Opens the setup connection only when it is closed, so helpers and tests can reach LANGDICT
    // in any order without knowing whether an earlier call opened it; the connection is returned
    // by reference.
    db::Connection &setup()
    {
        if (!sdm().DBSetup->isOpen())
            sdm().DBSetup->open();
        return *sdm().DBSetup;
    }
    // Inserts one row with bound parameters. The tr key is passed already folded to upper-case
    // ASCII, the form lookups match against: '&Kaydet' is stored as KAYDET. The default app is a
    // null QVariant, so APPNAME binds as SQL NULL.
    void word(int type, const QString &tr, const QString &en, const QVariant &app = QVariant())
    {
        setup().execute(QStringLiteral("INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN) VALUES "
                                       "(?,?,?,?)"),
            { app, type, tr, en });
    }
    // Appends a raw SQL condition to the count query, so a quote inside a literal must be doubled
    // by the caller, as in 'MUSTERI''NIN'.
    int rows(const QString &where)
    {
        return setup()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM LANGDICT WHERE ") + where)
            .toInt();
    }
};

} // namespace

// Keys are folded before lookup: '&Kaydet' loses its accelerator and becomes KAYDET, and 'Çıkış'
// becomes CIKIS. Of two rows with the same folded key the test expects the first one sorted (Exit,
// not Quit). The items of a combo box are joined by commas into one key, EVET,HAYIR, and
// translated part by part.
TEST_F(Dictionary, TranslatesAFormAndCollectsItsMissingWords)
{
    word(0, "KAYDET", "Save");
    word(0, "CIKIS", "Exit");
    word(0, "cikis", "Quit"); // folds to the same key and sorts after CIKIS
    word(0, "EVET,HAYIR", "Yes,No", QString());
    // This row belongs to another module, so 'Oda' stays untranslated here and is collected as a
    // missing word.
    word(0, "ODA", "Room of another module", QStringLiteral("POS"));
    word(0, "TEK,CIFT,SUIT", "Single,Double");
    sdm().LoadUiDictionary();

    QDialog form;
    auto *label = new QLabel(QStringLiteral("&Kaydet"), &form);
    auto *button = new QPushButton(QStringLiteral("Çıkış"), &form);
    auto *group = new QGroupBox(QStringLiteral("Oda"), &form);
    auto *answer = new QComboBox(&form);
    answer->addItems({ "Evet", "Hayır" });
    auto *kind = new QComboBox(&form);
    kind->addItems({ "Tek", "Çift", "Suit" });
    button->setToolTip(QStringLiteral("Kapatır"));

    sdm().TranslateComponentTree(&form);
    EXPECT_EQ(label->text(), QStringLiteral("Save"));
    EXPECT_EQ(button->text(), QStringLiteral("Exit"));
    EXPECT_EQ(group->title(), QStringLiteral("Oda"));
    EXPECT_EQ(answer->itemText(1), QStringLiteral("No"));
    EXPECT_EQ(kind->itemText(0), QStringLiteral("Tek")); // two entries for three items
    EXPECT_TRUE(button->toolTip().isEmpty());

    // The missing word went in once, for this module, with an empty translation.
    EXPECT_EQ(
        rows("TR = 'ODA' AND [TYPE] = 0 AND IFNULL(APPNAME,'') = '' AND IFNULL(EN,'') = ''"), 1);
    // Translating again, and again after reloading, must still leave a single ODA row: a missing
    // word is recorded once per key and module.
    sdm().TranslateComponentTree(&form);
    sdm().LoadUiDictionary();
    sdm().TranslateComponentTree(&form);
    EXPECT_EQ(rows("TR = 'ODA' AND IFNULL(APPNAME,'') = ''"), 1);
    // Shown again, the form looks up its Turkish texts, so no English word enters the table.
    EXPECT_EQ(rows("TR IN ('SAVE','EXIT','YES,NO')"), 0);
}

// With a Turkish or empty language, loading, looking up, adding a word and saving a translation
// must leave LANGDICT empty; 'tr' and 'TR' both count as Turkish.
TEST_F(Dictionary, TurkishOrNoLanguageLeavesEverythingAlone)
{
    for (const char *language : { "TR", "tr", "" }) {
        UserLanguage = QString::fromLatin1(language);
        TranslationOn = false;
        sdm().LoadUiDictionary();
        EXPECT_EQ(sdm().TranslateOrKeep(QStringLiteral("Oda"), false), QStringLiteral("Oda"));
        sdm().AddDictionaryWord(QStringLiteral("Oda"), 0, QString());
        sdm().SaveDictionaryTranslation(QStringLiteral("Oda"), 0, QStringLiteral("Room"));
    }
    EXPECT_EQ(rows("1=1"), 0);
}

// With true, LookupTranslation returns the stored English for a known message and the folded key
// itself for an unknown one: 'Oda dolu' comes back as ODA DOLU.
TEST_F(Dictionary, MessagesComeBackTranslatedOrAsTheirKey)
{
    word(1, "KAYIT BULUNAMADI", "No record found");
    sdm().LoadUiDictionary();
    EXPECT_EQ(sdm().LookupTranslation(QStringLiteral("Kayıt bulunamadı"), true),
        QStringLiteral("No record found"));
    EXPECT_EQ(
        sdm().LookupTranslation(QStringLiteral("Oda dolu"), true), QStringLiteral("ODA DOLU"));
    // The cache answers once the database has: removing the row changes nothing now.
    setup().execute(QStringLiteral("DELETE FROM LANGDICT"));
    EXPECT_EQ(sdm().LookupTranslation(QStringLiteral("Kayıt bulunamadı"), true),
        QStringLiteral("No record found"));
}

// Each listed code must make LoadUiDictionary throw, and the table must still exist afterwards, so
// the DROP TABLE text never ran as SQL.
TEST_F(Dictionary, LanguageCodeIsCheckedBeforeItReachesSql)
{
    for (const char *bad : { "E N", "EN]; DROP TABLE LANGDICT;--", "ENGL", "XX", "E" }) {
        UserLanguage = QString::fromLatin1(bad);
        EXPECT_THROW(sdm().LoadUiDictionary(), std::exception) << bad;
    }
    EXPECT_TRUE(setup().tableExists(QStringLiteral("LANGDICT")));

    // Case does not matter; a language of LANGCODE without a column gets one.
    UserLanguage = QStringLiteral("th");
    sdm().LoadUiDictionary();
    EXPECT_TRUE(setup()
                    .fieldNames(QStringLiteral("LANGDICT"))
                    .contains(QStringLiteral("TH"), Qt::CaseInsensitive));
    // A word looked up in the new TH column is recorded as ODA with an empty TH, and the lookup
    // returns an empty string.
    EXPECT_EQ(sdm().LookupTranslation(QStringLiteral("Oda"), false), QString());
    EXPECT_EQ(rows("TR = 'ODA' AND IFNULL(TH,'') = ''"), 1);
}

// Saving twice for the same key updates the one ODA row, so the later 'Chamber' is kept.
// ReverseTranslate maps a translation back to its folded key and returns unknown text unchanged.
TEST_F(Dictionary, SavedTranslationsReachTableAndMemory)
{
    sdm().LoadUiDictionary();
    sdm().SaveDictionaryTranslation(QStringLiteral("Oda"), 0, QStringLiteral("Room"));
    sdm().SaveDictionaryTranslation(QStringLiteral("Oda"), 0, QStringLiteral("Chamber"));
    EXPECT_EQ(rows("TR = 'ODA' AND EN = 'Chamber'"), 1);
    EXPECT_EQ(rows("TR = 'ODA'"), 1);
    EXPECT_EQ(sdm().ReverseTranslate(QStringLiteral("Chamber")), QStringLiteral("ODA"));
    EXPECT_EQ(sdm().ReverseTranslate(QStringLiteral("Nothing")), QStringLiteral("Nothing"));

    // Type 1 marks a message entry. Saving it also updates memory, so LookupTranslation finds it
    // without a reload.
    sdm().SaveDictionaryTranslation(QStringLiteral("Kayıt yok"), 1, QStringLiteral("No record"));
    EXPECT_EQ(rows("TR = 'KAYIT YOK' AND [TYPE] = 1 AND EN = 'No record'"), 1);
    EXPECT_EQ(
        sdm().LookupTranslation(QStringLiteral("Kayıt yok"), true), QStringLiteral("No record"));

    // A key that is only some row's translation stores nothing, so memory does not claim it.
    word(0, "X1", "Y1");
    sdm().SaveDictionaryTranslation(QStringLiteral("Y1"), 0, QStringLiteral("Z"));
    EXPECT_EQ(rows("EN = 'Z'"), 0);
    EXPECT_FALSE(TLanguageDictionary::instance().UiDictionary.contains(QStringLiteral("Y1")));

    // Quotes in texts are data.
    sdm().SaveDictionaryTranslation(QStringLiteral("Müşteri'nin"), 0, QStringLiteral("It's"));
    // The quote passes into the key unchanged: Müşteri'nin is stored as MUSTERI'NIN, doubled here
    // only for the SQL literal.
    EXPECT_EQ(rows("TR = 'MUSTERI''NIN' AND EN = 'It''s'"), 1);
}

// With Turkish as the language, CollectFormWords shows the language prompt through the recorder
// and aborts with SilentAbort.
TEST_F(Dictionary, CollectFormWordsNeedsALanguage)
{
    UserLanguage = QStringLiteral("TR");
    QDialog form;
    EXPECT_THROW(sdm().CollectFormWords(&form), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(), QStringList({ "Lütfen Önce Bir Dil Seçiniz." }));
}

// FDeneme has no Q_OBJECT, so its meta-object class name is QDialog, and the factory is registered
// under that name. The test expects the words to come from a fresh form made by that factory: the
// on-screen 'Guest' is not stored, while the design-time 'Misafir' and the combo items joined as
// GIRIS,CIKIS are.
TEST_F(Dictionary, CollectFormWordsEntersTheDesignTimeTexts)
{
    class FDeneme : public QDialog
    {
    public:
        FDeneme()
        {
            setObjectName(QStringLiteral("FDeneme"));
            new QLabel(QStringLiteral("Misafir"), this);
            auto *combo = new QComboBox(this);
            combo->addItems({ "Giriş", "Çıkış" });
        }
    };
    RegisterFormFactory(
        QString::fromLatin1(QDialog::staticMetaObject.className()), [] { return new FDeneme; });
    sdm().LoadUiDictionary();
    FDeneme shown;
    shown.findChild<QLabel *>()->setText(QStringLiteral("Guest")); // as translated on screen
    sdm().CollectFormWords(&shown);
    EXPECT_EQ(rows("TR = 'MISAFIR'"), 1);
    EXPECT_EQ(rows("TR = 'GIRIS,CIKIS'"), 1);
    EXPECT_EQ(rows("TR = 'GUEST'"), 0);
}

// The second row's translation has %d where the key has %s, and the window is expected to fall
// back to the Turkish text for it. The first case fills both placeholders in the English text, and
// a message with no row is shown as given.
TEST_F(Dictionary, MessageWindowTranslatesAndChecksTranslatedFormats)
{
    word(1, "ODA %S ICIN %D KISI", "Room %s for %d guests");
    word(1, "YANLIS %S", "Wrong %d"); // a broken translation
    sdm().LoadUiDictionary();
    ui::setPresenter(ConfirmMsgPresenter());
    struct Case
    {
        QString msg;
        QVariantList args;
        QString shown;
    } cases[] = {
        { "Oda %s için %d kişi", { "A-101", 2 }, "Room A-101 for 2 guests" },
        { "Yanlış %s", { "x" }, "Yanlış x" },
        { "Sözlükte yok", {}, "Sözlükte yok" },
    };
    for (const Case &c : cases) {
        QString label, yes;
        // Scheduled before Confirm, so it runs inside the window's modal loop. It reads the label
        // and the button, then presses Yes, which makes Confirm return true.
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
            ASSERT_TRUE(f);
            label = f->ui->lblmsg->text();
            yes = f->ui->BtnPost->text();
            f->ui->BtnPost->click();
        });
        EXPECT_TRUE(TFConfirmMsgForm::Confirm(c.msg, c.args));
        EXPECT_EQ(label, c.shown);
        EXPECT_EQ(yes, QStringLiteral("&Yes"));
    }
    // Puts the recorder back as presenter so that the messages of later tests are captured again.
    ui::setPresenter(&recorder());
}

// DDSetExcStr on a connection whose user language is English stores the sentence in LANGSENT;
// LookupSentenceTranslation only reads it.
TEST_F(Dictionary, TheSentenceReaderFindsWhatTheDatasetsWriterStored)
{
    // The writer enters the sentence the first time a dataset of an English user asks for it.
    sdm().DB->setEUserLang(QStringLiteral("EN"));
    TDDSet writer;
    writer.setConnection(sdm().DB);
    writer.DDSetExcStr(QStringLiteral("Kayıt İşlenemedi: Şube Boş"));
    EXPECT_EQ(setup().scalar(QStringLiteral("SELECT COUNT(*) FROM LANGSENT")).toInt(), 1);
    // Not translated yet: the reader gives the sentence back as it was asked.
    EXPECT_EQ(sdm().LookupSentenceTranslation(QStringLiteral("Kayıt işlenemedi: şube boş"), "EN"),
        QStringLiteral("Kayıt işlenemedi: şube boş"));

    // Sets the same translation on every detail row, so the one stored sentence now has English
    // text.
    setup().execute(QStringLiteral("UPDATE LANGSENTD SET TRANSLATION=?"),
        { QStringLiteral("Record not processed: branch empty") });
    const struct
    {
        const char *sentence, *language, *expected;
    } cases[] = {
        { "Kayıt İşlenemedi: Şube Boş", "EN", "Record not processed: branch empty" },
        { "kayıt işlenemedi: şube boş", "EN", "Record not processed: branch empty" },
        { "KAYIT ISLENEMEDI: SUBE BOS", "en", "Record not processed: branch empty" },
        { "  Kayit islenemedi: Sube bos ", "En", "Record not processed: branch empty" },
        { "Kayıt İşlenemedi: Şube Boş", "DE", "Kayıt İşlenemedi: Şube Boş" },
        { "Başka bir cümle", "EN", "Başka bir cümle" },
    };
    // The cases expect matching to ignore case, Turkish letters and surrounding spaces, to accept
    // the language code in any case, and to return the input unchanged for another language or an
    // unknown sentence.
    for (const auto &c : cases)
        EXPECT_EQ(sdm().LookupSentenceTranslation(
                      QString::fromUtf8(c.sentence), QString::fromLatin1(c.language)),
            QString::fromUtf8(c.expected))
            << c.sentence << " / " << c.language;
    // Reading never adds a sentence.
    EXPECT_EQ(setup().scalar(QStringLiteral("SELECT COUNT(*) FROM LANGSENT")).toInt(), 1);
}
