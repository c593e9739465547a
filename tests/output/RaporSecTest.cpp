// The report choice: routes per selected row (screen, a printer, mail), the folder's designs
// (copy, delete into SIL, rename, new, design), fixed printers and the FTP site.
#include "output/RaporSecUi.h"

#include "core/FtpSiteSettings.h"
#include "core/Openers.h"
#include "forms/StdDevUi.h"
#include "output/FastReportServices.h"
#include "output/RSor.h"
#include "output/ReportFtp.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/net/FtpClient.h"
#include "platform/sys/HostInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "support/CupsServer.h"
#include "support/DialogDriver.h"
#include "support/FtpServer.h"
#include "support/SmtpServer.h"
#include "support/WindowWatch.h"
#include "tests/output/OutputFormFixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const char *const Design = R"FR3(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <Datasets><item DataSetName="frDB"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="0" Width="718">
      <TfrxMemoView Name="Baslik" Left="0" Top="0" Width="500" Height="18" Text="Tasarım"/>
      <TfrxMemoView Name="Secili" Left="0" Top="20" Width="500" Height="18" Text="Seçili [frDB.&#34;KODU&#34;]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)FR3";

// Returns "(yok)" when the file cannot be opened, so a missing file never equals an expected empty
// array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(yok)");
}

// Creates the parent folders first. On an open failure the ASSERT only returns from this helper
// and marks the test failed.
void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Runs the external pdftotext tool with -layout and "-" so the text comes out on standard output.
// It waits at most 60 seconds and gives empty text if the tool yields nothing.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RaporSec : public OutputFormFixture
{
protected:
    // Every test starts with the FKartlar subfolder of the report-design folder holding the single
    // design Liste.fr3.
    void SetUp() override
    {
        OutputFormFixture::SetUp();
        dir = sdm().GetRprTsrFolder() + QStringLiteral("FKartlar");
        writeBytes(dir + QStringLiteral("/Liste.fr3"), Design);
    }
    void TearDown() override
    {
        // Resets globals that the tests change. The static PrinterPerReport is turned on by
        // FormShow in the per-report printer test.
        ReportTitle.clear();
        TFRaporSec::PrinterPerReport = false;
        OutputFormFixture::TearDown();
    }
    // A chooser on the folder, its questions answered from `answers`.
    std::unique_ptr<TFRaporSec> chooser()
    {
        auto c = std::make_unique<TFRaporSec>();
        c->setFolder(dir);
        // Answers the dialog's prompts in order from answers and records each prompt in asked,
        // adding " (gizli)" for secret ones. Running out of answers returns false, which acts as a
        // cancelled prompt.
        c->askText = [this](const QString &, const QString &prompt, QString &text, bool secret) {
            asked << prompt + (secret ? QStringLiteral(" (gizli)") : QString());
            if (answers.isEmpty())
                return false;
            text = answers.takeFirst();
            return true;
        };
        return c;
    }
    // The chooser over the list of `form`: its grid and its dataset the report's first.
    std::unique_ptr<TFRaporSec> chooserOver(TFStdDev &form)
    {
        auto c = chooser();
        // Takes the list form's grid and dataset, so the output routes walk that list's rows.
        c->DBG = form.ui->DBG;
        c->ReportDataSets[0] = form.tDBG;
        return c;
    }
    // Sorted by name so results compare with literal lists; sub must begin with "/".
    QStringList files(const QString &sub = {})
    {
        return QDir(dir + sub).entryList(QDir::Files, QDir::Name);
    }
    QString dir;
    QStringList answers;
    QStringList asked;
};

} // namespace

