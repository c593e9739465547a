// The manual: a picture pasted from the clipboard is stored as PNG and shown, Delete on it
// empties it, and pictures of the Windows programs (a class-name prefix before the image) load.

#include "forms/Manual.h"
#include "forms/FieldBinder.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "tests/forms/EditorsFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ManualForm : public EditorsFixture
{
};

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST_F(ManualForm, APastedPictureIsStoredAndDeleteEmptiesIt)
{
    auto form = std::make_unique<TFManual>();
    form->setProperty("Modal", true);
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(company().tableExists("MANUAL"));
    auto *BitBtn22 = form->findChild<QPushButton *>("BitBtn22");
    ASSERT_TRUE(BitBtn22);
    EXPECT_EQ(BitBtn22->text(), "Hafızadan Al");

    QApplication::clipboard()->clear();
    BitBtn22->click();
    EXPECT_EQ(recorder().texts(), QStringList { "Hafızada resim yok." });

    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QApplication::clipboard()->setImage(image);
    BitBtn22->click(); // an empty list: a new topic with the picture
    form->tDBG->fieldByName("KONU")->setAsString("Giriş");
    form->tDBG->post();
    const QByteArray stored = company().scalar("SELECT RESIM FROM MANUAL").toByteArray();
    EXPECT_TRUE(stored.startsWith("\x89PNG"));
    EXPECT_EQ(TFManual::PictureFromBytes(stored).size(), QSize(16, 12));
    EXPECT_FALSE(form->DBImage1->pixmap().isNull());

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->DBImage1, &release);
    form->tDBG->post();
    EXPECT_TRUE(company().scalar("SELECT RESIM FROM MANUAL").isNull());
}

TEST_F(ManualForm, PicturesOfTheWindowsProgramsLoad)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    const struct
    {
        QByteArray bytes;
        bool loads;
    } cases[] = { { encoded(image, "BMP"), true }, { encoded(image, "JPEG"), true },
        { QByteArray("\x07TBitmap") + encoded(image, "BMP"), true },
        { QByteArray("\x0aTJPEGImage") + encoded(image, "JPEG"), true },
        { QByteArray("not a picture"), false }, { QByteArray(), false } };
    for (const auto &c : cases)
        EXPECT_EQ(TFManual::PictureFromBytes(c.bytes).size() == QSize(5, 4), c.loads)
            << c.bytes.left(12).toHex().constData();
}

// What typing into a bound editor starts: a new row on an empty list, an edit of the current row
// otherwise, and nothing when an edit is under way.
TEST_F(ManualForm, StartingAnEditAppendsToAnEmptyListEditsARowAndLeavesAnEditAlone)
{
    run(QStringLiteral("CREATE TABLE NOTLAR (ID INTEGER PRIMARY KEY, METIN NVARCHAR(20))"));
    db::DataSet set;
    set.setConnection(&company());
    set.setCommandText(QStringLiteral("SELECT * FROM NOTLAR"));
    set.open();
    StartEditing(set);
    EXPECT_EQ(set.state(), db::dsInsert);
    set.fieldByName(QStringLiteral("METIN"))->setAsString(QStringLiteral("bir"));
    StartEditing(set);
    EXPECT_EQ(set.state(), db::dsInsert);
    EXPECT_EQ(set.fieldByName(QStringLiteral("METIN"))->asString(), QStringLiteral("bir"));
    set.post();
    StartEditing(set);
    EXPECT_EQ(set.state(), db::dsEdit);
    EXPECT_EQ(set.recordCount(), 1);
    set.cancel();
}

TEST(TypedNumbers, EitherDecimalSeparatorAndThousandsGroups)
{
    const struct
    {
        const char *typed;
        std::optional<double> value;
    } cases[] = {
        { "3,5", 3.5 }, { "3.5", 3.5 }, { "3,", 3.0 }, { "-2,25", -2.25 }, { "12", 12.0 },
        { "1.234,5", 1234.5 }, { "1,234.5", 1234.5 }, { "1.234.567", 1234567.0 },
        { " 7 ", 7.0 }, { "a", std::nullopt }, { "3,5a", std::nullopt },
        { "1,2,3.4,5", std::nullopt }, { "1.23.4", std::nullopt }, { "", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseTypedNumber(QString::fromLatin1(c.typed)), c.value) << c.typed;
}

TEST_F(ManualForm, PageNumberTakesADecimalCommaAndRefusesALetterOnceInWords)
{
    auto form = std::make_unique<TFManual>();
    form->setProperty("Modal", true);
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    form->tDBG->append();
    form->tDBG->fieldByName("KONU")->setAsString("Giriş");
    form->tDBG->post();
    const struct
    {
        const char *typed;
        QVariant stored;
        bool refused;
    } cases[] = {
        { "3,5", 3.5, false },
        { "4.25", 4.25, false },
        { "12", 12.0, false },
        { "ab", 12.0, true }, // the last good value stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        recorder().clear();
        QLineEdit *page = form->SAYFANO;
        page->setFocus();
        page->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(page, &press);
            // The editor keeps what was typed, the separator included.
            EXPECT_TRUE(QString::fromLatin1(c.typed).startsWith(page->text()))
                << page->text().toStdString();
        }
        EXPECT_EQ(page->text(), QString::fromLatin1(c.typed));
        emit page->editingFinished();
        EXPECT_EQ(recorder().messages.size(), c.refused ? 1 : 0)
            << recorder().texts().join('\n').toStdString();
        if (c.refused) {
            const QString text = recorder().texts().value(0);
            EXPECT_TRUE(text.contains("Sayfa")) << text.toStdString();
            EXPECT_FALSE(text.contains("SAYFANO")) << text.toStdString();
            EXPECT_FALSE(text.contains("[SQL")) << text.toStdString();
        }
        form->tDBG->post();
        EXPECT_EQ(company().scalar("SELECT SAYFANO FROM MANUAL").toDouble(), c.stored.toDouble());
    }
}

