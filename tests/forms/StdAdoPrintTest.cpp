// The older standard form's printing: the default list template, the record skeleton, the
// template names of long form names, the record print's template choice, and the list print
// leaving every field visible.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "forms/RPFSec.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdAdoFixture.h"
#include "tests/support/OpenCommandRecorder.h"
#include "tests/support/WindowWatch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Checks how the older standard form builds print templates and hands them to printing. The pure
// helpers are tested first: a list template built from column descriptors and a record skeleton
// built from field names. The StdAdoPrint fixture swaps the global printing functions for
// recorders, so each test sees which template names reached the printer, which datasets came with
// them and which detail fields were visible at that moment; TearDown puts the real functions back.
// The tests then drive the form's print, report, design and converter entries, replacing the
// password prompt or template chooser around each call, and check the files left in the template
// folder, the recorded names and the messages.
TEST(StdAdoTemplates, ListTemplateSlotsFollowTheColumns)
{
    // Three columns of different types and widths; the slots on the template's row follow this
    // order, not a sorted one.
    const QList<TAdoTemplateColumn> columns {
        { "TUTAR", "Tutar", 120, db::ftInteger },
        { "TARIH", "Tarih", 40, db::ftDateTime },
        { "ADI", "Adı Soyadı", 24, db::ftString },
    };
    // The two flags are swapped in the second call below: this call gives the header with a date
    // slot and ">" on the number column, the other gives a time slot and "|".
    const QStringList lines = AdoListTemplate(columns, "Kartlar", true, false);
    // Nine lines: an empty first line, header lines, the title at index 4, captions at 6, dashes
    // at 7 and the repeated row, in braces, at 8.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.at(0).isEmpty());
    EXPECT_TRUE(lines.at(1).startsWith(" Vorlane Bilisim "));
    EXPECT_TRUE(lines.at(1).endsWith("Tarih : [BUGUN   ]"));
    // The first header line is padded to 105 characters, so its date slot ends at the same column
    // whatever the title is.
    EXPECT_EQ(lines.at(1).size(), 105);
    EXPECT_EQ(lines.at(4), QStringLiteral(" Kartlar"));
    // TUTAR: 15 wide, ">" marks the number; TARIH at least 10; ADI its name and two.
    EXPECT_EQ(lines.at(6), QString::fromUtf8(" Tutar           Tarih      Adı S"));
    EXPECT_EQ(lines.at(7), QStringLiteral(" --------------- ---------- -----"));
    // Each bracketed slot is as wide as the dashes over it, for example "[>TUTAR       ]" is 15
    // characters.
    EXPECT_EQ(lines.at(8), QStringLiteral("{[>TUTAR       ] [TARIH   ] [ADI]}"));

    // With the flags the other way round, the same columns give English header text.
    const QStringList english = AdoListTemplate(columns, "Cards", false, true);
    EXPECT_TRUE(english.at(2).endsWith("Time  : [>BUSAAT ]"));
    // The number column is marked with "|" instead of ">".
    EXPECT_TRUE(english.at(8).startsWith("{[|TUTAR"));
}

TEST(StdAdoTemplates, RecordSkeletonLinesUpTheFields)
{
    // Names are padded to 21 characters before the colon, so ACIKLAMA (8 letters) gets 13 spaces
    // and both colons line up.
    EXPECT_EQ(AdoRecordSkeleton({ "KODU", "ACIKLAMA" }),
        QStringList({ "KODU                 : [KODU]", "ACIKLAMA             : [ACIKLAMA]" }));
}

