// The older standard form's editing: copy rules, deleting the selected rows, save on a form
// opened on the record page, save-and-new and save-and-print stopping after a failed save,
// required fields, closing with a record that cannot be saved, Escape and Enter, the detail grid,
// the change-log row and the record-history filter.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdAdoFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Tests record editing on the older standard form. The StdAdoRecord fixture adds a key-press
// helper and a scoped PrintRecorder, which swaps the global printing hooks for name recorders and
// restores them when it goes out of scope. Tests build forms with the fixture's helpers, sometimes
// on their own tables set through seteTableName and seteOrder. They then call the click handlers
// directly and check dataset state, the current page, the rows in the database and the recorded
// messages. Saves that fail a form rule are expected to throw ui::SilentAbort and leave the insert
// open; a refusal by the database is expected to show a message instead.
class StdAdoRecord : public StdAdoFixture
{
protected:
    // Only a key press is sent, without a release; sendEvent delivers it at once, so its effect
    // can be checked on the next line.
    static void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &down);
    }
    // Records the text-template prints instead of running them.
    struct PrintRecorder
    {
        // The member initializer runs before the constructor body, so the real hooks are saved
        // before they are replaced.
        openers::PrintingFns saved = openers::Printing();
        QStringList printed;
        PrintRecorder()
        {
            openers::Printing().printList = [this](TFSDM &, const QString &name, db::DataSet *,
                                                db::DataSet *, const QString &) {
                printed << name;
                return true;
            };
            openers::Printing().runReportForList
                = [this](const QString &name, db::DataSet *) { printed << name; };
            openers::Printing().runReportOnDatasets
                = [this](const QString &name, const QList<db::DataSet *> &) { printed << name; };
        }
        // Restores the hooks whenever the recorder leaves scope, including when a failed ASSERT
        // returns early.
        ~PrintRecorder() { openers::Printing() = saved; }
    };
};

TEST_F(StdAdoRecord, CopyLeavesKeysAndCountersEmpty)
{
    // KAYITID is the order key, ID and OTOIDNO are counters, and HESAPKODU and ADI are plain data.
    run("CREATE TABLE KOPYA (KAYITID INT, ID INT, HESAPKODU NVARCHAR(10), OTOIDNO INT, ADI "
        "NVARCHAR(20))");
    run("INSERT INTO KOPYA VALUES (7, 8, '120.01', 9, 'Ali')");
    writeLayout(layoutText(), "FKopya");
    auto form = newAdo("FKopya");
    // The list dataset is pointed at the new table and ordered by its key.
    form->tDBG->seteTableName("KOPYA");
    form->tDBG->seteOrder("KAYITID");
    show(*form);
    // Copying switches to COGALT mode and the record page, with an insert open.
    form->CloneRecClick();
    EXPECT_EQ(form->IslemMode, QStringLiteral("COGALT"));
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    db::DataSet *t = form->tDBG;
    EXPECT_EQ(t->state(), db::dsInsert);
    EXPECT_NE(t->fieldByName("KAYITID")->asInteger(), 7); // a new key, never the copied one
    // Counters start empty rather than copied.
    EXPECT_TRUE(t->fieldByName("ID")->isNull());
    EXPECT_TRUE(t->fieldByName("OTOIDNO")->isNull());
    // Plain fields keep the copied values.
    EXPECT_EQ(t->fieldByName("HESAPKODU")->asString(), QStringLiteral("120.01"));
    EXPECT_EQ(t->fieldByName("ADI")->asString(), QStringLiteral("Ali"));
}