// A date typed on a record page (the phone book's birth date) that is no date is refused once,
// naming the editor's caption; it raised the dataset's own error with the field's name before.
TEST_F(ManualForm, ATypedDateThatIsNoDateIsRefusedOnceInWords)
{
    TDDSet stays;
    stays.setConnection(sdm().DB);
    stays.seteTableName(QStringLiteral("RES"));
    stays.open();
    ASSERT_FALSE(stays.isEmpty());
    stays.edit();
    db::Field *arrival = stays.fieldByName(QStringLiteral("CITARIHI"));
    const struct
    {
        const char *typed;
        bool written;
        QDate stored;
    } cases[] = {
        { "18.05.2024", true, QDate(2024, 5, 18) },
        { "32.13.2020", false, QDate(2024, 5, 18) }, // the last good value stays
        { "yarın", false, QDate(2024, 5, 18) },
        { "", true, QDate() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        recorder().clear();
        bool written = !c.written;
        EXPECT_NO_THROW(written
            = WriteTypedText(*arrival, QString::fromUtf8(c.typed), QStringLiteral("Geliş")));
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(arrival->isNull() ? QDate() : arrival->asDate(), c.stored);
        EXPECT_EQ(recorder().messages.size(), c.written ? 0 : 1);
        if (!c.written) {
            const QString text = recorder().texts().value(0);
            EXPECT_TRUE(text.contains(QStringLiteral("Geliş"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("CITARIHI"))) << text.toStdString();
        }
    }
    stays.cancel();
}

// A page number the editor refused keeps the new topic from being stored: neither "Kaydet" nor
// closing the form stores the field's old value in its place.
TEST_F(ManualForm, ARefusedPageNumberKeepsTheRecordFromBeingStored)
{
    auto form = std::make_unique<TFManual>();
    form->setProperty("Modal", true);
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    form->NewRecClick();
    ASSERT_EQ(form->tDBG->state(), db::dsInsert);
    auto type = [](QLineEdit *editor, const QString &text) {
        editor->setFocus();
        editor->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &press);
        }
    };
    type(form->KONU, QStringLiteral("Giriş"));
    type(form->SAYFANO, QStringLiteral("abc"));
    recorder().clear();
    form->BtnKaydetClick();
    EXPECT_EQ(recorder().messages.size(), 1) << recorder().texts().join('\n').toStdString();
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM MANUAL").toInt(), 0);

    recorder().clear();
    form->close();
    EXPECT_TRUE(form->isVisible());
    const QString said = recorder().texts().join('\n');
    EXPECT_TRUE(said.contains("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("\"abc\" Sayfa alanı için geçerli bir değer değil : Form "
                              "Kapanacaktır ! Kayıt Yapılamadı."))
        << said.toStdString();
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM MANUAL").toInt(), 0);

    // Corrected, the close stores the topic with the page typed.
    type(form->SAYFANO, QStringLiteral("7"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(company().scalar("SELECT KONU || '/' || SAYFANO FROM MANUAL").toString(), "Giriş/7.0");
}

// The manual's list shows its record page's captions over the columns.
TEST_F(ManualForm, TheListColumnsCarryTheRecordPagesCaptions)
{
    auto form = std::make_unique<TFManual>();
    form->setProperty("Modal", true);
    form->show();
    QApplication::processEvents();
    auto *grid = form->findChild<grid::GridView *>("DBG");
    ASSERT_TRUE(grid);
    const struct
    {
        const char *field;
        const char *caption;
    } cases[] = { { "KONUNO", "Index" }, { "KONU", "Konu" }, { "SAYFANO", "Sayfa" } };
    for (const auto &c : cases) {
        const int col = grid->columnOf(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0) << c.field;
        EXPECT_EQ(grid->columnCaption(col), QString::fromUtf8(c.caption)) << c.field;
    }
}