TEST_F(RaporSec, CopiesAndDeletionsKeepEveryDesignUnderNumberedNames)
{
    auto c = chooser();
    // Runs before any row is set explicitly and still yields "Kopya 1". The second copy gets
    // "Kopya 2" instead of overwriting the first.
    c->KopyalaExecute();
    c->ui->RFLB->setCurrentRow(0);
    c->KopyalaExecute();
    EXPECT_EQ(files(), (QStringList { "Liste.fr3", "Liste.fr3 Kopya 1", "Liste.fr3 Kopya 2" }));

    // Deleting a design of the same name twice keeps both in SIL.
    for (int i = 0; i < 2; ++i) {
        writeBytes(dir + QStringLiteral("/Eski.fr3"), QByteArray("surum ") + QByteArray::number(i));
        // Reloads the folder so the newly written Eski.fr3 appears in the list.
        c->setFolder(dir);
        c->ui->RFLB->setCurrentRow(
            c->ui->RFLB->row(c->ui->RFLB->findItems("Eski.fr3", Qt::MatchExactly).first()));
        recorder().clear();
        // Answers the delete confirmation with Yes; the recorder keeps the question text checked
        // below.
        recorder().answer(mrYes);
        c->RaporSilExecute();
        EXPECT_EQ(
            recorder().texts().value(0), QStringLiteral("Eski.fr3 Silinecektir; Emin misiniz?"));
    }
    // The second deletion of the same name becomes Sil-2 and does not replace Sil-1.
    EXPECT_EQ(files(QStringLiteral("/SIL")), (QStringList { "Eski.fr3 Sil-1", "Eski.fr3 Sil-2" }));
    EXPECT_EQ(readBytes(dir + QStringLiteral("/SIL/Eski.fr3 Sil-2")), "surum 1");
    EXPECT_FALSE(files().contains(QStringLiteral("Eski.fr3")));

    // No: the design stays.
    recorder().answer(mrNo);
    // With No, nothing moves: Liste.fr3 and its two copies are still there.
    c->RaporSilExecute();
    EXPECT_EQ(files().size(), 3);
}

TEST_F(RaporSec, RenameTakesOnlyABareFileNameAndNeverReplacesADesign)
{
    writeBytes(dir + QStringLiteral("/Diger.fr3"), "diger");
    writeBytes(sdm().GetRprTsrFolder() + QStringLiteral("disari.fr3"), "dis");
    auto c = chooser();
    c->ui->RFLB->setCurrentRow(
        c->ui->RFLB->row(c->ui->RFLB->findItems("Liste.fr3", Qt::MatchExactly).first()));
    struct Case
    {
        QString answer;
        QString message; // empty: nothing said
    };
    // Message shown for any answer that is not a bare file name.
    const QString refused = QStringLiteral("Yeni ad yalnızca bir dosya adı olabilir: klasör, "
                                           "\"/\", \"\\\" ve \"..\" kullanılamaz.");
    // Path separators, "..", embedded dots like "a..b" and a newline are all refused with the same
    // message. An existing name gets its own message. A blank answer and the unchanged name return
    // without a word.
    const Case cases[] = {
        { QStringLiteral("../disari.fr3"), refused },
        { QStringLiteral("alt/yeni.fr3"), refused },
        { QStringLiteral("alt\\yeni.fr3"), refused },
        { QStringLiteral(".."), refused },
        { QStringLiteral("a..b.fr3"), refused },
        { QStringLiteral("Satır\nSonu.fr3"), refused },
        { QStringLiteral("Diger.fr3"), QStringLiteral("Diger.fr3 adında bir dosya zaten var.") },
        { QStringLiteral("   "), QString() },
        { QStringLiteral("Liste.fr3"), QString() },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.answer.toStdString());
        recorder().clear();
        answers = { k.answer };
        // Cases with no message must return normally; the others show their message and end with
        // ui::SilentAbort.
        if (k.message.isEmpty())
            c->YenidenAdlandirExecute();
        else
            EXPECT_THROW(c->YenidenAdlandirExecute(), ui::SilentAbort);
        EXPECT_EQ(recorder().texts().value(0), k.message);
        // After each refused or quiet case both designs are unchanged, and disari.fr3 one level up
        // is untouched.
        EXPECT_EQ(files(), (QStringList { "Diger.fr3", "Liste.fr3" }));
        EXPECT_EQ(readBytes(sdm().GetRprTsrFolder() + QStringLiteral("disari.fr3")), "dis");
    }
    answers = { QStringLiteral("Yeni Liste.fr3") };
    c->YenidenAdlandirExecute();
    // The last prompt is the rename question, proving the answer came from askText.
    EXPECT_EQ(asked.last(), QStringLiteral("Yeni adı"));
    EXPECT_EQ(files(), (QStringList { "Diger.fr3", "Yeni Liste.fr3" }));
    // The list selection follows the file to its new name.
    EXPECT_EQ(c->ui->RFLB->currentItem()->text(), QStringLiteral("Yeni Liste.fr3"));
}

