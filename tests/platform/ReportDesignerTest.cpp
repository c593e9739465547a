/*
 * Drives DesignerWindow the way a user would, through its child widgets looked up by object name
 * and through mouse and key events sent to the design canvas. It then checks the design model,
 * undo and redo, saving, loading and closing. The fixture owns a MessageRecorderGuard that records
 * the messages the window shows and supplies answers set in advance, a TempProgramFolder for
 * files, and the window itself. Members are built in that order and destroyed in reverse, so the
 * window is gone before the recorder. Designs are compared through the bytes of writeDesign.
 */
#include "platform/report/DesignerWindow.h"
#include "platform/report/Fr3.h"

#include "tests/platform/ReportFixtures.h"
#include "tests/support/MessageRecorderGuard.h"
#include "tests/support/TempProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

// What QTest's key clicks call so a key reaches the shortcuts first, as from the window system.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k,
    Qt::KeyboardModifiers mods, const QString &text = QString(), bool autorep = false,
    ushort count = 1);

using namespace report;

namespace {

class ReportDesigner : public ::testing::Test
{
protected:
    // A missing widget records a non-fatal failure that names it, but null is still returned to
    // the caller.
    template <class T> T *child(const char *name)
    {
        T *w = window.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    // The band actions live in the drop-down menu of the add-band button and are found by object
    // name. trigger() runs the action at once.
    void addBand(const char *action)
    {
        QMenu *menu = child<QToolButton>("btnAddBand")->menu();
        menu->findChild<QAction *>(QLatin1String(action))->trigger();
    }

    // Returns null when no object has the name, and the tests use that to check for deletions. The
    // cast assumes the object is a Memo.
    Memo *memo(const char *name)
    {
        return static_cast<Memo *>(window.design().findObject(QLatin1String(name)));
    }

    // Positions are in canvas coordinates, and the global position is mapped from them. The
    // event's button is always the left button, while buttons gives the state held after the
    // event.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QWidget *canvas = child<QWidget>("designCanvas");
        QMouseEvent e(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }

    // The move halfway makes the canvas see real motion before the final position. For example,
    // from (x, y) by (30, 7) the moves reach (x+15, y+3.5) and then (x+30, y+7). The release
    // reports no buttons held.
    void drag(QPointF from, QPointF by)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + by, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    }

    // The key goes straight to the canvas without a shortcut-override pass, so only keys that the
    // canvas handles itself take effect.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(child<QWidget>("designCanvas"), &e);
    }

    MessageRecorderGuard messages;
    TempProgramFolder folder;
    DesignerWindow window;
};

} // namespace

