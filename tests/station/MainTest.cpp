#include "station/Main.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/ConfirmMsgForm.h"
#include "forms/LangDictEditor.h"
#include "forms/LangDictEditorUi.h"
#include "forms/StdAdo.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Parameters.h"
#include "platform/db/Query.h"
#include "platform/db/ServerTextCapture.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/QtLanguage.h"
#include "platform/ui/SilentAbort.h"
#include "station/Login.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/MessageRecorderGuard.h"
#include "tests/support/WindowWatch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A card reader is a keyboard: it types the digits, then Enter.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The keyboard, or a card reader on it: each key goes to whichever widget has the focus, as
// the user's keys do; with no focus widget the key is lost.
void tapKey(int key, const QString &text = {})
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(
        QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
}

void readerTypes(const QString &card)
{
    for (const QChar ch : card)
        tapKey(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : 0, QString(ch));
    tapKey(Qt::Key_Return, QStringLiteral("\r"));
}

// A mouse click, through the application, so the widget's focus policy takes part.
void mouseClick(QWidget *w)
{
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void doubleClick(QWidget *w)
{
    const QPointF at(5, 5);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &click);
}

template <typename F> db::Error errorOf(F &&f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no db::Error";
    return db::Error(db::Engine::SQLite, {}, {});
}

class MainWindow : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
    }
    void TearDown() override
    {
        window.reset();
        HotelFixture::TearDown();
    }

    template <class W> W *widget(const char *name)
    {
        return window->findChild<W *>(QString::fromLatin1(name));
    }
    QString text(const char *name) { return widget<QLineEdit>(name)->text(); }

    // Types a card number and Enter, as the card reader does.
    void readCard(const QString &card)
    {
        auto *edit = widget<QLineEdit>("txtKartNo");
        edit->clear();
        typeText(edit, card);
        pressKey(edit, Qt::Key_Return);
    }

    // The window on screen and active, the card field holding the focus as after the login.
    void showActive()
    {
        window->resize(900, 420);
        window->show();
        // The fixture is logged in already: the login the shown window asks for is dropped.
        QCoreApplication::removePostedEvents(window.get(), QEvent::MetaCall);
        QApplication::setActiveWindow(window.get());
        window->findChild<QLineEdit *>(QStringLiteral("txtKartNo"))->setFocus();
        ASSERT_EQ(QApplication::focusWidget(),
            window->findChild<QLineEdit *>(QStringLiteral("txtKartNo")));
    }

    // Types into the room field as the user does after unlocking it (the old text selected).
    void typeRoom(const QString &room)
    {
        auto *edit = widget<QLineEdit>("txtOdaNo");
        if (edit->isReadOnly())
            doubleClick(edit);
        edit->selectAll();
        if (room.isEmpty())
            pressKey(edit, Qt::Key_Delete);
        else
            typeText(edit, room);
    }

    // Another station's pass of the business date, written straight to the table.
    void otherStationPasses(const QString &guest, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            sdm().DB->execute(
                QStringLiteral("INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,"
                               "SAAT) VALUES (1003,'103',?,'GIRIS','2024-05-17',"
                               "'1899-12-30 09:00:00')"),
                { guest });
    }

    int passCount()
    {
        return sdm().DB->scalar(QStringLiteral("SELECT COUNT(*) FROM RESGIRISCIKIS")).toInt();
    }

    QStringList gridColumn(const QString &field)
    {
        auto *model
            = qobject_cast<db::DataSetModel *>(widget<QTableView>("dbgGirisCikis")->model());
        while (model->canFetchMore({}))
            model->fetchMore({});
        QStringList values;
        const int column = model->columnOf(field);
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->data(model->index(row, column)).toString();
        return values;
    }

    // The start-up's road: the window built after the login, which is answered as the user
    // answers it (the language chosen in the login's list when one is given).
    void logInThroughTheWindow(TFMain &station, const QString &language = {})
    {
        LoginSucceeded = false;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (!FLogin || !FLogin->isVisible())
                return;
            answer.stop();
            FLogin->EUserKodu->setText(QStringLiteral("DEMO"));
            FLogin->ESifre->setText(QStringLiteral("1234"));
            if (!language.isEmpty())
                FLogin->DBLLang->setCurrentIndex(
                    FLogin->DBLLang->findData(language, Qt::UserRole, Qt::MatchFixedString));
            FLogin->ESifre->setFocus();
            FLogin->BtnOkClick();
        });
        answer.start();
        station.show();
        QElapsedTimer waited;
        waited.start();
        while (!(LoginSucceeded && station.tGirisCikis && station.tGirisCikis->active())
            && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    std::unique_ptr<TFMain> window;
};

// A user of another language, for one test: the login's language stays behind it otherwise.
class MainWindowInEnglish : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        window.reset();
        db::Connection &setup = *sdm().DBSetup;
        if (!setup.isOpen())
            setup.open();
        setup.execute(QStringLiteral("DELETE FROM LANGDICT"));
        for (const auto &[key, english] : dictionary)
            setup.execute(QStringLiteral("INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN) "
                                         "VALUES (NULL,0,?,?)"),
                { QString::fromUtf8(key), QString::fromUtf8(english) });
    }
    void TearDown() override
    {
        UserLanguage = QStringLiteral("tr");
        TranslationOn = false;
        MainWindow::TearDown();
    }

    QStringList storedKeys()
    {
        QStringList keys;
        QSqlQuery q = sdm().DBSetup->run(QStringLiteral("SELECT TR FROM LANGDICT ORDER BY TR"));
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }

    static constexpr std::pair<const char *, const char *> dictionary[] = {
        { "KART KONTROL", "Check Card" },
        { "KART BILGILERI", "Card Details" },
        { "GIRIS", "ENTRY" },
        { "GIRIS CIKIS LISTESI", "Pass List" },
        { "TANIMLAR", "Definitions" },
    };
};

} // namespace

TEST_F(MainWindow, ComponentsCarryTheirCaptions)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("FMain"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vorlane Giriş Çıkış Kontrol"));
    const struct
    {
        const char *name;
        const char *caption;
    } buttons[] = { { "btnKartOku", "Kart Kontrol" }, { "btnGiris", "GİRİŞ" },
        { "btnCikis", "ÇIKIŞ" }, { "btnBul", "Oda No İle Bul" } };
    for (const auto &b : buttons)
        EXPECT_EQ(widget<QPushButton>(b.name)->text(), QString::fromUtf8(b.caption)) << b.name;
    EXPECT_EQ(
        widget<QLineEdit>("txtKartNo")->placeholderText(), QStringLiteral("Kartı okutunuz..."));
    EXPECT_TRUE(widget<QLineEdit>("txtOdaNo")->isReadOnly());
    EXPECT_TRUE(widget<QLineEdit>("txtMisafir")->isReadOnly());
    EXPECT_TRUE(widget<QDateEdit>("txtCiTarihi")->isReadOnly());
    EXPECT_EQ(widget<QLabel>("LOdaNo")->text(), QStringLiteral("Oda No :"));
    EXPECT_EQ(widget<QLabel>("cxLabel3")->text(), QStringLiteral("Ayrılış :"));
}

