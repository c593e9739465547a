// The older standard form's printing: the default list template, the record skeleton, the
// template names of long form names, the record print's template choice, and the list print
// leaving every field visible.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdAdoFixture.h"
#include "tests/support/OpenCommandRecorder.h"
#include "tests/support/WindowWatch.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

TEST(StdAdoTemplates, ListTemplateSlotsFollowTheColumns)
{
    const QList<TAdoTemplateColumn> columns {
        { "TUTAR", "Tutar", 120, db::ftInteger },
        { "TARIH", "Tarih", 40, db::ftDateTime },
        { "ADI", "Adı Soyadı", 24, db::ftString },
    };
    const QStringList lines = AdoListTemplate(columns, "Kartlar", true, false);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.at(0).isEmpty());
    EXPECT_TRUE(lines.at(1).startsWith(" Vorlane Bilisim "));
    EXPECT_TRUE(lines.at(1).endsWith("Tarih : [BUGUN   ]"));
    EXPECT_EQ(lines.at(1).size(), 105);
    EXPECT_EQ(lines.at(4), QStringLiteral(" Kartlar"));
    // TUTAR: 15 wide, ">" marks the number; TARIH at least 10; ADI its name and two.
    EXPECT_EQ(lines.at(6), QString::fromUtf8(" Tutar           Tarih      Adı S"));
    EXPECT_EQ(lines.at(7), QStringLiteral(" --------------- ---------- -----"));
    EXPECT_EQ(lines.at(8), QStringLiteral("{[>TUTAR       ] [TARIH   ] [ADI]}"));

    const QStringList english = AdoListTemplate(columns, "Cards", false, true);
    EXPECT_TRUE(english.at(2).endsWith("Time  : [>BUSAAT ]"));
    EXPECT_TRUE(english.at(8).startsWith("{[|TUTAR"));
}

TEST(StdAdoTemplates, RecordSkeletonLinesUpTheFields)
{
    EXPECT_EQ(AdoRecordSkeleton({ "KODU", "ACIKLAMA" }),
        QStringList({ "KODU                 : [KODU]", "ACIKLAMA             : [ACIKLAMA]" }));
}

class StdAdoPrint : public StdAdoFixture
{
protected:
    void SetUp() override
    {
        StdAdoFixture::SetUp();
        m_saved = openers::Printing();
        openers::Printing().printList = [this](TFSDM &, const QString &name, db::DataSet *,
                                            db::DataSet *detail, const QString &) {
            printed << name;
            if (detail)
                for (int i = 0; i < detail->fieldCount(); ++i)
                    if (detail->field(i)->visible())
                        visibleWhilePrinting << detail->field(i)->fieldName();
            return true;
        };
        openers::Printing().runReportForList
            = [this](const QString &name, db::DataSet *) { printed << name; };
        openers::Printing().runReportOnDatasets
            = [this](const QString &name, const QList<db::DataSet *> &dataSets) {
                  printed << name;
                  recordSets = dataSets;
              };
    }
    void TearDown() override
    {
        openers::Printing() = m_saved;
        StdAdoFixture::TearDown();
    }
    QStringList printed;
    QList<db::DataSet *> recordSets;
    QStringList visibleWhilePrinting;

private:
    openers::PrintingFns m_saved;
};

TEST_F(StdAdoPrint, LongNamesPrintWithEightAndSevenLetters)
{
    const QString name = QStringLiteral("FKartHareket"); // 12 letters
    writeLayout(layoutText(), name);
    auto form = newAdo(name);
    form->addDetail();
    show(*form);
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    recorder().answer(mrYes);
    form->ReportClick();
    EXPECT_TRUE(QFileInfo::exists(sdm().GetTsrFolder() + "FKartHar.Lst"));

    form->BtnDetayClick();
    recorder().answer(mrYes);
    form->BitBtn7Click();
    EXPECT_TRUE(
        QFileInfo::exists(sdm().GetTsrFolder() + "DFKartHa.Rpf")); // the skeleton of what prints
    EXPECT_EQ(printed, QStringList({ "FKartHar.Lst", "DFKartHa.Rpf" }));

    // The detail designs open the same files.
    OpenCommandRecorder editor(folder());
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    form->DetayYazdrFormu1Click();
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_TRUE(editor.waitForArguments().trimmed().endsWith("DFKartHa.Rpf"));
}