TEST_F(StdAdoRecord, DeleteAsksForTheSelectedRowsAndDeletesThemAll)
{
    auto form = shown();
    // The current row and the two rows selected below make three rows, as the question says.
    form->tDBG->setRecNo(2);
    QItemSelectionModel *selection = form->ui->DBG->tableView()->selectionModel();
    for (int row : { 3, 4 })
        selection->select(form->ui->DBG->viewModel()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // "No" keeps all six rows.
    recorder().answer(mrNo);
    form->KayitSil();
    EXPECT_EQ(codes(*form).size(), 6);
    ASSERT_FALSE(recorder().messages.isEmpty());
    EXPECT_EQ(recorder().messages.last().text,
        QString::fromUtf8("3 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    for (int row : { 3, 4 })
        selection->select(form->ui->DBG->viewModel()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    recorder().answer(mrYes);
    form->KayitSil();
    // Rows 3 and 4 of the view, with the current row at record number 2, were K04, K05 and K02, so
    // three rows remain.
    EXPECT_EQ(codes(*form), QStringList({ "K01", "K03", "K06" }));
    EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR").toInt(), 3);
    EXPECT_EQ(form->IslemMode, QStringLiteral("SIL"));
}

TEST_F(StdAdoRecord, SaveOnARecordFormClosesWithTheKey)
{
    writeLayout(layoutText());
    auto form = newAdo();
    // AP = 1 opens the form on the record page.
    form->AP = 1;
    show(*form);
    form->tDBG->setRecNo(3);
    form->EditRecClick();
    form->EADI->setText("BERKAY");
    // setText does not emit textEdited, so the signal is emitted here for the form to see an edit
    // made by the user.
    emit form->EADI->textEdited("BERKAY");
    form->BtnKaydetClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // The key of the third record, sent back for the caller.
    EXPECT_EQ(SelectedRecordKey, QStringLiteral("3"));
    EXPECT_EQ(value("SELECT ADI FROM KARTLAR WHERE ID=3").toString(), QStringLiteral("BERKAY"));
}

TEST_F(StdAdoRecord, SaveAndNewKeepsTheFormOnANewRecord)
{
    writeLayout(layoutText());
    auto form = newAdo();
    form->AP = 1;
    show(*form);
    form->NewRecClick();
    form->tDBG->fieldByName("ID")->setValue(20);
    form->tDBG->fieldByName("KODU")->setValue("K20");
    // Save-and-new: after a good save a fresh insert opens on the record page and KaydetYeni is
    // cleared.
    form->BitBtn10Click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->KaydetYeni);
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR WHERE KODU='K20'").toInt(), 1);
}

TEST_F(StdAdoRecord, FailedSavesStopSaveAndNewAndSaveAndPrint)
{
    // SEHIR is required, and prints use text templates.
    auto form = shown("[Zorunlu Alanlar]\nSEHIR=Şehir\n[Yazdır]\nFRF Dizaynı Kullan=0\n");
    PrintRecorder prints;
    form->NewRecClick();
    form->tDBG->fieldByName("ID")->setValue(21);
    // The empty required field stops the save with SilentAbort, before any new record opens.
    EXPECT_THROW(form->BitBtn10Click(), ui::SilentAbort);
    EXPECT_FALSE(form->KaydetYeni);
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_EQ(form->tDBG->fieldByName("ID")->asInteger(), 21); // the typed record is not lost
    EXPECT_TRUE(takeMessages().join("\n").contains(
        QString::fromUtf8("SEHIR Alanı Doldurulması Zorunludur")));

    // Save-and-print stops the same way, and nothing reaches the printer.
    EXPECT_THROW(form->KYazClick(), ui::SilentAbort);
    EXPECT_TRUE(prints.printed.isEmpty());

    // A database refusal: the same key twice.
    form->tDBG->fieldByName("ID")->setValue(1);
    form->tDBG->fieldByName("SEHIR")->setValue("ANKARA");
    form->KYazClick();
    EXPECT_TRUE(prints.printed.isEmpty());
    EXPECT_TRUE(takeMessages().join("\n").contains(QString::fromUtf8("Kayıt yapılamadı : ")));
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);

    // A free key saves; the form's own template prints and the list page comes back.
    form->tDBG->fieldByName("ID")->setValue(22);
    form->KYazClick();
    EXPECT_EQ(prints.printed, QStringList({ "FKartListe.Rpf" }));
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSG);
}

TEST_F(StdAdoRecord, ClosingWithARecordThatCannotBeSavedKeepsTheForm)
{
    auto form = shown();
    form->NewRecClick();
    form->tDBG->fieldByName("ID")->setValue(1); // taken
    // Closing tries to save the open insert; the refused save keeps the form open.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(takeMessages().join("\n").contains(
        QString::fromUtf8(" : Form Kapanacaktır ! Kayıt Yapılamadı.")));
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    // With a free key, the next close saves and hides the form.
    form->tDBG->fieldByName("ID")->setValue(30);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(value("SELECT COUNT(*) FROM KARTLAR WHERE ID=30").toInt(), 1);
}