TEST_F(MainWindow, CardOfAnInHouseGuestFillsTheStayAndStoresNothing)
{
    const struct
    {
        const char *card;
        const char *room;
        const char *guest;
        const char *kno;
    } cases[] = {
        { "100001", "101", "Ahmet Yılmaz", "1001" },
        { "100003", "102", "Şükrü Çağlar", "1002" },
        { "100004", "103", "Liam O'Brien", "1003" },
    };
    for (const auto &c : cases) {
        readCard(QString::fromUtf8(c.card));
        EXPECT_EQ(text("txtOdaNo"), QString::fromUtf8(c.room)) << c.card;
        EXPECT_EQ(text("txtMisafir"), QString::fromUtf8(c.guest)) << c.card;
        EXPECT_EQ(widget<QLabel>("LKno")->text(), QString::fromUtf8(c.kno)) << c.card;
        EXPECT_EQ(widget<QDateEdit>("txtCiTarihi")->date(), businessDate().addDays(-2));
        EXPECT_EQ(widget<QDateEdit>("txtCoutTarihi")->date(), businessDate().addDays(3));
        EXPECT_EQ(text("txtKartNo"), QString::fromUtf8(c.card));
    }
    EXPECT_EQ(passCount(), 0);
    EXPECT_TRUE(recorder().messages.isEmpty());
}

// The reservation number appears beside the room: the room field, its button and the dates keep
// their place and size whether a stay is shown or not.
TEST_F(MainWindow, StayFieldsKeepTheirPlaceWhenTheReservationNumberAppears)
{
    showActive();
    const auto geometries = [this] {
        QList<QRect> rects;
        for (const char *name : { "txtOdaNo", "btnBul", "txtCiTarihi", "txtCoutTarihi" })
            rects << widget<QWidget>(name)->geometry();
        return rects;
    };
    // Laid out at once: running the event loop here would ask for the login.
    window->layout()->activate();
    const QList<QRect> empty = geometries();
    for (const char *card : { "100003", "100001" }) {
        readCard(QString::fromLatin1(card));
        ASSERT_FALSE(widget<QLabel>("LKno")->text().isEmpty()) << card;
        window->layout()->activate();
        EXPECT_EQ(geometries(), empty) << card;
        const QLabel *kno = widget<QLabel>("LKno");
        EXPECT_GE(kno->width(), kno->fontMetrics().horizontalAdvance(kno->text())) << card;
    }
}

TEST_F(MainWindow, UnknownCardsFindNothingAndStoreNothing)
{
    readCard(QStringLiteral("100001"));
    const QString cards[] = {
        QStringLiteral("999999"),
        QStringLiteral("100005"), // the guest has left
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("100001'--"),
        QString(200, QLatin1Char('7')),
        QStringLiteral("ŞĞÜİıçö"),
    };
    for (const QString &card : cards) {
        recorder().clear();
        widget<QLineEdit>("txtKartNo")->setText(card);
        EXPECT_THROW(window->btnKartOkuClick(), ui::SilentAbort) << card.toStdString();
        EXPECT_EQ(
            recorder().texts(), QStringList { QStringLiteral("Kart Sistemde Tanımlı Değil") });
        EXPECT_EQ(text("txtOdaNo"), QString());
        EXPECT_EQ(text("txtMisafir"), QString());
        EXPECT_EQ(widget<QLabel>("LKno")->text(), QString());
        // The minimum date is the empty one: no date of the last guest stays.
        EXPECT_EQ(widget<QDateEdit>("txtCiTarihi")->date(), QDate(1899, 12, 30));
        EXPECT_EQ(widget<QDateEdit>("txtCoutTarihi")->date(), QDate(1899, 12, 30));
    }
    // Blanks alone are no card number.
    for (const QString &empty : { QString(), QStringLiteral("  ") }) {
        recorder().clear();
        widget<QLineEdit>("txtKartNo")->setText(empty);
        EXPECT_THROW(window->btnKartOkuClick(), ui::SilentAbort);
        EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Kartı Okutunuz") });
    }
    EXPECT_EQ(passCount(), 0);
}

TEST_F(MainWindow, CardWithBlanksAroundItIsFound)
{
    for (const char *card : { " 100004", "100004 ", "\t100004\r\n", "  100004  " }) {
        SCOPED_TRACE(card);
        recorder().clear();
        widget<QLineEdit>("txtKartNo")->setText(QString::fromLatin1(card));
        window->btnKartOkuClick();
        EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
        EXPECT_EQ(text("txtMisafir"), QStringLiteral("Liam O'Brien"));
        EXPECT_EQ(text("txtKartNo"), QStringLiteral("100004"));
    }
}

TEST_F(MainWindow, EntryStoresOnePassWithBusinessDateAndTimeOfDay)
{
    readCard(QStringLiteral("100003"));
    widget<QPushButton>("btnGiris")->click();

    auto pass = sdm().OpenQuery(
        QStringLiteral("SELECT KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT FROM RESGIRISCIKIS"));
    ASSERT_EQ(pass->recordCount(), 1);
    EXPECT_EQ(pass->fieldByName(QStringLiteral("KNO"))->asInteger(), 1002);
    EXPECT_EQ(pass->fieldByName(QStringLiteral("ODANO"))->asString(), QStringLiteral("102"));
    EXPECT_EQ(
        pass->fieldByName(QStringLiteral("MISAFIR"))->asString(), QStringLiteral("Şükrü Çağlar"));
    EXPECT_EQ(pass->fieldByName(QStringLiteral("GECISTURU"))->asString(), QStringLiteral("GIRIS"));
    // Stored as the texts the front office's programs compare with.
    EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT TARIH FROM RESGIRISCIKIS")).toString(),
        QStringLiteral("2024-05-17"));
    EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT SAAT FROM RESGIRISCIKIS")).toString(),
        QStringLiteral("1899-12-30 10:30:00"));

    // The stay fields are cleared, so a second press has nothing to store.
    EXPECT_EQ(text("txtOdaNo"), QString());
    EXPECT_EQ(text("txtKartNo"), QStringLiteral("100003"));
    EXPECT_THROW(window->btnGirisClick(), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Oda Kartını Okutunuz.") });
    EXPECT_EQ(passCount(), 1);

    readCard(QStringLiteral("100003"));
    widget<QPushButton>("btnCikis")->click();
    EXPECT_EQ(passCount(), 2);
    // The newest first.
    EXPECT_EQ(gridColumn(QStringLiteral("GECISTURU")),
        (QStringList { QStringLiteral("CIKIS"), QStringLiteral("GIRIS") }));
    EXPECT_EQ(gridColumn(QStringLiteral("MISAFIR")).value(1), QStringLiteral("Şükrü Çağlar"));
}

TEST_F(MainWindow, GridShowsOnlyTheBusinessDatesPasses)
{
    const char *insert = "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) "
                         "VALUES (1,'101','Dün','GIRIS',?,'1899-12-30 08:00:00')";
    sdm().DB->execute(QString::fromLatin1(insert), { QStringLiteral("2024-05-16") });
    sdm().DB->execute(QString::fromLatin1(insert), { QStringLiteral("2024-05-17") });
    sdm().DB->execute(QString::fromLatin1(insert), { QStringLiteral("2024-05-18") });
    window = std::make_unique<TFMain>();
    window->OpenGirisCikis();
    EXPECT_EQ(gridColumn(QStringLiteral("TARIH")).size(), 1);
    EXPECT_EQ(window->tGirisCikis->fieldByName(QStringLiteral("TARIH"))->asDateTime().date(),
        businessDate());
}