TEST_F(RaporSec, ScreenShowsOnePreviewPerSelectedRowOfAGridModeList)
{
    auto form = newForm();
    show(*form);
    auto c = chooserOver(*form);
    // The list has three rows, so selecting all of them should give three previews.
    form->ui->DBG->selectAll();
    int closedByKapat = 0;
    WindowWatch previews(QStringLiteral("RaporOnizle"), [&](QDialog *dialog) {
        // The preview's own "Kapat" closes the window.
        if (auto *close = dialog->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
            close->click();
        // Counts previews that the click on btnClose actually hid.
        closedByKapat += dialog->isVisible() ? 0 : 1;
    });
    c->btnekranClick();
    EXPECT_EQ(previews.shown, 3);
    EXPECT_EQ(closedByKapat, 3);
    // The screen route sets the global CurrentReportFile to the chosen design's file name.
    EXPECT_EQ(CurrentReportFile, QStringLiteral("Liste.fr3"));

    // Not in grid mode: one preview of the whole report.
    form->ui->DBG->setGridMode(false);
    c->btnekranClick();
    EXPECT_EQ(previews.shown, 4);

    // Without a list: once.
    c->DBG = nullptr;
    c->btnekranClick();
    EXPECT_EQ(previews.shown, 5);

    // The designer's "Önizle" previews the design as it stands.
    WindowWatch designer(QStringLiteral("RaporTasarim"), [](QDialog *dialog) {
        if (auto *b = dialog->findChild<QAbstractButton *>(QStringLiteral("btnPreview")))
            b->click();
    });
    c->TasarimExecute();
    EXPECT_EQ(designer.shown, 1);
    EXPECT_EQ(previews.shown, 6);
}

TEST_F(RaporSec, PrinterRouteWritesOnePdfPerRowThroughThePrintDialog)
{
    auto form = newForm();
    show(*form);
    auto c = chooserOver(*form);
    form->ui->DBG->setFocusedRow(1);
    QStringList pdfs;
    // No printer chosen: the print dialog decides (here a PDF file).
    c->choosePrinter = [&](QPrinter &printer) {
        pdfs << path(QStringLiteral("yazici%1.pdf").arg(pdfs.size()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfs.last());
        return true;
    };
    c->SBYazdirClick();
    // Only the focused second row and no selection, so exactly one job is printed.
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfText(pdfs.first()).contains(QStringLiteral("Seçili K02")))
        << pdfText(pdfs.first()).toStdString();
}

TEST_F(RaporSec, PrinterRouteReachesTheFixedCupsQueueOncePerSelectedRow)
{
    CupsServer cups;
    // Without a local CUPS server the test is skipped, not failed.
    if (!cups.start())
        GTEST_SKIP() << cups.error().toStdString();
    auto form = newForm();
    show(*form);
    auto c = chooserOver(*form);
    // Two named queues; index 0 selects RAW1.
    c->setPrinters({ QStringLiteral("RAW1"), QStringLiteral("RAW2") });
    c->ui->CBPrinter->setCurrentIndex(0);
    // A named printer must bypass the print dialog, so any call here fails the test.
    c->choosePrinter = [](QPrinter &) {
        ADD_FAILURE() << "a named printer needs no dialog";
        return false;
    };
    form->ui->DBG->selectAll();
    c->SBYazdirClick();
    // Waits for three jobs on RAW1, one for each of the three selected rows.
    const QList<QByteArray> jobs = cups.waitForJobs(QStringLiteral("RAW1"), 3);
    EXPECT_EQ(jobs.size(), 3);
}

TEST_F(RaporSec, MailRouteSendsThePdfToTheRowsAddressAndRefusesAFieldWithMore)
{
    // Plain SMTP test server; the SSL and TLS keys below are all set to 0 to match it.
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // Writes one key of the MailServer configuration section.
    auto set = [this](const char *key, const QString &value) {
        sdm().WriteConfig(QStringLiteral("MailServer"), QString::fromUtf8(key), value);
    };
    set("Mail Server Host", QStringLiteral("127.0.0.1"));
    set("Mail Server Port", QString::number(server.port()));
    set("Standart GÖnderen Email Adresi", QStringLiteral("resepsiyon@otel.example"));
    set("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)",
        QStringLiteral("0"));
    set("Mail Server SSL Aktif", QStringLiteral("0"));
    set("TLS Kullan", QStringLiteral("0"));
    // With this key at "0" the test expects the message to reach the test server directly.
    sdm().WriteConfig(QStringLiteral("Fast Report Mail"),
        QStringLiteral("Standart Bir Mail Programi Kullaniliyor"), QStringLiteral("0"));
    auto form = newForm();
    show(*form);
    auto c = chooserOver(*form);
    // The focused second row's EMAIL field becomes the only recipient.
    form->ui->DBG->setFocusedRow(1);
    c->SBMailClick();
    const QList<QJsonObject> mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1) << recorder().texts().join('\n').toStdString();
    EXPECT_EQ(mails[0]["rcpt_tos"].toArray(), (QJsonArray { "cagla@otel.example" }));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_TRUE(
        attachments[0].toObject()["filename"].toString().startsWith(QStringLiteral("Liste_")));
    EXPECT_TRUE(attachments[0].toObject()["filename"].toString().endsWith(QStringLiteral(".pdf")));
    // The attachment is named after the design base name, "Liste_" followed by a suffix, ends in
    // .pdf and contains no colon.
    EXPECT_FALSE(attachments[0].toObject()["filename"].toString().contains(QLatin1Char(':')));

    // The third row's field carries a second header line: nothing goes out.
    recorder().clear();
    // The selection is cleared so only the focused third row is used.
    form->ui->DBG->clearSelection();
    form->ui->DBG->setFocusedRow(2);
    c->SBMailClick();
    // That row's address is refused with a message, and the server still holds just the first
    // mail.
    EXPECT_TRUE(recorder().texts().value(0).startsWith(
        QStringLiteral("EMAIL alanındaki adres geçerli tek bir adres değil")));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(RaporSecRules, OneAddressAndOneBareNameOnly)
{
    // Accepted: a plain address and one with dots and a plus in the local part and a dotted
    // domain.
    for (const char *ok : { "a@b.example", "ayse.kaya+otel@mail.example.com" })
        EXPECT_TRUE(TFRaporSec::IsSingleMailAddress(QString::fromUtf8(ok))) << ok;
    // Rejected: empty, a domain without a dot, a list, a CRLF-injected header, the display-name
    // form, a space and a trailing newline.
    for (const char *bad :
        { "", "a@b", "a@b.example, c@d.example", "a@b.example\r\nBcc: c@d.example",
            "Ayşe <a@b.example>", "a b@c.example", "a@b.example\n" })
        EXPECT_FALSE(TFRaporSec::IsSingleMailAddress(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(TFRaporSec::PrinterKey("PC1", "RPRTSR/FKartlar", "/p/Liste.fr3", true),
        QStringLiteral("PC1 RPRTSR/FKartlar /p/Liste.fr3 Std Yazıcı"));
    EXPECT_EQ(TFRaporSec::PrinterKey("PC1", "x", "y", false), QStringLiteral("PC1 Std Yazıcı"));
}

TEST_F(RaporSec, FixedPrintersArePreselectedPerComputerOrPerReport)
{
    auto c = chooser();
    c->setPrinters({ QStringLiteral("Mutfak"), QStringLiteral("Resepsiyon") });
    c->ui->CBPrinter->setCurrentIndex(1);
    // Fixes "Resepsiyon" for this computer; a new chooser's FormShow preselects it.
    c->PrnYaziciSabitleExecute();
    auto again = chooser();
    again->setPrinters({ QStringLiteral("Mutfak"), QStringLiteral("Resepsiyon") });
    again->FormShow();
    EXPECT_EQ(again->ui->CBPrinter->currentText(), QStringLiteral("Resepsiyon"));

    // Per report: each design keeps its own; the setting is read at the end of a showing.
    sdm().WriteConfig(QStringLiteral("Rapor Seç"),
        QStringLiteral("Form Adı bazinda Yazici Sabitlensin"), QStringLiteral("1"));
    writeBytes(dir + QStringLiteral("/Mutfak.fr3"), Design);
    again->setFolder(dir);
    again->FormShow();
    ASSERT_TRUE(TFRaporSec::PrinterPerReport);
    again->ui->RFLB->setCurrentRow(
        again->ui->RFLB->row(again->ui->RFLB->findItems("Mutfak.fr3", Qt::MatchExactly).first()));
    again->ui->CBPrinter->setCurrentIndex(0);
    // Fixes the first printer, Mutfak, for the Mutfak.fr3 design.
    again->PrnYaziciSabitleExecute();
    again->ui->RFLB->setCurrentRow(
        again->ui->RFLB->row(again->ui->RFLB->findItems("Liste.fr3", Qt::MatchExactly).first()));
    // Changed on Liste.fr3 without fixing it. Going back to Mutfak.fr3 restores that design's own
    // fixed printer.
    again->ui->CBPrinter->setCurrentIndex(1);
    again->ui->RFLB->setCurrentRow(
        again->ui->RFLB->row(again->ui->RFLB->findItems("Mutfak.fr3", Qt::MatchExactly).first()));
    EXPECT_EQ(again->ui->CBPrinter->currentText(), QStringLiteral("Mutfak"));
}

TEST_F(RaporSec, BelowLevelFiveTheDesignButtonsAreHiddenAndTheDialogShorter)
{
    // At level 4 the design panel is hidden and the dialog shrinks compared with its height before
    // showing.
    UserLevel = 4;
    auto c = chooser();
    const int tall = c->height();
    c->show();
    EXPECT_FALSE(c->ui->TasPanel->isVisible());
    EXPECT_LT(c->height(), tall);
    UserLevel = 9;
    auto full = chooser();
    full->show();
    EXPECT_TRUE(full->ui->TasPanel->isVisible());
    // The update button's tooltip is built from setup_altdizin, the design folder relative to the
    // program folder.
    EXPECT_EQ(full->ui->btnguncelle->toolTip(),
        full->setup_altdizin + QStringLiteral(" Dizinindeki dosyalar gunceller."));
    EXPECT_EQ(full->setup_altdizin, QStringLiteral("RPRTSR/FKartlar"));
}

TEST(ReportFtpCode, OnlyTheInstallationsCodeMatches)
{
    struct Case
    {
        const char *typed;
        QString stored;
        bool match;
    };
    // Stored codes may be plain or "sha256:" followed by the hex SHA-256 of the code.
    const QString digest = QStringLiteral("sha256:")
        + QString::fromLatin1(QCryptographicHash::hash("7391", QCryptographicHash::Sha256).toHex());
    // An empty stored code never matches, not even an empty typed code, so uploads stay off. A
    // prefix of the right code, "739", does not match either.
    const Case cases[] = {
        { "7391", QStringLiteral("7391"), true },
        { "7391", digest, true },
        { "7392", digest, false },
        { "739", QStringLiteral("7391"), false },
        { "", QString(), false }, // no code set: uploads are off
        { "4321", QString(), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(output::UploadCodeMatches(QString::fromLatin1(c.typed), c.stored), c.match)
            << c.typed << " / " << c.stored.toStdString();
}

// The site holds two designs, one of them a different Liste.fr3. The configuration points at the
// local server with an empty user name, and the upload code is 7391.
class RaporSecFtp : public RaporSec
{
protected:
    void SetUp() override
    {
        RaporSec::SetUp();
        server.put(QStringLiteral("RPRTSR/FKartlar/Yeni.fr3"), "sitedeki");
        server.put(QStringLiteral("RPRTSR/FKartlar/Liste.fr3"), "sitedeki liste");
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        sdm().WriteConfig(
            QStringLiteral("ftp params"), QStringLiteral("host II"), QStringLiteral("127.0.0.1"));
        sdm().WriteConfig(QStringLiteral("ftp params"), QStringLiteral("username II"), QString());
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.tls = false;
        settings.timeoutSeconds = 20;
        sdm().WriteIniValue(QStringLiteral("Ftp"), QStringLiteral("ftp params"),
            QStringLiteral("upload code"), QStringLiteral("7391"));
    }
    FtpServer server;
    net::FtpSettings settings;
};

TEST_F(RaporSecFtp, RefreshFetchesTheFolderAndKeepsTheReplacedDesign)
{
    net::FtpClient client;
    client.setSettings(settings);
    const output::FtpTransferResult r
        = output::DownloadReportFolder(sdm(), client, QStringLiteral("RPRTSR/FKartlar"));
    EXPECT_TRUE(r.failed.isEmpty()) << r.text().toStdString();
    EXPECT_EQ(r.done.size(), 2);
    EXPECT_EQ(readBytes(dir + QStringLiteral("/Yeni.fr3")), "sitedeki");
    EXPECT_EQ(readBytes(dir + QStringLiteral("/Liste.fr3")), "sitedeki liste");
    // The old design is kept beside it under a dated name.
    QStringList kept = QDir(dir).entryList({ QStringLiteral("Liste.fr3_*") }, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(dir + QLatin1Char('/') + kept.first()), Design);
    // Nothing outside the program folder.
    const auto outside = output::DownloadReportFolder(sdm(), client, QStringLiteral("../x"));
    EXPECT_FALSE(outside.failed.isEmpty());
    EXPECT_FALSE(outside.connected);
}

TEST_F(RaporSecFtp, UploadNeedsTheCodeAndKeepsTheSitesDesign)
{
    net::FtpClient client;
    client.setSettings(settings);
    const output::FtpTransferResult r
        = output::UploadReportFile(sdm(), client, QStringLiteral("RPRTSR/FKartlar/Liste.fr3"));
    EXPECT_TRUE(r.failed.isEmpty()) << r.text().toStdString();
    EXPECT_EQ(server.get(QStringLiteral("RPRTSR/FKartlar/Liste.fr3")), QByteArray(Design));
    const QStringList remote = QDir(server.path(QStringLiteral("RPRTSR/FKartlar")))
                                   .entryList({ QStringLiteral("SIL_Liste.fr3_*") }, QDir::Files);
    ASSERT_EQ(remote.size(), 1);

    // The dialog's button over the configured site: a wrong code sends nothing.
    sdm().WriteIniValue(QStringLiteral("Ftp"), QStringLiteral("ftp params"),
        QStringLiteral("password II"), QString());
    auto c = chooser();
    c->show();
    writeBytes(dir + QStringLiteral("/Liste.fr3"), "yerel yeni");
    // "0000" does not match the stored 7391, so the button reports no permission and the site
    // keeps its copy.
    answers = { QStringLiteral("0000") };
    recorder().clear();
    c->btnUploadClick();
    // The code prompt is a secret one.
    EXPECT_EQ(asked.last(), QStringLiteral("ftp upload şifresi (gizli)"));
    EXPECT_EQ(recorder().texts(), QStringList({ "Bu İşlemi Yapmak İçin Yetkiniz Yok !" }))
        << "a wrong code says so";
    EXPECT_EQ(server.get(QStringLiteral("RPRTSR/FKartlar/Liste.fr3")), QByteArray(Design));
}

TEST_F(RaporSecFtp, AnUploadThatBreaksOffLeavesTheSitesDesignInPlace)
{
    // Large enough that the transfer is under way when it is stopped.
    writeBytes(dir + QStringLiteral("/Liste.fr3"), QByteArray(4 << 20, 'y'));
    net::FtpClient client;
    client.setSettings(settings);
    // Returning false from the progress callback stops the transfer once 64 KiB have gone.
    client.setProgress([](qint64 done, qint64) { return done < 64 * 1024; });
    const output::FtpTransferResult r
        = output::UploadReportFile(sdm(), client, QStringLiteral("RPRTSR/FKartlar/Liste.fr3"));
    EXPECT_FALSE(r.failed.isEmpty()) << r.text().toStdString();
    // The interrupted upload leaves the site's copy in place and no SIL_ backup behind.
    EXPECT_EQ(server.get(QStringLiteral("RPRTSR/FKartlar/Liste.fr3")), "sitedeki liste");
    EXPECT_TRUE(QDir(server.path(QStringLiteral("RPRTSR/FKartlar")))
                    .entryList({ QStringLiteral("SIL_*") }, QDir::Files)
                    .isEmpty());

    // A first upload of a design the site does not have yet.
    writeBytes(dir + QStringLiteral("/Ilk.fr3"), "ilk");
    // A new client for the next upload, apart from the one that was stopped.
    net::FtpClient fresh;
    fresh.setSettings(settings);
    const output::FtpTransferResult first
        = output::UploadReportFile(sdm(), fresh, QStringLiteral("RPRTSR/FKartlar/Ilk.fr3"));
    EXPECT_TRUE(first.failed.isEmpty()) << first.text().toStdString();
    EXPECT_EQ(server.get(QStringLiteral("RPRTSR/FKartlar/Ilk.fr3")), "ilk");
}

// The designs' site is the FTP window's site: its port, TLS and CA file, not port 21 and the
// system's store.
TEST_F(RaporSec, DesignFetchAndUploadUseTheSitesPortTlsAndCaFile)
{
    // TLS server with a user name and password, on a port other than 21.
    FtpServer site(FtpServer::Mode::Tls, QStringLiteral("otel"), QStringLiteral("gizli"));
    site.put(QStringLiteral("RPRTSR/FKartlar/Liste.fr3"), "sitedeki liste");
    ASSERT_TRUE(site.start()) << site.error().toStdString();
    ASSERT_NE(site.port(), 21);
    const QString params = QStringLiteral("ftp params");
    sdm().WriteConfig(params, QStringLiteral("host II"), QStringLiteral("127.0.0.1"));
    sdm().WriteConfig(params, QStringLiteral("username II"), QStringLiteral("otel"));
    sdm().WriteIniValue(
        QStringLiteral("Ftp"), params, QStringLiteral("password II"), QStringLiteral("gizli"));
    sdm().WriteConfig(params, QStringLiteral("port II"), QString::number(site.port()));
    sdm().WriteConfig(params, QStringLiteral("TLS Kullan"), QStringLiteral("1"));
    sdm().WriteConfig(params, QStringLiteral("CA Sertifika Dosyası"), site.caFile());

    // Reads port, TLS flag and CA file from the "ftp params" keys written above.
    const net::FtpSettings read = FtpSiteSettings(sdm());
    EXPECT_EQ(read.port, site.port());
    EXPECT_TRUE(read.tls);
    EXPECT_EQ(read.caFile, site.caFile());

    // This overload takes no client and builds its connection from the configuration alone.
    EXPECT_TRUE(output::DownloadReportFile(sdm(), QStringLiteral("RPRTSR/FKartlar/Liste.fr3")))
        << recorder().texts().join(u'\n').toStdString();
    EXPECT_EQ(readBytes(dir + QStringLiteral("/Liste.fr3")), "sitedeki liste");
    writeBytes(dir + QStringLiteral("/Liste.fr3"), "yerel yeni");
    EXPECT_TRUE(output::UploadReportFile(sdm(), QStringLiteral("RPRTSR/FKartlar/Liste.fr3")))
        << recorder().texts().join(u'\n').toStdString();
    EXPECT_EQ(site.get(QStringLiteral("RPRTSR/FKartlar/Liste.fr3")), "yerel yeni");
    // The automatic fetch of a missing design, too.
    site.put(QStringLiteral("FR3/STOK.FR3"), "stok");
    // Fetches a design that is missing locally into the program's FR3 folder.
    EXPECT_TRUE(output::UpdateReportFromFtp(
        sdm(), QStringLiteral("STOK.FR3"), QStringLiteral("FR3"), QStringLiteral("1")));
    EXPECT_EQ(
        readBytes(sdm().GetProgramFolder(QStringLiteral("FR3/")) + QStringLiteral("STOK.FR3")),
        "stok");
}

// A folder without designs offers only what makes one: the buttons that work on the chosen
// design would do nothing at all.
TEST_F(RaporSec, ButtonsOfTheChosenDesignAreOfferedOnlyWhileOneIsChosen)
{
    // No folder at all, so the list has no designs.
    QDir(dir).removeRecursively();
    auto c = chooser();
    // Buttons that act on a chosen design; only new, update and cancel stay enabled without one.
    const QList<QPushButton *> ofDesign
        = { c->ui->btnekran, c->ui->SBYazdir, c->ui->SBMail, c->BtnPost, c->ui->btnkopyala,
              c->ui->btnaddegistir, c->ui->btnraporsil, c->ui->btntasarla, c->ui->btnUpload };
    for (QPushButton *b : ofDesign)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton *b : { c->ui->btnyeni, c->ui->btnguncelle, c->BtnVazgec })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    writeBytes(dir + QStringLiteral("/Liste.fr3"), Design);
    // Reloading the folder with a design enables them all.
    c->setFolder(dir);
    for (QPushButton *b : ofDesign)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // The last design deleted: nothing is chosen any more.
    recorder().answer(mrYes);
    // Deleting the only design empties the list and disables them again.
    c->RaporSilExecute();
    ASSERT_EQ(c->ui->RFLB->count(), 0);
    for (QPushButton *b : ofDesign)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// Every button of the chooser and of the output choice's FTP part, with designs, without any and
// with a design that cannot be read: a message where something failed, never a crash.
TEST_F(RaporSec, EveryButtonInEachStateEndsWithTheDialogAlive)
{
    WindowWatch previews(QStringLiteral("RaporOnizle"));
    WindowWatch designer(QStringLiteral("RaporTasarim"));
    WindowWatch printDialog(QStringLiteral("RaporYaziciSec"));
    const openers::PasswordPromptFn previousPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return false; };
    // The states build on each other. Empty removes the folder, and Error writes a truncated
    // Bozuk.fr3 into the folder writeBytes recreates, so Error has only that broken design.
    enum State { Browse, Empty, Error };
    for (State state : { Browse, Empty, Error }) {
        SCOPED_TRACE(int(state));
        if (state == Empty)
            QDir(dir).removeRecursively();
        if (state == Error)
            writeBytes(dir + QStringLiteral("/Bozuk.fr3"), "<TfrxReport");
        auto c = chooser();
        // The print dialog is always refused.
        c->choosePrinter = [](QPrinter &) { return false; };
        c->show();
        for (QAbstractButton *b : c->findChildren<QAbstractButton *>()) {
            // Cancel would close the dialog, and help and hidden buttons are left out.
            if (b == c->BtnVazgec || b == c->SBHelp || !b->isVisible())
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            recorder().clear();
            // Every confirmation is answered No, and with answers cleared every text prompt is
            // cancelled.
            recorder().answer(mrNo);
            answers.clear();
            // As the application's event boundary does: an aborted operation ends there.
            ui::guarded([b] { b->click(); });
            EXPECT_TRUE(c->isVisible());
            // In the Error state the screen, printer and mail routes must name the broken file in
            // their first message.
            if (state == Error
                && (b == c->ui->btnekran || b == c->ui->SBYazdir || b == c->ui->SBMail)) {
                EXPECT_TRUE(recorder().texts().value(0).contains(QStringLiteral("Bozuk.fr3")))
                    << recorder().texts().join('\n').toStdString();
            }
            // With no designs, only the update button may say anything.
            if (state == Empty) {
                EXPECT_TRUE(recorder().texts().isEmpty() || b == c->ui->btnguncelle)
                    << recorder().texts().join('\n').toStdString();
            }
        }
        c->BtnVazgec->click();
        EXPECT_FALSE(c->isVisible());
        EXPECT_EQ(c->result(), mrCancel);
        // Shown without an opener waiting on it, the dialog frees itself once closed.
        QPointer<TFRaporSec> closed(c.release());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
        if (state == Error)
            QFile::remove(dir + QStringLiteral("/Bozuk.fr3"));
    }

    // The output choice's FTP buttons: the system password first (refused here: nothing is
    // fetched), then the code.
    TFRSor rsor;
    CurrentReportFile = QStringLiteral("STOK.FR3");
    recorder().clear();
    // The refused system password gives a no-permission message, and no STOK.FR3 is fetched.
    rsor.btnftpguncelle->click();
    EXPECT_EQ(
        recorder().texts(), QStringList { QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !") });
    EXPECT_FALSE(QFileInfo::exists(sdm().GetFr3Folder() + QStringLiteral("STOK.FR3")));
    openers::PasswordPrompt() = previousPrompt;
    // The code is expected in a password-mode input dialog; it is answered with 4321.
    whenDialogShows(QStringLiteral("UploadCode"), [](QDialog *d) {
        auto *box = qobject_cast<QInputDialog *>(d);
        EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
        box->setTextValue(QStringLiteral("4321"));
        box->accept();
    });
    recorder().clear();
    rsor.btnUpload->click();
    // No code is set for this installation: nothing happens, nothing is said.
    EXPECT_TRUE(recorder().texts().isEmpty());
    CurrentReportFile.clear();
}

TEST_F(RaporSec, WhatADesignCannotShowIsToldOnceOnEveryRoute)
{
    QByteArray design(Design);
    design.replace("</TfrxReportTitle>",
        "<TfrxOLEView Name=\"Ole1\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"15\"/>"
        "</TfrxReportTitle>");
    writeBytes(dir + QStringLiteral("/Liste.fr3"), design);
    auto form = newForm();
    show(*form);
    auto told = [this] {
        int n = 0;
        for (const QString &t : recorder().texts())
            n += t.contains(QStringLiteral("Ole1")) ? 1 : 0;
        return n;
    };
    const struct
    {
        const char *route;
        // Pointer to the member function that presses each route.
        void (TFRaporSec::*press)();
    } routes[] = {
        { "Ekran", &TFRaporSec::btnekranClick },
        { "Yazıcı", &TFRaporSec::SBYazdirClick },
    };
    WindowWatch previews(QStringLiteral("RaporOnizle"), [&](QDialog *dialog) {
        if (auto *close = dialog->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
            close->click();
    });
    WindowWatch designer(QStringLiteral("RaporTasarim"));
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        recorder().clear();
        auto c = chooserOver(*form);
        int printed = 0;
        // The printer route writes numbered PDFs and needs no real printer.
        c->choosePrinter = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path(QStringLiteral("bildir%1.pdf").arg(printed++)));
            return true;
        };
        form->ui->DBG->selectAll();
        // Three rows load the design three times: the list is told once.
        (c.get()->*r.press)();
        EXPECT_EQ(told(), 1) << recorder().texts().join('\n').toStdString();
        (c.get()->*r.press)();
        c->TasarimExecute();
        EXPECT_EQ(told(), 1);
    }
    // The screen route alone opens at least three previews.
    EXPECT_GE(previews.shown, 3);
}