TEST_F(StdAdoPrint, OneTemplateKeyPrintsWithoutAChooser)
{
    writeLayout(layoutText("[Yazdır]\nFRF Dizaynı Kullan=0\n[Raporlar]\nKart Formu=KARTYAZ\n"));
    auto form = newAdo();
    show(*form);
    int asked = 0;
    auto saved = TFStdAdo::templateChooser();
    TFStdAdo::templateChooser() = [&asked](QWidget *, const QStringList &titles, int &index) {
        ++asked;
        index = int(titles.size()) - 1;
        return true;
    };
    form->PrintRecClick();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(printed, QStringList({ "FKartListe.Rpf" })); // one template: the form's own name
    // The list's "Yaz" prints the selected record the same way.
    form->PrintRec->click();
    EXPECT_EQ(printed, QStringList({ "FKartListe.Rpf", "FKartListe.Rpf" }));
    printed.removeLast();

    writeLayout(layoutText(
        "[Yazdır]\nFRF Dizaynı Kullan=1\n[Raporlar]\nKart Formu=KARTYAZ\nFatura=FATYAZ\n"));
    form->PrintRecClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printed.last(), QStringLiteral("FATYAZ.FR3"));
    // The record report gets the list first.
    ASSERT_FALSE(recordSets.isEmpty());
    EXPECT_EQ(recordSets.constFirst(), form->tDBG);
    TFStdAdo::templateChooser() = saved;
}

TEST_F(StdAdoPrint, ListPrintShowsTheGridFieldsAndThenAllAgain)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    form->tDBG->fieldByName("SKODU")->setVisible(false);
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    recorder().answer(mrYes);
    form->ReportClick();
    ASSERT_EQ(printed, QStringList({ "FKartLis.Lst" }));
    EXPECT_EQ(
        visibleWhilePrinting, QStringList({ "KODU", "ADI", "SEHIR", "TARIH", "FIYAT", "ADET" }));
    for (int i = 0; i < form->tDBG->fieldCount(); ++i)
        EXPECT_TRUE(form->tDBG->field(i)->visible())
            << form->tDBG->field(i)->fieldName().toStdString();
    EXPECT_EQ(ReportTitle, QStringLiteral("Kart Listesi"));

    // A "No" prints nothing.
    recorder().answer(mrNo);
    form->ReportClick();
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(StdAdoPrint, ReportDesignOpensTheSqlDesignerOverTheFilteredListAfterItsPassword)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    form->FilterBox(QStringLiteral("ADI"))->setText(QStringLiteral("AL"));
    form->Filitrele();
    const QString select = form->tDBG->commandText();
    ASSERT_TRUE(select.contains(QStringLiteral("LIKE 'AL%'"))) << select.toStdString();
    QStringList memos;
    WindowWatch designer(QStringLiteral("FRaporTas"), [&memos](QDialog *d) {
        memos << d->findChild<QPlainTextEdit *>(QStringLiteral("MM"))->toPlainText();
    });
    // No password stored: the picture and the popup entry open the designer on the list's SELECT.
    form->RapImg->click();
    form->RaporTasarm1->trigger();
    EXPECT_EQ(memos, QStringList({ select, select }));
    EXPECT_TRUE(takeMessages().isEmpty());

    // A stored password the user does not know keeps the designer shut.
    sdm().WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Rapor Tasarıma Giriş Şifresi"),
        QStringLiteral("gizli"));
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("yanlis");
        return true;
    };
    form->RapImg->click();
    EXPECT_EQ(designer.shown, 2);
    EXPECT_EQ(
        takeMessages(), QStringList({ QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !") }));
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("gizli");
        return true;
    };
    form->RapImg->click();
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_EQ(designer.shown, 3);
}

} // namespace