TEST_F(MainWindow, RoomSearchChecksTheRoomsHighestCard)
{
    auto *room = widget<QLineEdit>("txtOdaNo");
    doubleClick(room);
    EXPECT_FALSE(room->isReadOnly());

    room->setText(QStringLiteral("101"));
    window->btnBulClick();
    EXPECT_EQ(text("txtKartNo"), QStringLiteral("100002"));
    EXPECT_EQ(text("txtMisafir"), QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(text("txtOdaNo"), QStringLiteral("101"));

    const struct
    {
        const char *room;
        const char *message;
    } refusals[] = {
        { "", "Oda Numarası Girilmedi" },
        { "999", "Oda Bulunamadı!" },
        { "104", "104 Nolu Odaya Tanımlı Kart Bulunmamaktadır." },
        { "1' OR '1'='1", "Oda Bulunamadı!" },
    };
    for (const auto &r : refusals) {
        recorder().clear();
        room->setText(QString::fromUtf8(r.room));
        EXPECT_THROW(window->btnBulClick(), ui::SilentAbort) << r.room;
        EXPECT_EQ(recorder().texts(), QStringList { QString::fromUtf8(r.message) }) << r.room;
    }
    doubleClick(room);
    EXPECT_TRUE(room->isReadOnly());
    EXPECT_EQ(passCount(), 0);
}

TEST_F(MainWindow, PassStoresOnlyTheStayTheLastCheckFound)
{
    // After the card of room 101 the room field is changed one way or another, then "GİRİŞ".
    const char *const noGuest = nullptr; // the pass names the room that has no found guest
    const struct
    {
        const char *room;
        bool typed; // typed by the user, else set by the program (no edit signal)
        const char *searchMessage; // null: "Oda No İle Bul" is not pressed
        const char *passMessage;
    } cases[] = {
        { "999", true, "Oda Bulunamadı!", noGuest },
        { "104", true, "104 Nolu Odaya Tanımlı Kart Bulunmamaktadır.", noGuest },
        { "", true, "Oda Numarası Girilmedi", "Oda Kartını Okutunuz." },
        { "102", true, nullptr, noGuest },
        { "103", false, nullptr, noGuest },
        { "", true, nullptr, "Oda Kartını Okutunuz." },
    };
    for (const auto &c : cases) {
        const QString room = QString::fromUtf8(c.room);
        readCard(QStringLiteral("100001"));
        ASSERT_EQ(text("txtMisafir"), QStringLiteral("Ahmet Yılmaz"));
        recorder().clear();
        if (c.typed)
            typeRoom(room);
        else
            widget<QLineEdit>("txtOdaNo")->setText(room);
        QStringList expected;
        if (c.searchMessage) {
            EXPECT_THROW(window->btnBulClick(), ui::SilentAbort) << c.room;
            expected << QString::fromUtf8(c.searchMessage);
        }
        expected << (c.passMessage ? QString::fromUtf8(c.passMessage)
                                   : room
                    + QStringLiteral(" Nolu Oda İçin Misafir Seçilmedi. Kartı Okutunuz "
                                     "veya \"Oda No İle Bul\" İle Arayınız."));
        if (c.typed || c.searchMessage) {
            // The card's guest no longer stands beside the room.
            EXPECT_EQ(text("txtMisafir"), QString()) << c.room;
            EXPECT_EQ(widget<QLabel>("LKno")->text(), QString()) << c.room;
        }
        EXPECT_THROW(window->btnGirisClick(), ui::SilentAbort) << c.room;
        EXPECT_EQ(recorder().texts(), expected) << c.room;
        EXPECT_EQ(passCount(), 0) << c.room;
        if (!widget<QLineEdit>("txtOdaNo")->isReadOnly())
            doubleClick(widget<QLineEdit>("txtOdaNo"));
    }

    // A typed room, once found, stores its own stay.
    readCard(QStringLiteral("100001"));
    typeRoom(QStringLiteral("102"));
    window->btnBulClick();
    EXPECT_EQ(text("txtKartNo"), QStringLiteral("100003"));
    window->btnGirisClick();
    auto pass = sdm().OpenQuery(QStringLiteral("SELECT KNO,ODANO,MISAFIR FROM RESGIRISCIKIS"));
    ASSERT_EQ(pass->recordCount(), 1);
    EXPECT_EQ(pass->fieldByName(QStringLiteral("KNO"))->asInteger(), 1002);
    EXPECT_EQ(pass->fieldByName(QStringLiteral("ODANO"))->asString(), QStringLiteral("102"));
    EXPECT_EQ(
        pass->fieldByName(QStringLiteral("MISAFIR"))->asString(), QStringLiteral("Şükrü Çağlar"));
}

TEST_F(MainWindow, CardReaderNeedsNoKeysButTheCardsAndEnter)
{
    showActive();
    auto *card = widget<QLineEdit>("txtKartNo");
    const auto expectReady = [&](const char *after) {
        EXPECT_EQ(QApplication::focusWidget(), card) << after;
        EXPECT_EQ(card->selectedText(), card->text()) << after;
    };

    // Card after card, and a card after a refused one.
    const struct
    {
        const char *card;
        const char *guest;
    } reads[] = {
        { "100001", "Ahmet Yılmaz" },
        { "100003", "Şükrü Çağlar" },
        { "999999", "" },
        { "100004", "Liam O'Brien" },
    };
    for (const auto &r : reads) {
        readerTypes(QString::fromUtf8(r.card));
        EXPECT_EQ(card->text(), QString::fromUtf8(r.card));
        EXPECT_EQ(text("txtMisafir"), QString::fromUtf8(r.guest)) << r.card;
        expectReady(r.card);
    }
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Kart Sistemde Tanımlı Değil") });

    // A click on "GİRİŞ" leaves the reader its field.
    mouseClick(widget<QPushButton>("btnGiris"));
    EXPECT_EQ(passCount(), 1);
    expectReady("click on GİRİŞ");

    // The keyboard reaches the pass buttons; each shows its focus and takes Space or Enter.
    readerTypes(QStringLiteral("100003"));
    tapKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>("btnGiris"));
    tapKey(Qt::Key_Space, QStringLiteral(" "));
    expectReady("Space on GİRİŞ");
    readerTypes(QStringLiteral("100001"));
    tapKey(Qt::Key_Tab);
    tapKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>("btnCikis"));
    tapKey(Qt::Key_Return, QStringLiteral("\r"));
    expectReady("Enter on ÇIKIŞ");
    EXPECT_EQ(gridColumn(QStringLiteral("MISAFIR")),
        (QStringList { QStringLiteral("Ahmet Yılmaz"), QStringLiteral("Şükrü Çağlar"),
            QStringLiteral("Liam O'Brien") }));
    EXPECT_EQ(gridColumn(QStringLiteral("GECISTURU")),
        (QStringList {
            QStringLiteral("CIKIS"), QStringLiteral("GIRIS"), QStringLiteral("GIRIS") }));

    // A pass refused still hands the field back, and so does a room search.
    EXPECT_THROW(window->btnCikisClick(), ui::SilentAbort);
    expectReady("refused pass");
    typeRoom(QStringLiteral("102"));
    mouseClick(widget<QPushButton>("btnBul"));
    EXPECT_EQ(card->text(), QStringLiteral("100003"));
    expectReady("room search");

    // With the focus left on the button, this Space would store the pass again. A minute on,
    // the same guest's second entry is no repeat to ask about.
    sys::Clock::setFixed(sys::Clock::now().addSecs(61));
    mouseClick(widget<QPushButton>("btnGiris"));
    EXPECT_EQ(passCount(), 4);
    tapKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(passCount(), 4);
}

// The station ends with its main window: every other window goes first, through its own
// closing; one that will not close keeps the station open.
TEST_F(MainWindow, ClosingTheMainWindowLeavesNoOtherWindowOpen)
{
    class Window : public QWidget
    {
    public:
        bool keep = false;

    protected:
        void closeEvent(QCloseEvent *event) override
        {
            if (keep)
                event->ignore();
        }
    };
    for (bool keep : { true, false }) {
        SCOPED_TRACE(keep ? "a window that stays" : "windows that go");
        showActive();
        TFLangDict dictionary;
        dictionary.show();
        Window other;
        other.keep = keep;
        other.show();
        QApplication::processEvents();
        window->close();
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), keep);
        EXPECT_EQ(other.isVisible(), keep);
        if (!keep) {
            EXPECT_FALSE(dictionary.isVisible());
        }
        other.keep = false;
        other.close();
    }
}