// Replaces the three printing hooks for each test and records what reaches them.
class StdAdoPrint : public StdAdoFixture
{
protected:
    void SetUp() override
    {
        StdAdoFixture::SetUp();
        // The real functions are copied here so that TearDown can restore them; later tests would
        // otherwise print into a finished fixture.
        m_saved = openers::Printing();
        // Besides the template name, this records which detail fields are visible at the moment of
        // printing; returning true reports the print as done.
        openers::Printing().printList = [this](TFSDM &, const QString &name, db::DataSet *,
                                            db::DataSet *detail, const QString &) {
            printed << name;
            // The detail dataset is null for forms without a detail, so there is nothing to record
            // then.
            if (detail)
                for (int i = 0; i < detail->fieldCount(); ++i)
                    if (detail->field(i)->visible())
                        visibleWhilePrinting << detail->field(i)->fieldName();
            return true;
        };
        openers::Printing().runReportForList
            = [this](const QString &name, db::DataSet *) { printed << name; };
        // The dataset list is kept so that a test can check which dataset the record report
        // received first.
        openers::Printing().runReportOnDatasets
            = [this](const QString &name, const QList<db::DataSet *> &dataSets) {
                  printed << name;
                  recordSets = dataSets;
              };
    }
    void TearDown() override
    {
        // The hooks are restored before the base fixture tears down the form and database.
        openers::Printing() = m_saved;
        StdAdoFixture::TearDown();
    }
    QStringList printed;
    QList<db::DataSet *> recordSets;
    QStringList visibleWhilePrinting;

private:
    // Holds the printing functions as they were before SetUp.
    openers::PrintingFns m_saved;
};

TEST_F(StdAdoPrint, LongNamesPrintWithEightAndSevenLetters)
{
    // Twelve letters are too many for the file names, so the list template keeps the first eight
    // letters and the detail skeleton puts a "D" before the first seven.
    const QString name = QStringLiteral("FKartHareket"); // 12 letters
    writeLayout(layoutText(), name);
    auto form = newAdo(name);
    // Without a detail dataset, the detail page and its print would not exist.
    form->addDetail();
    show(*form);
    // For the guard's lifetime, the output chooser answers true without showing anything.
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    // The next question is answered Yes, so the list print goes ahead.
    recorder().answer(mrYes);
    form->ReportClick();
    // The list print leaves its template under the shortened name.
    EXPECT_TRUE(QFileInfo::exists(sdm().GetTsrFolder() + "FKartHar.Lst"));

    // The detail print is reached from the detail page.
    form->BtnDetayClick();
    recorder().answer(mrYes);
    form->BitBtn7Click();
    EXPECT_TRUE(
        QFileInfo::exists(sdm().GetTsrFolder() + "DFKartHa.Rpf")); // the skeleton of what prints
    // Both names arrive in click order: first the list template, then the detail skeleton.
    EXPECT_EQ(printed, QStringList({ "FKartHar.Lst", "DFKartHa.Rpf" }));

    // The detail designs open the same files.
    OpenCommandRecorder editor(folder());
    // The prompt accepts without checking; it is restored straight after the click so later steps
    // see the real one.
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    // The detail design entry starts the editor, and the recorder captures its command line.
    form->DetayYazdrFormu1Click();
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_TRUE(editor.waitForArguments().trimmed().endsWith("DFKartHa.Rpf"));
}

TEST_F(StdAdoPrint, OneTemplateKeyPrintsWithoutAChooser)
{
    // Text templates, and only one entry under Raporlar.
    writeLayout(layoutText("[Yazdır]\nFRF Dizaynı Kullan=0\n[Raporlar]\nKart Formu=KARTYAZ\n"));
    auto form = newAdo();
    show(*form);
    // Counts how often the chooser is asked; if asked, it would pick the last title.
    int asked = 0;
    auto saved = TFStdAdo::templateChooser();
    TFStdAdo::templateChooser()
        = [&asked](QWidget *, const QStringList &titles, const QStringList &, int &index) {
              ++asked;
              index = int(titles.size()) - 1;
              return true;
          };
    // With one template the chooser stays shut.
    form->PrintRecClick();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(printed, QStringList({ "FKartListe.Rpf" })); // one template: the form's own name
    // The list's "Yaz" has no command: nothing is printed, fetched or designed by it.
    recorder().clear();
    // A real click on the button, not the handler, reaches none of the print paths.
    form->ui->PrintRec->click();
    EXPECT_EQ(printed, QStringList({ "FKartListe.Rpf" }));
    // No question or message was raised by that click.
    EXPECT_TRUE(recorder().messages.isEmpty());

    // With report designs on and two entries, the chooser has to be asked.
    writeLayout(layoutText(
        "[Yazdır]\nFRF Dizaynı Kullan=1\n[Raporlar]\nKart Formu=KARTYAZ\nFatura=FATYAZ\n"));
    form->PrintRecClick();
    EXPECT_EQ(asked, 1);
    // The chooser picked the last title, so the FATYAZ design prints with the FR3 extension.
    EXPECT_EQ(printed.last(), QStringLiteral("FATYAZ.FR3"));
    // The record report gets the list first.
    ASSERT_FALSE(recordSets.isEmpty());
    // tDBG is the form's list dataset.
    EXPECT_EQ(recordSets.constFirst(), form->tDBG);
    TFStdAdo::templateChooser() = saved;
}