TEST_F(ReportDesigner, ObjectsAreAddedEditedAndEveryStepUndone)
{
    window.show();
    addBand("actAddPageHeader");
    addBand("actAddMasterData");
    const Band *header = window.design().findBand(QStringLiteral("PageHeader1"));
    const Band *data = window.design().findBand(QStringLiteral("MasterData1"));
    ASSERT_TRUE(header && data);
    // The new data band must start below the page header's lower edge.
    EXPECT_GE(data->top, header->top + header->height);
    EXPECT_TRUE(window.isModified());

    child<QToolButton>("btnAddMemo")->click();
    ASSERT_TRUE(memo("Memo1"));
    EXPECT_TRUE(window.design()
                    .findBand(QStringLiteral("MasterData1"))
                    ->findObject(QStringLiteral("Memo1")));
    // Typing in the text box is one step however many keys it takes.
    child<QPlainTextEdit>("txtText")->setPlainText(QStringLiteral("[frDB."));
    child<QPlainTextEdit>("txtText")->setPlainText(QStringLiteral("[frDB.\"KODU\"]"));
    child<QDoubleSpinBox>("spnFontSize")->setValue(12);
    child<QCheckBox>("chkBold")->click();
    child<QComboBox>("cmbHAlign")->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, and the window reacts to activated, so it is
    // emitted by hand. Index 1 ends up as Right alignment.
    emit child<QComboBox>("cmbHAlign")->activated(1);
    child<QCheckBox>("chkFrameBottom")->click();
    child<QLineEdit>("txtHighlight")->setText(QStringLiteral("<Line> mod 2 = 0"));
    // setText does not emit editingFinished, and the highlight is only committed on that signal.
    emit child<QLineEdit>("txtHighlight")->editingFinished();

    const Memo *m = memo("Memo1");
    EXPECT_EQ(m->text, QStringLiteral("[frDB.\"KODU\"]"));
    EXPECT_EQ(m->font.size, 12);
    EXPECT_TRUE(m->font.bold);
    EXPECT_EQ(m->hAlign, HAlign::Right);
    EXPECT_EQ(m->frame.sides, int(Frame::Bottom));
    ASSERT_EQ(m->highlights.size(), 1);
    EXPECT_EQ(m->highlights[0].condition, QStringLiteral("<Line> mod 2 = 0"));
    const QByteArray finished = writeDesign(window.design());

    // Each undo takes one step back, the panel showing what the design holds.
    const struct
    {
        int highlights, sides;
        HAlign align;
        bool bold;
        double size;
        const char *text;
    } steps[] = {
        { 0, int(Frame::Bottom), HAlign::Right, true, 12, "[frDB.\"KODU\"]" },
        { 0, 0, HAlign::Right, true, 12, "[frDB.\"KODU\"]" },
        { 0, 0, HAlign::Left, true, 12, "[frDB.\"KODU\"]" },
        { 0, 0, HAlign::Left, false, 12, "[frDB.\"KODU\"]" },
        { 0, 0, HAlign::Left, false, 8, "[frDB.\"KODU\"]" },
        { 0, 0, HAlign::Left, false, 8, "" },
    };
    for (const auto &s : steps) {
        child<QToolButton>("btnUndo")->click();
        m = memo("Memo1");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->highlights.size(), s.highlights);
        EXPECT_EQ(m->frame.sides, s.sides);
        EXPECT_EQ(m->hAlign, s.align);
        EXPECT_EQ(m->font.bold, s.bold);
        EXPECT_EQ(m->font.size, s.size);
        EXPECT_EQ(m->text, QLatin1String(s.text));
        // The panel's widgets are checked as well as the model, so undo must refresh the panel
        // from the design.
        EXPECT_EQ(child<QPlainTextEdit>("txtText")->toPlainText(), QLatin1String(s.text));
        EXPECT_EQ(child<QCheckBox>("chkBold")->isChecked(), s.bold);
    }
    // One more undo removes the memo that the add button created.
    child<QToolButton>("btnUndo")->click();
    EXPECT_FALSE(memo("Memo1"));
    // Seven redos replay the memo and its six edits. The band additions were never undone, so
    // nothing is left to redo.
    for (int i = 0; i < 7; ++i)
        child<QToolButton>("btnRedo")->click();
    EXPECT_FALSE(window.canRedo());
    EXPECT_EQ(writeDesign(window.design()), finished);
}

TEST_F(ReportDesigner, MouseAndKeysMoveResizeAndCarryObjectsBetweenBands)
{
    // MasterData1 covers 0 to 40 and Footer1 covers 50 to 90, with a gap of 10 between them.
    Report design = emptyDesign();
    Band *first
        = design.pages[0]->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 40);
    design.pages[0]->addBand(BandKind::Footer, QStringLiteral("Footer1"), 50, 40);
    Memo *m = first->add<Memo>(QStringLiteral("Memo1"));
    m->geometry = QRectF(10, 5, 100, 18);
    window.setDesign(design);
    window.show();

    // The memo moves from (10, 5) to (40, 12), so in this window one canvas pixel moves the object
    // one design unit.
    drag(window.canvasRect(QStringLiteral("Memo1")).center(), QPointF(30, 7));
    EXPECT_EQ(memo("Memo1")->geometry, QRectF(40, 12, 100, 18));
    EXPECT_EQ(child<QDoubleSpinBox>("spnLeft")->value(), 40);

    // Grabbing one pixel inside the bottom-right corner resizes the memo instead of moving it: 100
    // by 18 grows by (20, 5) to 120 by 23.
    drag(window.canvasRect(QStringLiteral("Memo1")).bottomRight() - QPointF(1, 1), QPointF(20, 5));
    EXPECT_EQ(memo("Memo1")->geometry, QRectF(40, 12, 120, 23));

    // Dropped with its middle over the footer, the memo belongs to the footer.
    drag(window.canvasRect(QStringLiteral("Memo1")).center(), QPointF(0, 45));
    EXPECT_TRUE(
        window.design().findBand(QStringLiteral("Footer1"))->findObject(QStringLiteral("Memo1")));
    // The memo's top moves from 12 to 57, putting its middle at 68.5, which is inside the footer.
    // Its new top is kept relative to the footer: 57 - 50 = 7.
    EXPECT_EQ(memo("Memo1")->geometry.top(), 12 + 45 - 50);
    // A move to another band is one undo step that also returns the memo to its first band.
    child<QToolButton>("btnUndo")->click();
    EXPECT_TRUE(window.design()
                    .findBand(QStringLiteral("MasterData1"))
                    ->findObject(QStringLiteral("Memo1")));

    // A band grown by its lower edge pushes the next band down.
    const QRectF band = window.canvasRect(QStringLiteral("MasterData1"));
    // The drag starts exactly on the band's lower edge, which resizes the band instead of
    // selecting it.
    drag(QPointF(band.center().x(), band.bottom()), QPointF(0, 20));
    EXPECT_EQ(window.design().findBand(QStringLiteral("MasterData1"))->height, 60);
    // The footer started at 50, below the old edge at 40. It is pushed at least to the new edge at
    // 60.
    EXPECT_GE(window.design().findBand(QStringLiteral("Footer1"))->top, 60);

    ASSERT_TRUE(window.select(QStringLiteral("Memo1")));
    // An arrow key moves the memo one unit (left 40 to 41). Shift with an arrow resizes it instead
    // (height 23 to 24).
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(memo("Memo1")->geometry, QRectF(41, 12, 120, 24));
    key(Qt::Key_Delete);
    EXPECT_FALSE(memo("Memo1"));
    // Ctrl+Z reaches the canvas directly here, so the canvas itself must handle undo.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(memo("Memo1"));
}