TEST_F(MainWindow, DayListShowsEveryStationsPassesWithTheNewOneInView)
{
    showActive();
    auto *grid = widget<QTableView>("dbgGirisCikis");
    // More passes than the grid shows, and than it takes from the list at once.
    otherStationPasses(QStringLiteral("Öbür İstasyon"), 300);
    for (const char *kind : { "GIRIS", "CIKIS" }) {
        readerTypes(QStringLiteral("100001"));
        mouseClick(widget<QPushButton>(qstrcmp(kind, "GIRIS") == 0 ? "btnGiris" : "btnCikis"));
        const int newest
            = sdm().DB->scalar(QStringLiteral("SELECT MAX(ID) FROM RESGIRISCIKIS")).toInt();
        const int all
            = sdm().DB->scalar(QStringLiteral("SELECT COUNT(*) FROM RESGIRISCIKIS")).toInt();

        const QModelIndex current = grid->currentIndex();
        ASSERT_TRUE(current.isValid()) << kind;
        auto *model = qobject_cast<db::DataSetModel *>(grid->model());
        EXPECT_EQ(
            model->data(model->index(current.row(), model->columnOf(QStringLiteral("ID")))).toInt(),
            newest)
            << kind;
        EXPECT_EQ(
            model->data(model->index(current.row(), model->columnOf(QStringLiteral("GECISTURU"))))
                .toString(),
            QString::fromLatin1(kind));
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(current.row(), {})) << kind;
        const QRect shown = grid->visualRect(current);
        EXPECT_TRUE(grid->viewport()->rect().contains(shown.center())) << kind;
        EXPECT_EQ(gridColumn(QStringLiteral("ID")).size(), all) << kind;
        otherStationPasses(QStringLiteral("Öbür İstasyon"));
    }
    EXPECT_EQ(gridColumn(QStringLiteral("MISAFIR")).count(QStringLiteral("Öbür İstasyon")), 301);
}

// A pass retried after a crash, or pressed twice, finds the one stored: within the setting's
// seconds the same guest's pass of the same kind asks first, and No (the default) stores none.
TEST_F(MainWindow, APassRepeatedWithinTheSettingsSecondsAsksFirst)
{
    readCard(QStringLiteral("100003"));
    widget<QPushButton>("btnGiris")->click();
    ASSERT_EQ(passCount(), 1);
    const struct
    {
        const char *button;
        int secondsLater;
        int answer; // -1: no question
        int passes;
    } cases[] = {
        { "btnGiris", 0, mrNo, 1 },
        { "btnGiris", 20, mrYes, 2 },
        { "btnCikis", 0, -1, 3 }, // another kind
        { "btnCikis", 60, mrNo, 3 },
        { "btnCikis", 61, -1, 4 }, // a minute after the last exit
    };
    const QDateTime start = sys::Clock::now();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.secondsLater));
        sys::Clock::setFixed(start.addSecs(c.secondsLater));
        recorder().clear();
        if (c.answer >= 0)
            recorder().answer(c.answer);
        readCard(QStringLiteral("100003"));
        widget<QPushButton>(c.button)->click();
        EXPECT_EQ(passCount(), c.passes);
        if (c.answer < 0) {
            EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("|"));
        } else {
            ASSERT_EQ(recorder().messages.size(), 1);
            EXPECT_EQ(recorder().messages.first().defaultButton, mrNo);
            EXPECT_TRUE(recorder().messages.first().text.contains(
                QStringLiteral("Şükrü Çağlar için")))
                << qPrintable(recorder().messages.first().text);
        }
    }
    // Set to 0 it never asks.
    sdm().WriteConfig(QStringLiteral("Sistem"),
        QStringLiteral("Tekrarlanan Gecis Uyari Suresi (sn)"), QStringLiteral("0"));
    recorder().clear();
    readCard(QStringLiteral("100003"));
    widget<QPushButton>("btnCikis")->click();
    EXPECT_EQ(passCount(), 5);
    EXPECT_TRUE(recorder().messages.isEmpty());
}

// A transaction left open on the company connection (a statement typed somewhere) would take
// the pass with it at exit: the pass commits on its own, as a second connection sees.
TEST_F(MainWindow, APassIsAcknowledgedOnlyOnceItsOwnCommitIsInTheFile)
{
    readCard(QStringLiteral("100003"));
    {
        // SQLite's own word for what a typed statement left behind, not a station text.
        const db::ServerTextCapturePause sqliteOnly;
        sdm().DB->execute(QStringLiteral("BEGIN"));
    }
    widget<QPushButton>("btnGiris")->click();
    db::Connection other;
    other.setBaseFolder(sdm().DB->baseFolder());
    other.setConnectionString(sdm().DB->connectionString());
    other.open();
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM RESGIRISCIKIS")).toInt(), 1);
    EXPECT_FALSE(sdm().DB->rollbackLeftTransaction());
    EXPECT_EQ(gridColumn(QStringLiteral("GECISTURU")), QStringList { QStringLiteral("GIRIS") });
}

// After a restart the day's list shows the newest pass first, and those of the last minutes
// selected, so the desk sees what a crash left stored.
TEST_F(MainWindow, AfterARestartTheLastMinutesPassesAreShownFirstAndSelected)
{
    for (const char *time : { "09:00:00", "10:26:00", "10:29:30" })
        sdm().DB->execute(QStringLiteral("INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,"
                                         "TARIH,SAAT) VALUES (1,'101','Ahmet Yılmaz','GIRIS',"
                                         "'2024-05-17',?)"),
            { QStringLiteral("1899-12-30 ") + QLatin1String(time) });
    window = std::make_unique<TFMain>();
    window->OpenGirisCikis();
    window->markRecentPasses();
    auto *grid = widget<QTableView>("dbgGirisCikis");
    const auto selected = [grid](int row) { return grid->selectionModel()->isRowSelected(row, {}); };
    EXPECT_EQ(gridColumn(QStringLiteral("ID")), (QStringList { "3", "2", "1" }));
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(2));
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(MainWindow, FailedPassKeepsTheStayOnScreen)
{
    readCard(QStringLiteral("100001"));
    sdm().DB->execute(QStringLiteral("DROP TABLE RESGIRISCIKIS"));
    EXPECT_THROW(window->btnGirisClick(), std::exception);
    EXPECT_EQ(text("txtOdaNo"), QStringLiteral("101"));
    EXPECT_EQ(text("txtMisafir"), QStringLiteral("Ahmet Yılmaz"));
    EXPECT_EQ(window->tGirisCikis->state(), db::dsBrowse);

    // Once the table is back the same press stores the pass.
    window->OpenGirisCikis();
    window->btnGirisClick();
    EXPECT_EQ(passCount(), 1);
}

// The open connection would write into the removed files and lose the pass with them.
TEST_F(MainWindow, PassIntoARemovedDatabaseFolderIsRefusedUntilTheFileIsBack)
{
    readCard(QStringLiteral("100001"));
    // A copy made by another program, as an administrator's backup is.
    QProcess copy;
    copy.start(QStringLiteral("cp"),
        { QStringLiteral("-a"), path(QStringLiteral("DB")), path(QStringLiteral("DB.yedek")) });
    ASSERT_TRUE(copy.waitForFinished(30000));
    ASSERT_EQ(copy.exitCode(), 0);
    ASSERT_TRUE(QDir(path(QStringLiteral("DB"))).removeRecursively());

    const db::Error e = errorOf([&] { window->btnGirisClick(); });
    EXPECT_EQ(e.nativeCode(), QStringLiteral("MOVED"));
    // Named as the administrator finds it: the company database of the server folder.
    EXPECT_TRUE(e.serverMessage().contains(path(QStringLiteral("DB/OTEL.sqlite")))) << e.what();
    EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("Kayıt yapılmadı"))) << e.what();
    EXPECT_EQ(text("txtOdaNo"), QStringLiteral("101"));
    EXPECT_EQ(text("txtMisafir"), QStringLiteral("Ahmet Yılmaz"));
    EXPECT_TRUE(gridColumn(QStringLiteral("ID")).isEmpty());

    // The file is back: the same press stores the pass, in that file.
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("DB.yedek")), path(QStringLiteral("DB"))));
    window->btnGirisClick();
    EXPECT_EQ(passCount(), 1);
    EXPECT_EQ(
        gridColumn(QStringLiteral("MISAFIR")), QStringList { QStringLiteral("Ahmet Yılmaz") });
    EXPECT_TRUE(recorder().messages.isEmpty());
}

