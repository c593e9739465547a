#include "forms/LangDict.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A radio group as our list widgets publish it.
class ItemsWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items MEMBER items)
    Q_PROPERTY(QString ItemsJoin MEMBER join)
    Q_PROPERTY(QStringList ButtonCaptions MEMBER buttons)
public:
    QStringList items;
    QString join = QStringLiteral("delimited");
    QStringList buttons;
};

} // namespace

TEST(LangDictJoin, JoinsAsTheStoredKeysWereMade)
{
    struct Case
    {
        QStringList items;
        TListJoin how;
        const char *expected;
    } cases[] = {
        { { "Evet", "Hayır" }, TListJoin::Plain, "Evet,Hayır" },
        { { "Evet", "Hayır" }, TListJoin::Delimited, "Evet,Hayır" },
        { { "Tek Kişilik", "a,b", "say \"x\"" }, TListJoin::Delimited,
            "\"Tek Kişilik\",\"a,b\",\"say \"\"x\"\"\"" },
        { { "Tek Kişilik", "a,b" }, TListJoin::Strict, "Tek Kişilik,\"a,b\"" },
        { { "Tek Kişilik", "a,b" }, TListJoin::Plain, "Tek Kişilik,a,b" },
        { { "" }, TListJoin::Delimited, "\"\"" },
        { { "" }, TListJoin::Plain, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinListItems(c.items, c.how), QString::fromUtf8(c.expected)) << c.expected;

    EXPECT_EQ(JoinEditButtonCaptions({ "...", "Ara" }), QStringLiteral("0:...,1:Ara"));
    EXPECT_EQ(JoinEditButtonCaptions({ "" }), QStringLiteral("0:"));
}

TEST(LangDictJoin, SplitsAtCommasAndUnquotes)
{
    EXPECT_EQ(SplitListTranslation(QStringLiteral("Yes,No")), QStringList({ "Yes", "No" }));
    EXPECT_EQ(SplitListTranslation(QStringLiteral("\"Single room\",\"a,b\",\"say \"\"x\"\"\"")),
        QStringList({ "Single room", "a,b", "say \"x\"" }));
    // Blanks do not separate (only commas do).
    EXPECT_EQ(
        SplitListTranslation(QStringLiteral("Single room,x")), QStringList({ "Single room", "x" }));
    EXPECT_EQ(SplitListTranslation(QStringLiteral("a,,b")), QStringList({ "a", "", "b" }));
}

namespace {

struct SmallForm
{
    QDialog form;
    QLabel *label = new QLabel(QStringLiteral("&Kaydet"), &form);
    QPushButton *button = new QPushButton(QStringLiteral("Çıkış"), &form);
    QGroupBox *group = new QGroupBox(QStringLiteral("Oda"), &form);
    QComboBox *combo = new QComboBox(&form);
    ItemsWidget *radio = new ItemsWidget;
    QTabWidget *tabs = new QTabWidget(&form);

    SmallForm()
    {
        form.setObjectName(QStringLiteral("FDeneme"));
        form.setWindowTitle(QStringLiteral("Deneme"));
        radio->setParent(&form);
        radio->setObjectName(QStringLiteral("rgDurum"));
        radio->items = QStringList { "Evet", "Hayır" };
        radio->buttons = QStringList { "...", "Ara" };
        combo->addItems({ "Tek Kişilik", "Çift Kişilik", "Suit" });
        combo->setCurrentIndex(2);
        button->setToolTip(QStringLiteral("Kapatır"));
        tabs->addTab(new QWidget, QStringLiteral("Genel"));
        tabs->addTab(new QWidget, QStringLiteral("Notlar"));
    }
};

} // namespace

TEST(LangDictTree, TranslatesCaptionsListsAndButtonsOfAForm)
{
    SmallForm f;
    QHash<QString, QString> dictionary {
        { "&Kaydet", "&Save" },
        { "Çıkış", "Exit" },
        { "Evet,Hayır", "Yes,No" },
        { "0:...,1:Ara", "0:...,1:Search" },
        { "Genel", "General" },
        // One entry short: taking it would shift the stored item indexes.
        { "\"Tek Kişilik\",\"Çift Kişilik\",Suit", "Single,Double" },
        { "Deneme", "Trial" },
    };
    QStringList asked;
    auto translate = [&](const QString &text) {
        asked << text;
        return dictionary.value(text);
    };
    TranslateObjectTree(&f.form, translate, true);

    EXPECT_EQ(f.label->text(), QStringLiteral("&Save"));
    EXPECT_EQ(f.button->text(), QStringLiteral("Exit"));
    EXPECT_EQ(f.group->title(), QStringLiteral("Oda")); // no translation: the Turkish text stays
    EXPECT_EQ(f.radio->items, QStringList({ "Yes", "No" }));
    EXPECT_EQ(f.radio->buttons, QStringList({ "...", "Search" }));
    EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(f.tabs->tabText(1), QStringLiteral("Notlar"));
    EXPECT_EQ(f.combo->itemText(0), QStringLiteral("Tek Kişilik"));
    EXPECT_EQ(f.combo->count(), 3);
    EXPECT_EQ(f.form.windowTitle(), QStringLiteral("Trial"));
    EXPECT_TRUE(f.button->toolTip().isEmpty()); // hints are off on translated forms
    // The tab widget's own tab bar is Qt's part of it, not a list of its own.
    EXPECT_FALSE(asked.contains(QStringLiteral("General,Notlar")));
    EXPECT_FALSE(asked.contains(QStringLiteral("Genel,Notlar")));
}

TEST(LangDictTree, ListWithTheSameCountKeepsTheChosenItem)
{
    QDialog form;
    auto *combo = new QComboBox(&form);
    combo->addItems({ "Giriş", "Çıkış" });
    combo->setCurrentIndex(1);
    auto *bar = new QTabBar(&form);
    bar->addTab(QStringLiteral("Bugün"));
    bar->addTab(QStringLiteral("Tümü"));
    bar->setCurrentIndex(1);
    QHash<QString, QString> dictionary { { "Giriş,Çıkış", "Entry,Exit" },
        { "Bugün,Tümü", "Today,All" } };
    TranslateObjectTree(&form, [&](const QString &t) { return dictionary.value(t); });
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Entry"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(bar->tabText(1), QStringLiteral("All"));
    EXPECT_EQ(bar->currentIndex(), 1);
}

TEST(LangDictTree, ShowingAgainLooksUpTheTurkishTextNotTheTranslation)
{
    SmallForm f;
    QStringList asked;
    auto translate = [&](const QString &text) {
        asked << text;
        return text == QStringLiteral("Çıkış") ? QStringLiteral("Exit") : QString();
    };
    TranslateObjectTree(&f.form, translate);
    asked.clear();
    TranslateObjectTree(&f.form, translate);
    EXPECT_TRUE(asked.contains(QStringLiteral("Çıkış")));
    EXPECT_FALSE(asked.contains(QStringLiteral("Exit")));
    EXPECT_EQ(f.button->text(), QStringLiteral("Exit"));

    // A text the form sets itself afterwards is new Turkish text.
    f.button->setText(QStringLiteral("Kapat"));
    asked.clear();
    TranslateObjectTree(&f.form, translate);
    EXPECT_TRUE(asked.contains(QStringLiteral("Kapat")));
}

TEST(LangDictTree, CollectsEveryTextOfAForm)
{
    SmallForm f;
    QStringList captions, lists, buttons;
    for (const TComponentWords &w : CollectComponentTexts(&f.form)) {
        captions << w.captions;
        if (!w.joinedItems.isEmpty())
            lists << w.joinedItems;
        if (!w.joinedButtons.isEmpty())
            buttons << w.joinedButtons;
    }
    for (const char *c : { "&Kaydet", "Çıkış", "Oda", "Genel", "Notlar" })
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(lists.contains(QStringLiteral("Evet,Hayır")));
    EXPECT_TRUE(lists.contains(QStringLiteral("\"Tek Kişilik\",\"Çift Kişilik\",Suit")));
    EXPECT_EQ(buttons, QStringList({ "0:...,1:Ara" }));
}

#include "LangDictTest.moc"