TEST_F(StdAdoRecord, EscapeOnTheRecordPageReturnsToTheList)
{
    auto form = shown();
    // The form is made the active window so that setFocus below takes effect.
    QApplication::setActiveWindow(form.get());
    form->EditRecClick();
    ASSERT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    // Leaves the record page once through "Vazgeç" before the Escape check.
    form->BtnVazgecClick(); // back to browsing
    form->EditRecClick();
    // The dataset is back to browsing while the record page is still shown; Escape there returns
    // to the list, and a second Escape in the grid closes the form.
    form->tDBG->cancel();
    form->EADI->setFocus();
    press(form->EADI, Qt::Key_Escape);
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSG);
    EXPECT_TRUE(form->isVisible());
    press(form->ui->DBG->tableView(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(StdAdoRecord, EnterPastTheLastDetailColumnAppendsARow)
{
    writeLayout(layoutText());
    auto form = newAdo();
    form->addDetail();
    show(*form);
    QApplication::setActiveWindow(form.get());
    form->BtnDetayClick();
    QTableView *table = form->ui->DBD->tableView();
    table->setFocus();
    // The last column on screen is mapped to its logical index, because moved columns differ from
    // model order.
    const int last
        = table->horizontalHeader()->logicalIndex(table->horizontalHeader()->count() - 1);
    table->setCurrentIndex(table->model()->index(0, last));
    // Return on the last column of a detail row appends a new row.
    press(table, Qt::Key_Return);
    EXPECT_EQ(form->tDetay->state(), db::dsInsert);

    form->tDetay->cancel();
    // With the dataset named tHESAPISL, Return on the last column moves to the first visible
    // column instead of appending.
    form->tDetay->setObjectName("tHESAPISL");
    table->setCurrentIndex(table->model()->index(0, last));
    press(table, Qt::Key_Return);
    EXPECT_EQ(form->tDetay->state(), db::dsBrowse);
    EXPECT_EQ(table->currentIndex().column(), form->ui->DBD->firstVisibleColumn());
}

TEST_F(StdAdoRecord, LogRowOfAnEditShowsTheChange)
{
    // SIFRE does not appear in the log content below.
    run("CREATE TABLE IKI (KODU NVARCHAR(10) PRIMARY KEY, ADI NVARCHAR(20), SIFRE NVARCHAR(10))");
    run("INSERT INTO IKI VALUES ('A1', 'Eski', 'gizli')");
    writeLayout(layoutText(), "FIki");
    auto form = newAdo("FIki");
    form->tDBG->seteTableName("IKI");
    form->tDBG->seteOrder("KODU");
    show(*form);
    form->EditRecClick();
    form->tDBG->fieldByName("ADI")->setValue("Yeni");
    // These globals turn on logging and supply the host and IP line that ends the content.
    FormLogOn = true;
    LocalHostName = "ISTASYON";
    LocalIpAddress = "10.0.0.5";
    QString change;
    QString content;
    // change holds old->new for each changed field; content lists fields padded to 12 characters,
    // with the key unmarked and a changed field shown with an arrow.
    form->LogTexts(form->tDBG, change, content);
    EXPECT_EQ(change, QStringLiteral("Eski->Yeni "));
    EXPECT_EQ(content,
        QStringLiteral("KODU        \t:\"A1\"\r\nADI         \t: \"Eski\"\t-->\t \"Yeni\"\r\n"
                       "Host and IP : ISTASYON 10.0.0.5"));
    // LogTut writes a YENILE row keyed by the record's key.
    form->LogTut();
    EXPECT_EQ(value("SELECT DEGISIKLIK FROM LOG WHERE ISLEM='YENILE' AND KAYITNO='A1'").toString(),
        QStringLiteral("Eski->Yeni "));
    LocalHostName.clear();
    LocalIpAddress.clear();
}

TEST_F(StdAdoRecord, RecordHistoryQuotesTheKey)
{
    run("UPDATE KARTLAR SET ID=ID");
    auto form = shown();
    run("CREATE TABLE TEKIL (KODU NVARCHAR(10) PRIMARY KEY)");
    // The doubled quote in the SQL stores a key that contains a single quote.
    run("INSERT INTO TEKIL VALUES ('O''NE')");
    form->tDBG->close();
    form->tDBG->setCommandText("SELECT * FROM TEKIL");
    form->tDBG->seteTableName("TEKIL");
    form->tDBG->open();
    QString filter;
    // Captures the filter handed to the record-log opener instead of opening it.
    LinkGuard<links::FormOpener> log(
        links::RecordLogOpener(), [&filter](QWidget *, int, const QString &f) {
            filter = f;
            return 0;
        });
    form->KaytTarihesiLog1Click();
    // The quote in the key is doubled again inside the filter.
    EXPECT_EQ(filter, QStringLiteral("KAYITNO='O''NE' AND [TABLOADI]='TEKIL'"));
    // The rights filter names the caption and its Menu variant.
    EXPECT_EQ(form->RightsEditorFilter(),
        QStringLiteral("(FORM='Kart Listesi' OR FORM='Kart Listesi Menu')"));
}

TEST_F(StdAdoRecord, SelectionModeChoosesTheRecord)
{
    writeLayout(layoutText());
    auto form = newAdo();
    // SecModu makes SelectRecClick choose a record.
    form->SecModu = true;
    show(*form);
    form->tDBG->setRecNo(4);
    form->SelectRecClick();
    // The form ends with result 99; Secildi is set and SecModu cleared.
    EXPECT_EQ(form->result(), 99);
    EXPECT_TRUE(form->Secildi);
    EXPECT_FALSE(form->SecModu);
    EXPECT_EQ(SelectedRecordKey, QStringLiteral("4"));
}

} // namespace