// Another station or program takes the company database's write lock (other.beginTrans()).
class MainWindowLocked : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        other.setBaseFolder(sdm().DB->baseFolder());
        other.setConnectionString(sdm().DB->connectionString());
        other.open();
    }
    void TearDown() override
    {
        other.close();
        MainWindow::TearDown();
    }
    void setLockWait(const char *seconds)
    {
        sdm().WriteConfig(QStringLiteral("Sistem"),
            QStringLiteral("Veritabani Kilit Bekleme Suresi"), QString::fromLatin1(seconds));
    }
    db::Connection other;
};

TEST_F(MainWindowLocked, PassGivesUpAfterTheSettingsWaitAndKeepsTheStay)
{
    EXPECT_EQ(TFMain::PassLockWaitSeconds(), 5); // the default, now in CONFIG
    setLockWait("1");
    other.beginTrans();
    readCard(QStringLiteral("100001"));
    const db::Error e = errorOf([&] { window->btnGirisClick(); });
    EXPECT_EQ(e.nativeCode().toInt() & 0xff, 5) << e.what(); // SQLITE_BUSY
    EXPECT_TRUE(e.serverMessage().startsWith(QStringLiteral("Veritabanı kilitli"))) << e.what();
    EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("1 sn beklendi"))) << e.what();
    EXPECT_EQ(text("txtMisafir"), QStringLiteral("Ahmet Yılmaz"));
    EXPECT_EQ(window->tGirisCikis->state(), db::dsBrowse);
    // The pass's bound is the pass's own: the connection is back to its own wait.
    EXPECT_EQ(sdm().DB->busyWaitLimit(), sdm().DB->commandTimeout() * 1000);

    other.commitTrans();
    window->btnGirisClick();
    EXPECT_EQ(passCount(), 1);
}

TEST_F(MainWindowLocked, WaitWindowsDurdurEndsTheWaitAtOnce)
{
    setLockWait("600");
    other.beginTrans();
    readCard(QStringLiteral("100003"));
    // The windows keep taking events while the pass waits: the wait window shows and its
    // "Durdur" is pressed.
    WaitStopper durdur;
    const db::Error e = errorOf([&] { window->btnGirisClick(); });
    durdur.stop();
    EXPECT_GT(durdur.shown, 0);
    EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("bekleme durduruldu"))) << e.what();
    EXPECT_EQ(text("txtMisafir"), QStringLiteral("Şükrü Çağlar"));
    other.rollbackTrans();
    EXPECT_EQ(passCount(), 0);
}

TEST_F(MainWindow, PassTableIsCreatedWithItsDateIndex)
{
    sdm().DB->execute(QStringLiteral("DROP TABLE RESGIRISCIKIS"));
    window->OpenGirisCikis();
    EXPECT_TRUE(sdm().DB->tableExists(QStringLiteral("RESGIRISCIKIS")));
    EXPECT_EQ(sdm()
                  .DB
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                          "type='index' AND name='IX_RESGIRISCIKIS_TARIH'"))
                  .toInt(),
        1);
    EXPECT_EQ(sdm().DB->fieldNames(QStringLiteral("RESGIRISCIKIS")),
        (QStringList { "ID", "KNO", "ODANO", "MISAFIR", "GECISTURU", "TARIH", "SAAT" }));
}

TEST(MainWindowSql, SqlServerCreatesThePassTableAndItsKeys)
{
    db::Connection server;
    server.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=HOST;Initial "
                                              "Catalog=OTEL;User ID=sa;Password=x"));
    const QStringList sql = TFMain::GirisCikisTableSql(server);
    ASSERT_EQ(sql.size(), 3);
    EXPECT_EQ(sql[0],
        QStringLiteral("if not exists (select * from sysobjects where id = "
                       "object_id(N'[dbo].[RESGIRISCIKIS]') and OBJECTPROPERTY(id, "
                       "N'IsUserTable') = 1) CREATE TABLE [dbo].[RESGIRISCIKIS] (   ID INT "
                       "IDENTITY(1,1),\r  KNO INT,\r  ODANO VARCHAR(20),\r  MISAFIR "
                       "VARCHAR(255),\r  GECISTURU VARCHAR(10),\r  TARIH DATETIME,\r  SAAT "
                       "DATETIME)"));
    EXPECT_EQ(sql[1],
        QStringLiteral("IF  NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = "
                       "OBJECT_ID(N'RESGIRISCIKIS') AND name = N'PK_RESGIRISCIKIS')   ALTER "
                       "TABLE [dbo].[RESGIRISCIKIS] WITH NOCHECK ADD CONSTRAINT "
                       "[PK_RESGIRISCIKIS] PRIMARY KEY  CLUSTERED \t( [ID] )  ON [PRIMARY] "
                       ",\tCONSTRAINT [IX_RESGIRISCIKIS] UNIQUE  NONCLUSTERED \t(\t\t[ID] "
                       "\t)  ON [PRIMARY] "));
    EXPECT_TRUE(sql[2].contains(QStringLiteral("CREATE INDEX [IX_RESGIRISCIKIS_TARIH]")));
}

TEST(MainWindowSql, CardAndRoomQueriesAsTheServerGetsThem)
{
    // The card is bound: the server gets the placeholder, never the card's text.
    const db::ParsedCommand card = db::parseCommandText(TFMain::CardCheckSql());
    EXPECT_EQ(card.sql,
        QStringLiteral("SELECT RK.REZKISIID,RK.AD,RK.SOYAD,R.ODANO,R.KNO,R.CITARIHI,R.COUTTARIHI "
                       "FROM REZKISI AS RK, RES AS R WHERE RK.KNO=R.KNO AND R.DURUM='I' AND "
                       "RK.MKARTNO=? "));
    EXPECT_EQ(card.names, QStringList { QStringLiteral("KARTNO") });

    // The room is quoted; a quote in it stays inside the literal.
    const struct
    {
        const char *room;
        const char *literal;
    } rooms[] = { { "101", "'101'" }, { "1'01", "'1''01'" }, { "", "''" } };
    for (const auto &r : rooms)
        EXPECT_EQ(TFMain::RoomCardSql(QString::fromUtf8(r.room)),
            QStringLiteral("SELECT TOP 1 RK.MKARTNO AS KARTNO FROM CIN AS R, REZKISI AS RK WHERE "
                           "R.KNO=RK.KNO AND R.ODANO=")
                + QString::fromUtf8(r.literal) + QStringLiteral(" ORDER BY KARTNO DESC"))
            << r.room;
}

