/*
 * Tests the company list form. Its connection action opens the connection editor. The text the
 * editor builds is written to the demo company's SIRKETCS only when the editor is accepted, the
 * confirmation is answered yes and the named database opens. A password never reaches the stored
 * text. The action is refused when the list is empty, and the list columns show captions instead
 * of field names. The fixture opens DBSetup before each test so that both the form and storedText
 * can read the SIRKETLER table.
 */
#include "station/SIRKETLER.h"
#include "data/DDSet.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/WindowWatch.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

class Sirketler : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // Opened after the base setup, which the open relies on; storedText queries it directly.
        sdm().DBSetup->open();
    }
    QString storedText()
    {
        return sdm()
            .DBSetup->scalar("SELECT SIRKETCS FROM SIRKETLER WHERE SIRKETADI='Demo Otel'")
            .toString();
    }
};

TEST_F(Sirketler, TheEditorsTextIsKeptWithoutItsPasswordOnlyWhenItOpens)
{
    // Every case that must not store compares against this value, so the one storing case is kept
    // last.
    const QString before = storedText();
    const struct
    {
        const char *database;
        bool accept;
        int answer;
        bool stored;
    } cases[] = {
        { "YOK", true, mrYes, false }, // does not open: shown, nothing kept
        { "OTEL", false, mrYes, false }, // editor cancelled
        { "OTEL", true, mrNo, false }, // not confirmed
        { "OTEL", true, mrYes, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database);
        recorder().clear();
        // The confirmation question asked after the editor closes gets this answer; mrNo is the
        // not-confirmed case.
        recorder().answer(c.answer);
        TFSIRKETLER form;
        form.tDBG->open();
        // Runs when the editor shows; leaving it unaccepted is the cancelled case.
        WindowWatch editor("FConnectionString", [&c](QDialog *d) {
            d->findChild<QLineEdit *>("edtServer")->setText("sqlite:DB");
            d->findChild<QLineEdit *>("edtLogin")->setText("SA");
            // The semicolon in the password checks that it is dropped whole rather than split at
            // the separator.
            d->findChild<QLineEdit *>("edtPassword")->setText("gizli;x");
            d->findChild<QLineEdit *>("edtDatabase")->setText(QString::fromLatin1(c.database));
            if (c.accept)
                d->accept();
        });
        form.BalantSzdizesiTanmla1->trigger();
        // The editor shows once even for YOK, whose database does not open.
        EXPECT_EQ(editor.shown, 1);
        const QString text = storedText();
        EXPECT_FALSE(text.contains("gizli")) << qPrintable(text);
        if (c.stored) {
            // The password is gone and Persist Security Info is written as False.
            EXPECT_EQ(text,
                "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial "
                "Catalog=OTEL;Data Source=sqlite:DB");
            EXPECT_EQ(form.SIRKETCS->toPlainText(), text);
        } else {
            EXPECT_EQ(text, before);
        }
    }
}

TEST_F(Sirketler, NoTextIsStoredWithAPasswordAndAnEmptyListIsRefused)
{
    TFSIRKETLER form;
    form.tDBG->open();
    ASSERT_TRUE(form.tDBG->locate("SIRKETADI", "Demo Otel", {}));
    EXPECT_EQ(form.SIRKETADI->text(), "Demo Otel");
    EXPECT_TRUE(form.SIRKETCS->isReadOnly());
    form.tDBG->edit();
    form.tDBG->fieldByName("SIRKETCS")
        ->setAsString("Provider=SQLOLEDB;User ID=SA;Password=\"a;b\";Persist Security "
                      "Info=True;Initial Catalog=OTEL;Data Source=SRV");
    form.tDBG->post();
    EXPECT_EQ(storedText(),
        "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
        "Source=SRV");

    form.tDBG->close();
    // The rows are deleted while tDBG is closed, and reopening it leaves the form on an empty
    // list.
    sdm().DBSetup->execute("DELETE FROM SIRKETLER");
    form.tDBG->open();
    recorder().clear();
    form.BalantSzdizesiTanmla1->trigger();
    EXPECT_EQ(recorder().texts(), QStringList { "Önce Şirket Kaydı Oluşturunuz" });
}

} // namespace

// The list shows the company's name and connection text under their captions, not the column
// names.
TEST_F(Sirketler, TheListColumnsCarryTheirCaptions)
{
    TFSIRKETLER form;
    // Here showing the form is what opens tDBG, unlike the other tests, which open it themselves.
    form.setProperty("Modal", true);
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.tDBG->active());
    const struct
    {
        const char *field;
        const char *caption;
    } cases[] = { { "SIRKETADI", "Şirket Adı" }, { "SIRKETCS", "Bağlantı Dizesi" } };
    for (const auto &c : cases) {
        // A negative column means the field is not in the grid.
        const int col = form.ui->DBG->columnOf(QString::fromLatin1(c.field));
        ASSERT_GE(col, 0) << c.field;
        EXPECT_EQ(form.ui->DBG->tableView()->model()->headerData(col, Qt::Horizontal).toString(),
            QString::fromUtf8(c.caption));
    }
}