TEST_F(ReportDesigner, FieldsBindAndDesignsSaveLoadAndAskBeforeClosing)
{
    window.show();
    addBand("actAddMasterData");
    // The map's key is the dataset and its value is the list of that dataset's field names.
    window.setDataFields(
        { { QStringLiteral("frDB"), { QStringLiteral("KODU"), QStringLiteral("TUTAR") } } });
    QListWidget *fields = child<QListWidget>("lstFields");
    ASSERT_EQ(fields->count(), 2);
    // A field double-clicked while a band is selected becomes a new memo in that band, bound to
    // the field. The new memo is then selected.
    ASSERT_TRUE(window.select(QStringLiteral("MasterData1")));
    emit fields->itemDoubleClicked(fields->item(1));
    const Memo *bound = static_cast<const Memo *>(window.selectedObject());
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->text, QStringLiteral("[frDB.\"TUTAR\"]"));
    // Binding a field also registers its dataset with the design.
    EXPECT_TRUE(window.design().dataSets.contains(QStringLiteral("frDB")));

    const QString path = folder.filePath(QStringLiteral("Liste.fr3"));
    // The file dialog is replaced so that Save writes to path without asking.
    window.chooseSaveFile = [&](const QString &, const QString &, const QString &) { return path; };
    child<QToolButton>("btnSave")->click();
    EXPECT_FALSE(window.isModified());
    DesignerWindow other;
    ASSERT_TRUE(other.load(path));
    EXPECT_EQ(writeDesign(other.design()), writeDesign(window.design()));

    // What a design cannot show is told once when it opens; a broken file leaves the design.
    const QString handWritten = folder.writeFile(QStringLiteral("El.fr3"), reporttest::listDesign);
    EXPECT_TRUE(other.load(handWritten));
    // The only message so far is the notice about parts the loaded design cannot show.
    ASSERT_EQ(messages->messages.size(), 1);
    EXPECT_TRUE(messages->messages[0].text.contains(QStringLiteral("OLE nesnesi OleObject1")));
    const QString broken = folder.writeFile(QStringLiteral("Bozuk.fr3"), "<TfrxReport><x");
    // A failed load adds an error message but keeps the design and path that were loaded before
    // it.
    EXPECT_FALSE(other.load(broken));
    EXPECT_EQ(messages->messages.size(), 2);
    EXPECT_EQ(other.path(), handWritten);

    Report handed;
    // With a handler set, Save hands the design to the handler. A true result clears the modified
    // flag.
    window.saveHandler = [&](const Report &design) {
        handed = design;
        return true;
    };
    child<QToolButton>("btnAddLine")->click();
    child<QToolButton>("btnSave")->click();
    EXPECT_TRUE(handed.findObject(QStringLiteral("Line1")));
    EXPECT_FALSE(window.isModified());

    child<QToolButton>("btnAddShape")->click();
    // The answer is set before close() asks. Cancel refuses the close and No closes without
    // saving.
    messages->answer(mrCancel);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    messages->answer(mrNo);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(
        messages->messages.back().text, QString::fromUtf8("Tasarım değişti. Kaydedilsin mi?"));
}