TEST_F(MainWindow, PassListIsBoldWhenTheSettingsSaySo)
{
    auto *passes = widget<QTableView>("dbgGirisCikis");
    EXPECT_FALSE(passes->font().bold());

    const auto listsBold = [this](const char *value) {
        sdm().WriteConfig(QStringLiteral("Sistem"),
            QStringLiteral("Ekranda Listeler Koyu Formatta Gorunsun"), QString::fromLatin1(value));
        sdm().RunStartupSteps(36, 36);
    };
    listsBold("1");
    EXPECT_TRUE(sdm().ListContentBold);
    EXPECT_TRUE(grid::listContentBold());
    window = std::make_unique<TFMain>();
    passes = widget<QTableView>("dbgGirisCikis");
    EXPECT_TRUE(passes->font().bold());
    EXPECT_FALSE(passes->horizontalHeader()->font().bold());

    listsBold("0");
    EXPECT_FALSE(grid::listContentBold());
    window = std::make_unique<TFMain>();
    EXPECT_FALSE(widget<QTableView>("dbgGirisCikis")->font().bold());
}

TEST_F(MainWindow, WholeRoadFromLoginToTheGrid)
{
    window.reset();
    TFMain station;
    logInThroughTheWindow(station);
    ASSERT_TRUE(LoginSucceeded);
    ASSERT_TRUE(station.tGirisCikis->active());
    EXPECT_EQ(sdm().User, QStringLiteral("DEMO"));

    auto *card = station.findChild<QLineEdit *>(QStringLiteral("txtKartNo"));
    typeText(card, QStringLiteral("100004"));
    pressKey(card, Qt::Key_Return);
    EXPECT_EQ(station.findChild<QLineEdit *>(QStringLiteral("txtMisafir"))->text(),
        QStringLiteral("Liam O'Brien"));
    station.findChild<QPushButton *>(QStringLiteral("btnGiris"))->click();
    EXPECT_EQ(
        station.findChild<QTableView *>(QStringLiteral("dbgGirisCikis"))->model()->rowCount(), 1);
    EXPECT_EQ(passCount(), 1);
    EXPECT_TRUE(recorder().messages.isEmpty());
    EXPECT_EQ(ui::qtLanguage(), QStringLiteral("tr"));
    station.close();
}

// Run as a child by the test below: one station posting passes into the given program folder.
TEST(MainWindowWorker, PostsPasses)
{
    const QString folder = qEnvironmentVariable("VORLANE_PASS_WORKER_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of StationsPostAtTheSameMoment";
    MessageRecorderGuard messages;
    TFSDM::SetProgramFolderPath(folder);
    auto sdm = std::make_unique<TFSDM>();
    FSDM = sdm.get();
    {
        TFMain station;
        station.OpenGirisCikis();
        for (int i = 0; i < 50; ++i) {
            station.findChild<QLineEdit *>(QStringLiteral("txtKartNo"))
                ->setText(qEnvironmentVariable("VORLANE_PASS_WORKER_CARD"));
            station.btnKartOkuClick();
            station.btnGirisClick();
        }
    }
    EXPECT_TRUE(messages.recorder.messages.isEmpty());
    sdm.reset();
    FSDM = nullptr;
}

TEST_F(MainWindow, StationsPostAtTheSameMoment)
{
    // Each station posts one guest's entry over and over: no repeat question here.
    sdm().WriteConfig(QStringLiteral("Sistem"),
        QStringLiteral("Tekrarlanan Gecis Uyari Suresi (sn)"), QStringLiteral("0"));
    window.reset();
    stopStation();
    QProcess stations[2];
    const QString cards[2] = { QStringLiteral("100001"), QStringLiteral("100003") };
    const QString guests[2] = { QStringLiteral("Ahmet Yılmaz"), QStringLiteral("Şükrü Çağlar") };
    for (int n = 0; n < 2; ++n) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLANE_PASS_WORKER_FOLDER"), folder().path());
        env.insert(QStringLiteral("VORLANE_PASS_WORKER_CARD"), cards[n]);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        stations[n].setProcessEnvironment(env);
        stations[n].start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=MainWindowWorker.PostsPasses") });
    }
    for (QProcess &p : stations) {
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
    startStation();
    EXPECT_EQ(passCount(), 100);
    EXPECT_EQ(
        sdm().DB->scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM RESGIRISCIKIS")).toInt(),
        100);
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(sdm()
                      .DB
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM RESGIRISCIKIS WHERE MISAFIR=?"),
                          { guests[n] })
                      .toInt(),
            50);
}

TEST_F(MainWindow, PassListOpensTheWholePassTableInTheStandardFormUnderTheRights)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    const char *insert = "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) "
                         "VALUES (1,'101','Dün','GIRIS',?,'1899-12-30 08:00:00')";
    sdm().DB->execute(QString::fromLatin1(insert), { QStringLiteral("2024-05-16") });
    sdm().DB->execute(QString::fromLatin1(insert), { QStringLiteral("2024-05-17") });
    sdm().UserG = QStringLiteral("GENEL");
    // Rights come from USERD alone, whatever level an earlier login left.
    UserLevel = 0;
    const QString caption = QStringLiteral("Giriş Çıkış Listeleri");

    // Without the list right the list does not open.
    widget<QAction>("GirikListesi1")->trigger();
    EXPECT_EQ(recorder().texts(),
        QStringList { QStringLiteral("GENEL Kodlu Grup veya Kullanıcının Giriş Çıkış Listeleri "
                                     "Formunu Açma Yetkisi Yok") });

    sdm().DB->execute(
        QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,SEC) VALUES ('GENEL',?,1,1)"),
        { caption });
    sdm().ClearRightsCache();
    int rows = -1;
    QString table;
    bool canAdd = true, canSelect = false;
    // Acts once the list is up (the opening may run events before its own loop starts).
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *list = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
        if (!list || !list->isVisible())
            return;
        poll.stop();
        table = list->tDBG->eTableName();
        rows = list->tDBG->recordCount();
        canAdd = list->ui->AEkle->isEnabled();
        canSelect = list->ui->ASec->isEnabled();
        list->reject();
    });
    poll.start();
    widget<QAction>("GirikListesi1")->trigger();
    EXPECT_EQ(table, QStringLiteral("RESGIRISCIKIS"));
    // Every day's passes, not only the business date's.
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(canAdd);
    EXPECT_TRUE(canSelect);
}

// A desk reads passes in the list; it neither rewrites nor adds them there.
TEST_F(MainWindow, PassListTakesNoEntryInItsGridAndNoPassWithoutItsFields)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    sdm().UserG = QStringLiteral("GENEL");
    UserLevel = 0;
    // Whatever the rights say, the list's definition takes no pass.
    sdm().DB->execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SEC,COGALT) "
                                     "VALUES ('GENEL',?,1,1,1,1,1)"),
        { QStringLiteral("Giriş Çıkış Listeleri") });
    sdm().ClearRightsCache();
    otherStationPasses(QStringLiteral("Ayşe Kaya"));
    bool editing = true, inserting = true, posted = true;
    bool canAdd = true, canCopy = true, canPaste = true, copied = true;
    QStringList required;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *list = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
        if (!list || !list->isVisible())
            return;
        poll.stop();
        editing = list->ui->DBG->editing();
        inserting = list->ui->DBG->inserting();
        canAdd = list->ui->AEkle->isEnabled();
        canCopy = list->ui->ACogalt->isEnabled();
        canPaste = list->ui->AExceldenOku->isEnabled();
        try {
            list->ACogaltExecute();
        } catch (const ui::SilentAbort &) {
        }
        copied = list->tDBG->state() != db::dsBrowse;
        for (db::Field *f : list->tDBG->fields())
            if (f->required())
                required << f->fieldName();
        // "Ekle" then "Kaydet" with nothing typed.
        list->tDBG->append();
        try {
            list->tDBG->post();
        } catch (const std::exception &) {
            posted = false;
        }
        if (list->tDBG->state() != db::dsBrowse)
            list->tDBG->cancel();
        list->reject();
    });
    poll.start();
    widget<QAction>("GirikListesi1")->trigger();
    EXPECT_FALSE(editing);
    EXPECT_FALSE(inserting);
    EXPECT_FALSE(canAdd);
    EXPECT_FALSE(canCopy);
    EXPECT_FALSE(canPaste);
    EXPECT_FALSE(copied);
    EXPECT_EQ(required, (QStringList { "KNO", "ODANO", "GECISTURU", "TARIH" }));
    EXPECT_FALSE(posted);
    EXPECT_EQ(passCount(), 1);
    EXPECT_EQ(sdm()
                  .DB
                  ->scalar(QStringLiteral("SELECT LGIRIS FROM FORMLAR WHERE "
                                          "FORMADI='RESGIRISCIKIS'"))
                  .toInt(),
        0);
}