TEST_F(StdAdoPrint, ListPrintShowsTheGridFieldsAndThenAllAgain)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    // Hidden in the grid, so SKODU should be absent from what prints.
    form->tDBG->fieldByName("SKODU")->setVisible(false);
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    recorder().answer(mrYes);
    form->ReportClick();
    ASSERT_EQ(printed, QStringList({ "FKartLis.Lst" }));
    EXPECT_EQ(
        visibleWhilePrinting, QStringList({ "KODU", "ADI", "SEHIR", "TARIH", "FIYAT", "ADET" }));
    // After printing, every field is visible again, including those that never had a grid column.
    for (int i = 0; i < form->tDBG->fieldCount(); ++i)
        EXPECT_TRUE(form->tDBG->field(i)->visible())
            << form->tDBG->field(i)->fieldName().toStdString();
    // The report title is taken from the form's caption.
    EXPECT_EQ(ReportTitle, QStringLiteral("Kart Listesi"));

    // A "No" prints nothing.
    recorder().answer(mrNo);
    // After "No", no second name is recorded.
    form->ReportClick();
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(StdAdoPrint, ReportDesignOpensTheSqlDesignerOverTheFilteredListAfterItsPassword)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    // Typing into the ADI box and filtering turns the text into a prefix LIKE in the list's
    // SELECT.
    form->FilterBox(QStringLiteral("ADI"))->setText(QStringLiteral("AL"));
    form->Filitrele();
    const QString select = form->tDBG->commandText();
    ASSERT_TRUE(select.contains(QStringLiteral("LIKE 'AL%'"))) << select.toStdString();
    QStringList memos;
    // Catches each FRaporTas dialog and reads the text of its MM memo, which holds the SQL it
    // opens on.
    WindowWatch designer(QStringLiteral("FRaporTas"), [&memos](QDialog *d) {
        memos << d->findChild<QPlainTextEdit *>(QStringLiteral("MM"))->toPlainText();
    });
    // No password stored: the picture and the popup entry open the designer on the list's SELECT.
    form->ui->RapImg->click();
    form->ui->RaporTasarm1->trigger();
    // Both ways pass the filtered SELECT, not the unfiltered one.
    EXPECT_EQ(memos, QStringList({ select, select }));
    EXPECT_TRUE(takeMessages().isEmpty());

    // A stored password the user does not know keeps the designer shut.
    sdm().WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Rapor Tasarıma Giriş Şifresi"),
        QStringLiteral("gizli"));
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    // The prompt returns true, so the dialog counts as confirmed, but the typed text does not
    // match the stored password.
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("yanlis");
        return true;
    };
    form->ui->RapImg->click();
    // The count stays at 2: the wrong password did not open the designer.
    EXPECT_EQ(designer.shown, 2);
    EXPECT_EQ(
        takeMessages(), QStringList({ QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !") }));
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("gizli");
        return true;
    };
    // The matching password opens the designer a third time.
    form->ui->RapImg->click();
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_EQ(designer.shown, 3);
}

// The record print's chooser names the file each template prints from, and its "+" opens that
// file in the editor after the system password; a text template not written yet is started.
TEST_F(StdAdoPrint, TemplateChooserShowsEachFileAndItsPlusEditsIt)
{
    // The third entry points above the template folder, so the chooser must not resolve it to a
    // file.
    writeLayout(
        layoutText("[Yazdır]\nFRF Dizaynı Kullan=0\n[Raporlar]\nKart Formu=KARTYAZ\nFatura=FATYAZ\n"
                   "Yanlış=../KARTYAZ\n"));
    // The folder may not exist yet; it is needed to write the template before the form opens.
    QDir().mkpath(sdm().GetTsrFolder());
    QFile existing(sdm().GetTsrFolder() + "KARTYAZ.Rpf");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // KARTYAZ.Rpf exists already, so only FATYAZ.Rpf is left for "+" to start.
    existing.write("KODU : [KODU]\r\n");
    existing.close();
    auto form = newAdo();
    show(*form);
    OpenCommandRecorder editor(folder());
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    QStringList shownFiles;
    // The lambda runs when the chooser opens modally.
    onModalAs<TFRPFSec>([&](TFRPFSec *chooser) {
        ASSERT_NE(chooser, nullptr);
        // Selecting each row updates LDosya; only the file name is kept, so that the folder does
        // not matter.
        for (int row = 0; row < chooser->LB->count(); ++row) {
            chooser->LB->setCurrentRow(row);
            shownFiles << QFileInfo(QDir::fromNativeSeparators(chooser->LDosya->text())).fileName();
        }
        // Row 1 is the Fatura entry, so "+" starts FATYAZ.Rpf; "Vazgeç" then closes the chooser
        // without printing.
        chooser->LB->setCurrentRow(1);
        chooser->SpeedButton1->click();
        chooser->BtnVazgec->click();
    });
    form->PrintRecClick();
    openers::PasswordPrompt() = savedPrompt;
    // A name that leaves the template folder names no file.
    EXPECT_EQ(shownFiles, QStringList({ "KARTYAZ.Rpf", "FATYAZ.Rpf", "" }));
    const QString started = sdm().GetTsrFolder() + "FATYAZ.Rpf";
    // The file did not exist before "+" and exists now.
    EXPECT_TRUE(QFileInfo::exists(started));
    // The editor receives the full path of the started file.
    EXPECT_EQ(editor.waitForArguments().trimmed(), started.toUtf8());
    EXPECT_TRUE(printed.isEmpty()); // "Vazgeç" prints nothing
    EXPECT_TRUE(takeMessages().isEmpty());

    // With the report designs in use, the chooser names the design files.
    writeLayout(layoutText("[Yazdır]\nFRF Dizaynı Kullan=1\n[Raporlar]\nKart Formu=KARTYAZ\n"
                           "Fatura=FATYAZ\n"));
    QString design;
    onModalAs<TFRPFSec>([&](TFRPFSec *chooser) {
        ASSERT_NE(chooser, nullptr);
        // With designs on, the first row shows its file in the FR3 folder.
        design = QDir::fromNativeSeparators(chooser->LDosya->text());
        // The chooser is accepted on its first row.
        chooser->BtnPost->click();
    });
    form->PrintRecClick();
    EXPECT_EQ(design, QDir(sdm().GetFr3Folder()).filePath("KARTYAZ.FR3"));
    EXPECT_EQ(printed, QStringList({ "KARTYAZ.FR3" }));
}

// The lira converter is reached from the form's menu and from its hidden title-bar button.
TEST_F(StdAdoPrint, LiraConverterOpensFromTheMenuAndTheTitleButton)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    // Both are looked up by object name; the button is hidden but can still be clicked from code.
    auto *button = form->findChild<QPushButton *>("btncevir");
    QAction *entry = form->findChild<QAction *>("TLYTLDnsm1");
    ASSERT_TRUE(button && entry);
    // Hidden with respect to the form, even though the form is shown.
    EXPECT_FALSE(button->isVisibleTo(form.get()));
    // The converter entry belongs to the PupM popup menu.
    EXPECT_TRUE(form->ui->PupM->actions().contains(entry));
    EXPECT_EQ(entry->text(), QString::fromUtf8("TL-YTL Dönüsüm"));
    QStringList titles;
    WindowWatch converter(
        QStringLiteral("FYTLCevir"), [&titles](QDialog *d) { titles << d->windowTitle(); });
    entry->trigger();
    button->click();
    // Both ways open the same dialog.
    EXPECT_EQ(titles, QStringList({ "TL-YTL Dönüsüm", "TL-YTL Dönüsüm" }));
    EXPECT_TRUE(takeMessages().isEmpty());
    // The converter's scratch row goes with it.
    const auto q = sdm().OpenQuery("SELECT COUNT(*) FROM DOVIZISL WHERE KODU='XXX'");
    EXPECT_EQ(q->field(0)->asInteger(), 0);
}

} // namespace