TEST_F(ReportDesigner, ADesignReadWithUnreadableLettersIsSavedOnlyWhenTheUserSaysSo)
{
    // A text whose letters were lost before it came here: saving would make the loss final.
    const QString path = folder.writeFile(QStringLiteral("Kayip.fr3"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>"
                       "<TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" "
                       "Height=\"20\" RowCount=\"1\"><TfrxMemoView Name=\"Baslik\" Width=\"100\" "
                       "Height=\"18\" Memo.UTF8=\"Ba\uFFFDl\uFFFDk\"/></TfrxMasterData>"
                       "</TfrxReportPage></TfrxReport>")
            .toUtf8());
    const QByteArray before = folder.readFile(QStringLiteral("Kayip.fr3"));
    ASSERT_TRUE(window.load(path));
    // Messages shown during the load are cleared, so only the save question is counted.
    messages->clear();
    messages->answer(mrNo);
    // The answer No stops the save, so saveAs returns false and the file's bytes stay as they
    // were.
    EXPECT_FALSE(window.saveAs(path));
    ASSERT_EQ(messages->messages.size(), 1);
    EXPECT_TRUE(messages->messages[0].text.contains(QStringLiteral("Baslik"))) << messages->messages[0].text.toStdString();
    // No is the default button, so a bare Enter does not save.
    EXPECT_EQ(messages->messages[0].defaultButton, mrNo);
    EXPECT_EQ(folder.readFile(QStringLiteral("Kayip.fr3")), before);
    // Through the host's handler too.
    bool handed = false;
    // The assignment sets handed and also yields true as the handler's result.
    window.saveHandler = [&](const Report &) { return handed = true; };
    messages->answer(mrNo);
    EXPECT_FALSE(window.save());
    EXPECT_FALSE(handed);
    // Only an explicit Yes lets the save reach the handler.
    messages->answer(mrYes);
    EXPECT_TRUE(window.save());
    EXPECT_TRUE(handed);
    // A design with every letter read saves without a question.
    messages->clear();
    // Clearing the handler makes save write to the file again.
    window.saveHandler = nullptr;
    ASSERT_TRUE(window.load(folder.writeFile(QStringLiteral("Tam.fr3"), reporttest::listDesign)));
    messages->clear();
    EXPECT_TRUE(window.saveAs(folder.filePath(QStringLiteral("Tam2.fr3"))));
    EXPECT_TRUE(messages->messages.isEmpty());
}

TEST_F(ReportDesigner, KapatAndEscapeCloseWithoutATitleBarAndAskAsTheWindowDoes)
{
    // Keys as the window system delivers them, so the window's shortcuts see them.
    auto escape = [this] {
        QApplication::setActiveWindow(&window);
        QWidget *canvas = child<QWidget>("designCanvas");
        canvas->setFocus();
        // This returns true when one of the window's shortcuts took the key. Only otherwise is a
        // plain press sent, as the window system would do.
        if (!qt_sendShortcutOverrideEvent(canvas, 0, Qt::Key_Escape, Qt::NoModifier)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(canvas, &press);
        }
        // Lets events posted while the key was handled run before the visibility checks.
        QApplication::processEvents();
    };
    auto kapat = [this] { child<QToolButton>("btnClose")->click(); };
    struct Case
    {
        const char *name;
        std::function<void()> close;
    };
    const Case cases[] = { { "Kapat", kapat }, { "Esc", escape } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared at the start of each case so that the counts below cover only that
        // case.
        messages->messages.clear();
        window.show();
        ASSERT_TRUE(window.isVisible());
        EXPECT_EQ(child<QToolButton>("btnClose")->text(), QStringLiteral("Kapat"));
        // Unchanged: it closes without a question.
        c.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(messages->messages.isEmpty());

        window.show();
        addBand("actAddMasterData");
        ASSERT_TRUE(window.isModified());
        messages->answer(mrCancel);
        c.close();
        // The close question must come up on both paths, and Cancel must keep the window shown.
        EXPECT_TRUE(window.isVisible()) << "Vazgeç keeps the design open";
        ASSERT_EQ(messages->messages.size(), 1);
        EXPECT_EQ(
            messages->messages[0].text, QString::fromUtf8("Tasarım değişti. Kaydedilsin mi?"));
        messages->answer(mrNo);
        c.close();
        EXPECT_FALSE(window.isVisible());
        window.setDesign(window.design()); // unmodified again for the next case
    }
}