// Where a group keeps the delete right, a pass goes only after its question, and leaves its
// trace in LOG.
TEST_F(MainWindow, PassDeletedFromTheListIsAskedForAndLogged)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    sdm().UserG = QStringLiteral("GENEL");
    UserLevel = 0;
    sdm().DB->execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,SIL) VALUES "
                                     "('GENEL',?,1,1)"),
        { QStringLiteral("Giriş Çıkış Listeleri") });
    sdm().ClearRightsCache();
    otherStationPasses(QStringLiteral("Ayşe Kaya"));
    sdm().DB->execute(QStringLiteral("DELETE FROM LOG"));
    sdm().DB->setEUserCode(QStringLiteral("DEMO")); // logged in
    for (int answer : { mrNo, mrYes }) {
        SCOPED_TRACE(answer);
        recorder().clear();
        recorder().answer(answer);
        bool canDelete = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *list = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
            if (!list || !list->isVisible())
                return;
            poll.stop();
            canDelete = list->ui->ASil->isEnabled();
            list->ui->ASil->trigger();
            list->reject();
        });
        poll.start();
        widget<QAction>("GirikListesi1")->trigger();
        EXPECT_TRUE(canDelete);
        EXPECT_EQ(recorder().texts(),
            QStringList { QStringLiteral("1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? ") });
        EXPECT_EQ(passCount(), answer == mrYes ? 0 : 1);
        EXPECT_EQ(sdm()
                      .DB
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM LOG WHERE ISLEM='SIL' AND "
                                              "[TABLE]='RESGIRISCIKIS'"))
                      .toInt(),
            answer == mrYes ? 1 : 0);
    }
    sdm().DB->setEUserCode({});
}

// Rows an earlier station made for the list with entry open: only one nobody has touched since
// is closed, and only once.
TEST_F(MainWindow, AnOldPassListRowIsClosedOnlyWhenNobodyChangedIt)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    const char *made
        = "INSERT INTO FORMLAR (FORMADI,TASARIMAKTIF,CAPTION,LBASLIK,LGIRIS,DGIRIS,"
          "ETABLENAME,ZORUNLUALAN) VALUES ('RESGIRISCIKIS',1,?,?,?,0,'RESGIRISCIKIS',?)";
    const QString caption = TFDMSTDTABLO::PassListCaption();
    const struct
    {
        const char *name;
        int lgiris;
        const char *required; // null: none
        bool logged; // an edit of the row in LOG
        int expected;
    } cases[] = {
        { "made with entry open, untouched", 1, nullptr, false, 0 },
        { "changed by an administrator", 1, nullptr, true, 1 },
        { "required fields chosen", 1, "ODANO,", false, 1 },
        { "already closed", 0, nullptr, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sdm().DB->execute(QStringLiteral("DELETE FROM FORMLAR"));
        sdm().DB->execute(QStringLiteral("DELETE FROM LOG"));
        sdm().DB->execute(QString::fromLatin1(made),
            { caption, caption, c.lgiris,
                c.required ? QVariant(QString::fromLatin1(c.required)) : QVariant() });
        if (c.logged)
            sdm().DB->execute(
                QStringLiteral("INSERT INTO LOG (ISLEM,[TABLE],KAYITNO,DEGISIKLIK) VALUES "
                               "('YENILE','FORMLAR','RESGIRISCIKIS','BP : LGIRIS:0->1 / ')"));
        TFDMSTDTABLO::MakePassListForm(*sdm().DB, 1000);
        const QString lgiris = QStringLiteral("SELECT LGIRIS FROM FORMLAR WHERE FORMADI=?");
        EXPECT_EQ(
            sdm().DB->scalar(lgiris, { QStringLiteral("RESGIRISCIKIS") }).toInt(), c.expected);
        EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT COUNT(*) FROM FORMLAR")).toInt(), 1);
        if (c.lgiris == 1 && c.expected == 0) {
            // Once: an administrator who opens the list for entry afterwards keeps it open.
            sdm().DB->execute(QStringLiteral("UPDATE FORMLAR SET LGIRIS=1"));
            TFDMSTDTABLO::MakePassListForm(*sdm().DB, 1000);
            EXPECT_EQ(sdm().DB->scalar(lgiris, { QStringLiteral("RESGIRISCIKIS") }).toInt(), 1);
        }
    }
}

// The open-forms bar shows the forms' captions, which their forms translate: a login that
// translates the main window again stores no key made of the bar's tabs.
TEST_F(MainWindowInEnglish, TheOpenFormsBarAddsNoWordsToTheDictionary)
{
    UserLanguage = QStringLiteral("EN");
    TranslationOn = true;
    sdm().LoadUiDictionary();
    TFMain station;
    sdm().EnsureOpenFormsBar();
    QWidget dictionary;
    sdm().AddFormTab(QStringLiteral("Langauge Dictionary"), &dictionary);
    ASSERT_TRUE(OpenFormsTabBar);
    ASSERT_EQ(OpenFormsTabBar->count(), 1);
    sdm().TranslateComponentTree(&station);
    for (const QString &key : storedKeys())
        EXPECT_FALSE(key.contains(QLatin1Char('"'))) << key.toStdString();
    EXPECT_EQ(OpenFormsTabBar->tabText(0), QStringLiteral("Langauge Dictionary"));
    sdm().RemoveFormTab(&dictionary);
}

TEST_F(MainWindowInEnglish, WindowBuiltAfterTheLoginIsInTheUsersLanguage)
{
    TFMain station(nullptr, TFMain::Build::AfterLogin);
    logInThroughTheWindow(station, QStringLiteral("EN"));
    ASSERT_TRUE(LoginSucceeded);
    ASSERT_EQ(UserLanguage, QStringLiteral("EN"));
    EXPECT_EQ(station.findChild<QPushButton *>(QStringLiteral("btnKartOku"))->text(),
        QStringLiteral("Check Card"));
    EXPECT_EQ(station.findChild<QPushButton *>(QStringLiteral("btnGiris"))->text(),
        QStringLiteral("ENTRY"));
    EXPECT_EQ(station.findChild<QGroupBox *>(QStringLiteral("cxGroupBox1"))->title(),
        QStringLiteral("Card Details"));
    EXPECT_EQ(station.findChild<QAction *>(QStringLiteral("GirikListesi1"))->text(),
        QStringLiteral("Pass List"));
    auto *definitions = station.findChild<QMenu *>(QStringLiteral("mnuTanimlar"));
    ASSERT_NE(definitions, nullptr);
    EXPECT_EQ(definitions->title(), QStringLiteral("Definitions"));
    // Qt's own dialogs are in English for this user, as they are in Turkish for a Turkish one.
    EXPECT_EQ(ui::qtLanguage(), QString());
    // Texts without a translation keep their Turkish, and wait in the dictionary for one.
    EXPECT_EQ(station.findChild<QPushButton *>(QStringLiteral("btnCikis"))->text(),
        QStringLiteral("ÇIKIŞ"));
    EXPECT_TRUE(storedKeys().contains(QStringLiteral("CIKIS")));
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
    station.close();
}

