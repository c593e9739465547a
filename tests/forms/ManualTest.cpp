// The manual: a picture pasted from the clipboard is stored as PNG and shown, Delete on it
// empties it, and pictures of the Windows programs (a class-name prefix before the image) load.

#include "forms/Manual.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "tests/forms/EditorsFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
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
    EXPECT_EQ(form->BitBtn22->text(), "Hafızadan Al");

    QApplication::clipboard()->clear();
    form->BitBtn22->click();
    EXPECT_EQ(recorder().texts(), QStringList { "Hafızada resim yok." });

    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QApplication::clipboard()->setImage(image);
    form->BitBtn22->click(); // an empty list: a new topic with the picture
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