TEST_F(MainWindowInEnglish, WordCollectorReachesTheMainWindowAndClosesItsWaitWindow)
{
    UserLanguage = QStringLiteral("EN");
    TranslationOn = true;
    sdm().LoadUiDictionary();
    TFMain station;
    TFLangDict editor;
    editor.CallerForm = &station;
    editor.dictionaryUi->FormdakiKelimeleriEkle1->trigger();
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
    const QStringList keys = storedKeys();
    for (const char *word : { "KARTI OKUTUNUZ", "ODA NO ILE BUL", "MISAFIR :", "CIKIS" })
        EXPECT_TRUE(keys.contains(QString::fromLatin1(word))) << word;
    // Numbers and counters are no words of any language.
    for (const QString &key : keys)
        EXPECT_TRUE(std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.isLetter(); }))
            << key.toStdString();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("FBekle") && w->isVisible());

    // A form the collector cannot make anew says so, and its wait window goes all the same.
    QDialog stranger;
    stranger.setObjectName(QStringLiteral("FStranger"));
    editor.CallerForm = &stranger;
    recorder().clear();
    editor.dictionaryUi->FormdakiKelimeleriEkle1->trigger();
    EXPECT_EQ(recorder().messages.size(), 1);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("FBekle") && w->isVisible());
}

// The older standard form saves only when it closes itself: hidden with an edit, it is asked as
// the station closes. A save that fails keeps the station open and shows the form on its record.
TEST_F(MainWindow, ClosingTheStationAsksForTheEditOfAnOlderFormThatWasOnlyHidden)
{
    otherStationPasses(QStringLiteral("Ayşe Kaya"));
    const QString question
        = QStringLiteral("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?");
    const struct
    {
        const char *what;
        int answer;
        const char *typed;
        bool refused; // the database refuses the change
        bool closes;
        const char *stored;
    } cases[] = {
        { "stored", mrYes, "Değişen", false, true, "Değişen" },
        { "let go", mrNo, "Değişen", false, true, "Ayşe Kaya" },
        { "refused by the database", mrYes, "Değişen", true, false, "Ayşe Kaya" },
        { "required field empty", mrYes, "", false, false, "Ayşe Kaya" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refused)
            sdm().DB->execute(QStringLiteral("CREATE TRIGGER KILIT BEFORE UPDATE ON RESGIRISCIKIS "
                                             "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"));
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
        auto *form = new TFStdAdo;
        form->setObjectName(QStringLiteral("FResListe"));
        form->tDBG->seteTableName(QStringLiteral("RESGIRISCIKIS"));
        form->show();
        QApplication::processEvents();
        ASSERT_TRUE(form->tDBG->active());
        form->ZorunluAlanlar = QStringList { QStringLiteral("MISAFIR") };
        form->tDBG->edit();
        form->tDBG->fieldByName(QStringLiteral("MISAFIR"))
            ->setAsString(QString::fromUtf8(c.typed));
        form->hide();
        recorder().clear();
        recorder().answer(c.answer);
        EXPECT_EQ(window->close(), c.closes);
        const QStringList texts = recorder().texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), question);
        EXPECT_EQ(texts.size(), c.closes ? 1 : 2) << texts.join('\n').toStdString();
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(form->tDBG->state() != db::dsBrowse, !c.closes);
        EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT MISAFIR FROM RESGIRISCIKIS")).toString(),
            QString::fromUtf8(c.stored));
        if (c.refused)
            sdm().DB->execute(QStringLiteral("DROP TRIGGER KILIT"));
        sdm().DB->execute(QStringLiteral("UPDATE RESGIRISCIKIS SET MISAFIR='Ayşe Kaya'"));
        form->tDBG->cancel();
        delete form;
        window.reset();
    }
}

TEST_F(MainWindow, ClosingTheStationAsksForTheEditOfAFormThatWasOnlyHidden)
{
    otherStationPasses(QStringLiteral("Ayşe Kaya"));
    for (const int answer : { int(mrYes), int(mrNo) }) {
        SCOPED_TRACE(answer == mrYes ? "stored" : "let go");
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
        auto *form = new TFStdDev;
        form->setObjectName(QStringLiteral("RESGIRISCIKIS"));
        form->tDBG->setConnection(sdm().DB);
        form->tDBG->seteTableName(QStringLiteral("RESGIRISCIKIS"));
        form->show();
        QApplication::processEvents();
        ASSERT_TRUE(form->tDBG->active());
        form->tDBG->edit();
        form->tDBG->fieldByName(QStringLiteral("MISAFIR"))->setAsString(QStringLiteral("Değişen"));
        // "Kapat" on the list page of a form beside the main window hides it.
        form->hide();
        recorder().clear();
        recorder().answer(answer);
        window->close();
        EXPECT_EQ(recorder().texts(),
            QStringList { QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?") });
        EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT MISAFIR FROM RESGIRISCIKIS")).toString(),
            answer == mrYes ? QStringLiteral("Değişen") : QStringLiteral("Ayşe Kaya"));
        sdm().DB->execute(QStringLiteral("UPDATE RESGIRISCIKIS SET MISAFIR='Ayşe Kaya'"));
        delete form;
    }
}

// Another station on the same file, here the sqlite3 shell storing passes in a loop, each in a
// write transaction of its own: while it runs, this station's passes all wait their turn and
// are stored, and so are the other's; the list shows both.
TEST_F(MainWindow, PassesOfAnotherProgramWritingAtTheSameTimeAreAllKept)
{
    // The same two guests pass again and again under the test's clock: no repeat question.
    sdm().WriteConfig(QStringLiteral("Sistem"),
        QStringLiteral("Tekrarlanan Gecis Uyari Suresi (sn)"), QStringLiteral("0"));
    const int others = 400;
    QByteArray script = ".timeout 20000\n";
    for (int i = 0; i < others; ++i)
        script += "BEGIN IMMEDIATE;"
                  "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) VALUES "
                  "(1003,'103','Öbür İstasyon','GIRIS','2024-05-17','1899-12-30 09:00:00');"
                  "SELECT count(*) FROM RESGIRISCIKIS;COMMIT;\n";
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), { path(QStringLiteral("DB/OTEL.sqlite")) });
    ASSERT_TRUE(shell.waitForStarted(10000));
    shell.write(script);
    shell.closeWriteChannel();
    int passes = 0;
    while (shell.state() == QProcess::Running || passes < 10) {
        readCard(passes % 2 ? QStringLiteral("100001") : QStringLiteral("100003"));
        if (passes % 3)
            window->btnGirisClick();
        else
            window->btnCikisClick();
        ++passes;
        ASSERT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join(u'\n').toStdString();
        // The other program may commit between the list's reread and the count: every pass of
        // this station is on the list, and the list has no row the table lacks.
        const QStringList shown = gridColumn(QStringLiteral("MISAFIR"));
        ASSERT_EQ(shown.size() - shown.count(QStringLiteral("Öbür İstasyon")), passes);
        ASSERT_LE(shown.size(), passCount());
        shell.waitForFinished(5);
    }
    if (shell.state() != QProcess::NotRunning) {
        ASSERT_TRUE(shell.waitForFinished(30000));
    }
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // One pass after the other program ended rereads the list over every row.
    readCard(QStringLiteral("100001"));
    window->btnGirisClick();
    ++passes;
    ASSERT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join(u'\n').toStdString();
    EXPECT_EQ(passCount(), others + passes);
    EXPECT_EQ(gridColumn(QStringLiteral("MISAFIR")).count(QStringLiteral("Öbür İstasyon")), others);
    EXPECT_EQ(gridColumn(QStringLiteral("ID")).size(), others + passes);
}
