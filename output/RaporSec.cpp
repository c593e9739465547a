/*
 * Lists the report designs of one folder and sends the chosen one to the screen, a printer or
 * mail, and also copies, deletes, renames and designs them and syncs them with the FTP site. A
 * caller sets the folder and the printer names; FormShow then derives the folder relative to the
 * program (setup_altdizin), which keys the saved printers and the site paths. Every output goes
 * through runRoute: RaporuYukle loads and fills the design and routeRows picks the grid rows.
 * Then, for each row, moveToRow, prepare and one of preview, print or mail run in that order.
 * Report and Host share the loaded design, and previewDesign swaps it only for the length of one
 * preview.
 */
#include "output/RaporSec.h"

#include "core/SDM.h"
#include "output/FastReport3.h"
#include "output/FastReportServices.h"
#include "output/ReportFtp.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/RunProgress.h"
#include "platform/sys/HostInfo.h"

#include "ui_RaporSec.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

// Holds the open dialog, if any; the destructor clears it only while it still points at that
// object.
TFRaporSec *FRaporSec = nullptr;
// Static, so every instance shares it; FormShow reads it again from the config at each show.
bool TFRaporSec::PrinterPerReport = false;

namespace {

QString translated(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

QString setting(const QString &section, const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

// A window of the platform shown modally on top of the dialog.
int execWrapped(QWidget *parent, const QString &name, const QString &title, QWidget *content)
{
    QDialog box(parent);
    box.setObjectName(name);
    box.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Taking the content as a child makes the stack box its owner, so the content window is
    // destroyed with the box when this function returns.
    content->setParent(&box);
    layout->addWidget(content);
    // The window's own "Kapat" closes the box around it.
    if (auto *close = content->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
        QObject::connect(close, &QAbstractButton::clicked, &box, &QDialog::reject);
    box.resize(900, 700);
    return box.exec();
}

} // namespace

TFRaporSec::TFRaporSec(QWidget *parent)
    : TFSimple(parent)
    , ui(std::make_unique<Ui::TFRaporSec>())
{
    setObjectName(QStringLiteral("FRaporSec"));
    setWindowTitle(QStringLiteral("Rapor Seç"));
    // The base form's post button is relabelled to print; connectSignals reroutes its click.
    BtnPost->setText(QStringLiteral("&Yazdır"));
    ui->setupUi(Panel3);
    connectSignals();
    // No folder is set yet, so the list is empty and every action button starts disabled.
    enableDesignButtons();
    resize(460, 520);
}

void TFRaporSec::connectSignals()
{
    // The dialog's own "Yazdır" prints as "Yazıcı" does.
    disconnect(BtnPost, &QPushButton::clicked, this, nullptr);
    connect(BtnPost, &QPushButton::clicked, this, &TFRaporSec::SBYazdirClick);
    connect(ui->RFLB, &QListWidget::currentRowChanged, this, &TFRaporSec::RFLBChange);
    // Both handlers run on every row change, including the -1 row of a cleared list, so the
    // buttons follow whether a design is chosen.
    connect(ui->RFLB, &QListWidget::currentRowChanged, this, &TFRaporSec::enableDesignButtons);
    connect(ui->RFLB, &QListWidget::itemDoubleClicked, this, &TFRaporSec::btnekranClick);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TFRaporSec::PrnYaziciSabitleExecute);
    connect(ui->btnekran, &QPushButton::clicked, this, &TFRaporSec::btnekranClick);
    connect(ui->SBYazdir, &QPushButton::clicked, this, &TFRaporSec::SBYazdirClick);
    connect(ui->SBMail, &QPushButton::clicked, this, &TFRaporSec::SBMailClick);
    connect(ui->btnkopyala, &QPushButton::clicked, this, &TFRaporSec::KopyalaExecute);
    connect(ui->btnraporsil, &QPushButton::clicked, this, &TFRaporSec::RaporSilExecute);
    connect(ui->btnaddegistir, &QPushButton::clicked, this, &TFRaporSec::YenidenAdlandirExecute);
    connect(ui->btnyeni, &QPushButton::clicked, this, &TFRaporSec::YeniRaporExecute);
    connect(ui->btntasarla, &QPushButton::clicked, this, &TFRaporSec::TasarimExecute);
    connect(ui->btnguncelle, &QPushButton::clicked, this, &TFRaporSec::btnguncelleClick);
    connect(ui->btnUpload, &QPushButton::clicked, this, &TFRaporSec::btnUploadClick);
}

TFRaporSec::~TFRaporSec()
{
    if (FRaporSec == this)
        FRaporSec = nullptr;
}

// ---- helpers ----

QString TFRaporSec::PrinterKey(
    const QString &computer, const QString &folder, const QString &file, bool perReport)
{
    // With perReport the key carries the folder and the file, e.g. "PC1 FR3 /prog/FR3/a.fr3 Std
    // Yazıcı". Without it the key is only "PC1 Std Yazıcı", one printer for the whole computer.
    if (perReport)
        return computer + QLatin1Char(' ') + folder + QLatin1Char(' ') + file
            + QStringLiteral(" Std Yazıcı");
    return computer + QStringLiteral(" Std Yazıcı");
}

QString TFRaporSec::FreeName(const QString &path, const QString &word)
{
    // Counts up from 1 until no file has the name, appending to the whole path: "a.fr3" with "
    // Kopya " gives "a.fr3 Kopya 1", or "a.fr3 Kopya 2" when that one exists. The loop ends only
    // on a free name.
    for (int n = 1;; ++n) {
        const QString candidate = path + word + QString::number(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool TFRaporSec::IsBareFileName(const QString &name)
{
    // Refuses blank names, "." and any name containing "..", so "a..b" is refused as well as
    // "../x".
    if (name.trimmed().isEmpty() || name == QLatin1String(".")
        || name.contains(QLatin1String("..")))
        return false;
    // Any slash, backslash, colon or control character refuses the name, so an accepted name is a
    // single entry inside the folder.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool TFRaporSec::IsSingleMailAddress(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(
        "\\A[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+\\z"));
    return text.size() <= 254 && address.match(text).hasMatch();
}

void TFRaporSec::setFolder(const QString &folder)
{
    // FormShow compares this cleaned path with the program folder, and mkpath lets an absent
    // folder show as an empty list.
    m_folder = QDir::cleanPath(folder);
    QDir().mkpath(m_folder);
    refreshList();
}

void TFRaporSec::setPrinters(const QStringList &names)
{
    ui->CBPrinter->clear();
    ui->CBPrinter->addItems(names);
    // No printer is chosen and the edit text is cleared, so print asks for a printer until
    // preselectPrinter finds a saved one.
    ui->CBPrinter->setCurrentIndex(-1);
    ui->CBPrinter->setEditText(QString());
}

QString TFRaporSec::selectedFile() const
{
    const QListWidgetItem *item = ui->RFLB->currentItem();
    // Returns a full path inside m_folder, or an empty string with no current row; callers read
    // empty as nothing chosen.
    return item ? QDir(m_folder).filePath(item->text()) : QString();
}

void TFRaporSec::refreshList(const QString &select)
{
    // An empty select keeps the current row's name. Otherwise only select's file name is matched,
    // because the list holds bare names.
    const QString keep = select.isEmpty() && ui->RFLB->currentItem()
        ? ui->RFLB->currentItem()->text()
        : QFileInfo(select).fileName();
    ui->RFLB->clear();
    const QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    ui->RFLB->addItems(files);
    const QList<QListWidgetItem *> found = ui->RFLB->findItems(keep, Qt::MatchExactly);
    // Falls back to the first row when the kept name is gone, e.g. after a delete, and to -1 on an
    // empty folder.
    ui->RFLB->setCurrentRow(
        found.isEmpty() ? (files.isEmpty() ? -1 : 0) : ui->RFLB->row(found.first()));
    enableDesignButtons();
}

void TFRaporSec::enableDesignButtons()
{
    const bool chosen = ui->RFLB->currentItem() != nullptr;
    // BtnPost is included, so the base form's post button cannot print with nothing chosen.
    for (QPushButton *b : { ui->btnekran, ui->SBYazdir, ui->SBMail, BtnPost, ui->btnkopyala,
             ui->btnaddegistir, ui->btnraporsil, ui->btntasarla, ui->btnUpload })
        b->setEnabled(chosen);
}

bool TFRaporSec::ask(const QString &prompt, QString &text, bool secret)
{
    // A set askText replaces the dialog and receives the same title, prompt, text and secret flag.
    if (askText)
        return askText(QStringLiteral("Darvo"), prompt, text, secret);
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("RaporSecSoru"));
    box.setWindowTitle(QStringLiteral("Darvo"));
    box.setLabelText(prompt);
    box.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(text);
    // On cancel the text keeps its old value, and false tells the caller to stop.
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

void TFRaporSec::preselectPrinter(const QString &file)
{
    if (!FSDM)
        return;
    const QString computer = sys::computerName();
    QString printer;
    // The per-report key is tried first, then the computer-wide one; an empty result from the
    // first falls through to the second.
    if (PrinterPerReport && !file.isEmpty())
        printer = FSDM->ReadComputerConfig(QStringLiteral("StdPrinter"),
            PrinterKey(computer, setup_altdizin, file, true), QString());
    if (printer.isEmpty())
        printer = FSDM->ReadComputerConfig(
            QStringLiteral("StdPrinter"), PrinterKey(computer, {}, {}, false), QString());
    const int index = ui->CBPrinter->findText(printer);
    // A saved name that is not among the listed printers leaves the combo as it was.
    if (index >= 0)
        ui->CBPrinter->setCurrentIndex(index);
}

// ---- showing ----

void TFRaporSec::FormShow()
{
    TFSimple::FormShow();
    ui->RFLB->setFocus();
    QString program = FSDM ? QDir::cleanPath(FSDM->GetProgramFolder()) : QString();
    setup_altdizin = m_folder;
    // With program "/prog" and folder "/prog/FR3/Satis", setup_altdizin becomes "FR3/Satis". A
    // folder outside the program stays a full path. The added "/" keeps "/prog2" from matching
    // "/prog".
    if (!program.isEmpty() && m_folder.startsWith(program + QLatin1Char('/')))
        setup_altdizin = m_folder.mid(program.size() + 1);
    ui->btnguncelle->setToolTip(
        setup_altdizin + QStringLiteral(" Dizinindeki dosyalar gunceller."));
    preselectPrinter(selectedFile());
    // Users below level 5 lose the design panel. The window shrinks by the panel's height, but not
    // below 200 pixels.
    if (UserLevel < 5 && ui->TasPanel->isVisibleTo(this)) {
        const int h = ui->TasPanel->sizeHint().height();
        ui->TasPanel->hide();
        resize(width(), std::max(200, height() - h));
    }
    // Only the text "1" turns per-report printers on; a missing value reads as "0".
    PrinterPerReport
        = setting(QStringLiteral("Rapor Seç"),
              QStringLiteral("Form Adı bazinda Yazici Sabitlensin"), QStringLiteral("0"))
        == QLatin1String("1");
    m_firstShow = false;
}

void TFRaporSec::RFLBChange()
{
    // On a row change only the per-report key is looked up; if this design has no saved printer,
    // the current choice stays.
    if (PrinterPerReport && FSDM) {
        const QString printer = FSDM->ReadComputerConfig(QStringLiteral("StdPrinter"),
            PrinterKey(sys::computerName(), setup_altdizin, selectedFile(), true), QString());
        const int index = ui->CBPrinter->findText(printer);
        if (!printer.isEmpty() && index >= 0)
            ui->CBPrinter->setCurrentIndex(index);
    }
}

// ---- the report ----

void TFRaporSec::BindNewHost(const QString &designFolder)
{
    // The previous host form is deleted before PrepareForm makes another.
    delete FFastReport3.data();
    TFFastReport3 *host = TFFastReport3::PrepareForm();
    const QStringList &names = TFFastReport3::DataSetNames();
    // The first five dataset names map one to one onto ReportDataSets[0..4], so DataSetNames needs
    // at least five entries.
    for (int i = 0; i < 5; ++i)
        host->bindDataSet(names.at(i), ReportDataSets[i]);
    // frDB6 falls back to Branches when no sixth set is given.
    host->bindDataSet(QStringLiteral("frDB6"), ReportDataSets[5] ? ReportDataSets[5] : Branches);
    host->designFolder = designFolder;
    Host = host;
}

bool TFRaporSec::RaporuYukle()
{
    // The name is cleared first, so after a failed load the FTP buttons and the messages no longer
    // name the previous report.
    CurrentReportFile.clear();
    const QString file = selectedFile();
    if (file.isEmpty())
        return false;
    QString notShown;
    try {
        Report = report::loadDesign(file, &notShown);
    } catch (const std::exception &e) {
        // The design's name and what is wrong with it; its folder is a detail.
        if (FSDM)
            FSDM->ShowMsg(QFileInfo(file).fileName() + QStringLiteral(" açılamadı: ")
                    + TFSDM::FailureInWords(e),
                e);
        return false;
    }
    CurrentReportFile = QFileInfo(file).fileName();
    tellNotShown(file, notShown);
    output::ReportFill fill;
    if (FSDM) {
        // LOGO.JPG in the program's LOGO folder, the company title and the report titles and
        // conditions fill the design's named objects in list scope.
        fill.logoFile = FSDM->GetProgramFolder(QStringLiteral("LOGO")) + QStringLiteral("LOGO.JPG");
        fill.companyTitle = FSDM->GetCompanyTitle();
    }
    fill.titleLine2 = ReportTitleLine2;
    fill.conditions = ReportConditions;
    fill.title = ReportTitle;
    output::FillNamedObjects(Report, fill, output::FillScope::List);
    // A bound host prepares from its own fr and designPath, so it must receive the freshly loaded
    // design.
    if (Host) {
        Host->fr = Report;
        Host->designPath = file;
    }
    return true;
}

QList<int> TFRaporSec::routeRows(bool previewAll) const
{
    // {-1} means one run with no row to move to; it is used when there is no active grid data.
    if (!DBG || !DBG->dataSet() || !DBG->dataSet()->active())
        return { -1 };
    // With at most one row selected, the focused row becomes the selection, so a plain click still
    // outputs the row under the cursor.
    if (DBG->selectedRowCount() <= 1 && !DBG->dataSet()->isEmpty())
        DBG->selectFocusedRow();
    // A screen preview outside grid mode shows all the data in one report instead of one report
    // per selected row.
    if (previewAll && !DBG->gridMode())
        return { -1 };
    return DBG->selectedRows();
}

void TFRaporSec::moveToRow(int row)
{
    if (row < 0)
        return;
    // The record grid's rows follow the list row when read again.
    if (RDBD && RDBD->selectedRowCount() == 0 && RDBD->dataSet() && RDBD->dataSet()->active()) {
        // Closing, moving and reopening makes the detail set read again for the new row. When RDBD
        // has selected rows, only the focus moves.
        RDBD->dataSet()->close();
        DBG->setFocusedRow(row);
        RDBD->dataSet()->open();
    } else {
        DBG->setFocusedRow(row);
    }
}

bool TFRaporSec::prepare(report::PreparedReport &prepared)
{
    try {
        if (Host) {
            prepared = Host->PrepareReport();
        } else {
            output::DatasetBinding binding(ReportDataSets, Branches);
            report::Engine engine(Report);
            engine.setLimits(TFFastReport3::RunLimits());
            binding.bind(engine);
            // Without a host, the datasets are bound straight to a fresh engine with the shared
            // run limits, and the progress window can stop the run.
            report::RunProgress progress(QString::fromUtf8("Rapor hazırlanıyor"), this);
            progress.watch(engine);
            prepared = engine.prepare();
        }
        // "Durdur": nothing goes out for this row, not half a report.
        return !prepared.stopped;
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowMsg(CurrentReportFile + QStringLiteral(": ") + TFSDM::FailureInWords(e), e);
        return false;
    }
}

void TFRaporSec::preview(const report::PreparedReport &prepared)
{
    auto *window = new report::PreviewWindow;
    window->setObjectName(QStringLiteral("RaporOnizleme"));
    // The document takes the complete base name, so "Fatura.fr3" shows as "Fatura".
    window->documentName = QFileInfo(CurrentReportFile).completeBaseName();
    window->setButtons(report::PreviewWindow::PrintButton | report::PreviewWindow::ExportButton
        | report::PreviewWindow::FindButton);
    // A set choosePrinter hook is passed on, so printing from the preview picks a printer the same
    // way as print does.
    if (choosePrinter)
        window->choosePrinter = choosePrinter;
    window->setReport(prepared);
    execWrapped(this, QStringLiteral("RaporOnizle"), CurrentReportFile, window);
}

void TFRaporSec::print(const report::PreparedReport &prepared)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(CurrentReportFile).completeBaseName());
    const QString name = ui->CBPrinter->currentText().trimmed();
    // An empty printer name means asking: the hook if one is set, otherwise the system print
    // dialog. A cancel prints nothing.
    if (name.isEmpty()) {
        if (choosePrinter) {
            if (!choosePrinter(printer))
                return;
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setObjectName(QStringLiteral("RaporYaziciSec"));
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
    } else {
        printer.setPrinterName(name);
        // A name that matches no valid printer is reported, and nothing prints.
        if (!printer.isValid() && FSDM) {
            FSDM->ShowMsg(QStringLiteral("Yazıcı bulunamadı: %1").arg(name));
            return;
        }
    }
    report::RunProgress progress(QString::fromUtf8("Yazdırılıyor"), this);
    try {
        prepared.print(printer, progress.pages(QString::fromUtf8("Yazdırılıyor")));
    } catch (const report::Error &e) {
        // A stop by the user is not reported as a failure.
        if (!progress.stopped() && FSDM)
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
    }
}

void TFRaporSec::mail(const report::PreparedReport &prepared)
{
    if (!FSDM)
        return;
    QString recipient;
    // With the default "1", a mail program composes the message and the recipient stays empty.
    const bool composer
        = setting(QStringLiteral("Fast Report Mail"),
              QStringLiteral("Standart Bir Mail Programi Kullaniliyor"), QStringLiteral("1"))
        == QLatin1String("1");
    if (!composer) {
        // Otherwise the EMAIL field of the first dataset, at its current record, gives the
        // recipient.
        if (db::DataSet *first = ReportDataSets[0])
            if (db::Field *field = first->findField(QStringLiteral("EMAIL")))
                recipient = field->asString().trimmed();
        // A field is data: it may name one recipient and nothing else.
        if (!recipient.isEmpty() && !IsSingleMailAddress(recipient)) {
            FSDM->ShowMsg(QStringLiteral("EMAIL alanındaki adres geçerli tek bir adres değil: %1")
                              .arg(recipient.simplified()));
            return;
        }
    }
    // The time in the name keeps repeated sends apart, and its colons become underscores:
    // "Fatura.fr3" at 14:05:09 gives "Fatura_14_05_09.pdf".
    const QString name = QFileInfo(CurrentReportFile).completeBaseName() + QLatin1Char('_')
        + QTime::currentTime()
              .toString(QStringLiteral("hh:mm:ss"))
              .replace(QLatin1Char(':'), QLatin1Char('_'))
        + QStringLiteral(".pdf");
    const QString pdf = QDir(FSDM->GetExportFolder()).filePath(name);
    report::PdfOptions options;
    options.title = QFileInfo(CurrentReportFile).completeBaseName();
    report::RunProgress progress(QStringLiteral("PDF"), this);
    options.progress = progress.pages(QStringLiteral("PDF"));
    try {
        report::exportPdf(prepared, pdf, options);
    } catch (const report::Error &e) {
        // A stopped export is silent; either way, no mail is sent without the PDF.
        if (!progress.stopped())
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        return;
    }
    // The report title, or the design's base name when there is no title, is passed for both text
    // arguments.
    const QString subject = ReportTitle.isEmpty() ? options.title : ReportTitle;
    FSDM->SendMail(recipient, subject, subject, {}, true, 1, pdf);
}

void TFRaporSec::runRoute(Route route)
{
    // The design is loaded once per click and reused for every row.
    if (!RaporuYukle())
        return;
    // Only the screen route may collapse to a single run over all the data.
    const QList<int> rows = routeRows(route == Route::Screen);
    for (int row : rows) {
        moveToRow(row);
        report::PreparedReport prepared;
        // A report that does not prepare shows nothing for this row; the next one goes on.
        if (!prepare(prepared))
            continue;
        switch (route) {
        case Route::Screen:
            preview(prepared);
            break;
        case Route::Printer:
            print(prepared);
            break;
        case Route::Mail:
            mail(prepared);
            break;
        }
    }
}

void TFRaporSec::btnekranClick()
{
    runRoute(Route::Screen);
}

void TFRaporSec::SBYazdirClick()
{
    runRoute(Route::Printer);
}

void TFRaporSec::SBMailClick()
{
    runRoute(Route::Mail);
}

// ---- the folder's designs ----

void TFRaporSec::KopyalaExecute()
{
    const QString file = selectedFile();
    if (file.isEmpty() || !FSDM)
        return;
    // The copy sits beside the original, e.g. "a.fr3 Kopya 1", and becomes the selected row.
    const QString copy = FreeName(file, QStringLiteral(" Kopya "));
    TFSDM::CopyFileStream(file, copy);
    refreshList(copy);
}

void TFRaporSec::RaporSilExecute()
{
    const QString file = selectedFile();
    if (file.isEmpty() || !FSDM)
        return;
    const QString name = QFileInfo(file).fileName();
    // Any answer other than yes stops here.
    if (!FSDM->AskYesNoCancel(name + translated(QStringLiteral(" Silinecektir; Emin misiniz?"))))
        return;
    // The design is not removed but moved into the SIL subfolder, which the list never shows
    // because entryList lists files only.
    const QString bin = QDir(m_folder).filePath(QStringLiteral("SIL"));
    if (!QDir().mkpath(bin))
        FSDM->ShowErrorAndAbort(
            QStringLiteral("%1 oluşturulamadı").arg(QDir::toNativeSeparators(bin)));
    // A second deletion of "a.fr3" lands as "a.fr3 Sil-2" when "a.fr3 Sil-1" is taken.
    const QString kept = FreeName(QDir(bin).filePath(name), QStringLiteral(" Sil-"));
    if (!QFile::rename(file, kept))
        FSDM->ShowErrorAndAbort(
            QStringLiteral("%1 taşınamadı").arg(QDir::toNativeSeparators(file)));
    refreshList();
}

void TFRaporSec::YenidenAdlandirExecute()
{
    const QString file = selectedFile();
    if (file.isEmpty() || !FSDM)
        return;
    const QString old = QFileInfo(file).fileName();
    QString name = old;
    if (!ask(translated(QStringLiteral("Yeni adı")), name, false))
        return;
    name = name.trimmed();
    // Clearing the name or leaving it unchanged acts as a quiet cancel.
    if (name.isEmpty() || name == old)
        return;
    if (!IsBareFileName(name))
        FSDM->ShowErrorAndAbort(QStringLiteral("Yeni ad yalnızca bir dosya adı olabilir: klasör, "
                                               "\"/\", \"\\\" ve \"..\" kullanılamaz."));
    const QString target = QDir(m_folder).filePath(name);
    // An existing name is refused rather than overwritten.
    if (QFileInfo::exists(target))
        FSDM->ShowErrorAndAbort(QStringLiteral("%1 adında bir dosya zaten var.").arg(name));
    if (!QFile::rename(file, target))
        FSDM->ShowErrorAndAbort(
            QStringLiteral("%1 yeniden adlandırılamadı").arg(QDir::toNativeSeparators(file)));
    // The renamed design stays selected.
    refreshList(target);
}

void TFRaporSec::openDesigner(const report::Report &design, const QString &path)
{
    auto *designer = new report::DesignerWindow;
    designer->setObjectName(QStringLiteral("RaporTasarimci"));
    designer->setDesign(design, path);
    designer->setDataFields(reportFields());
    // Of its three arguments only the suggested name is used, and the user's answer gets the same
    // checks as a rename.
    designer->chooseSaveFile = [this](const QString &, const QString &, const QString &suggested) {
        return askDesignFile(suggested);
    };
    QString saved;
    // saved is a local captured by reference, which works because execWrapped blocks until the
    // designer closes. It stays empty when nothing was saved, so refreshList then keeps the
    // current row.
    connect(
        designer, &report::DesignerWindow::saved, this, [&saved](const QString &p) { saved = p; });
    connect(designer, &report::DesignerWindow::previewRequested, this, &TFRaporSec::previewDesign);
    execWrapped(this, QStringLiteral("RaporTasarim"), QStringLiteral("Rapor Tasarım"), designer);
    refreshList(saved);
}

QMap<QString, QStringList> TFRaporSec::reportFields() const
{
    QMap<QString, QStringList> fields;
    const QStringList names
        = { QStringLiteral("frDB"), QStringLiteral("frDB2"), QStringLiteral("frDB3"),
              QStringLiteral("frDB4"), QStringLiteral("frDB5"), QStringLiteral("frDB6") };
    // The sets come from the host when one is bound, else from ReportDataSets; an absent set is
    // left out of the map.
    for (int i = 0; i < 6; ++i) {
        db::DataSet *set = Host ? Host->dataSet(names.at(i)) : ReportDataSets[i];
        if (!set)
            continue;
        QStringList list;
        for (int f = 0; f < set->fieldCount(); ++f)
            list << set->field(f)->fieldName();
        fields.insert(names.at(i), list);
    }
    return fields;
}

QString TFRaporSec::askDesignFile(const QString &suggested)
{
    QString name = QFileInfo(suggested).fileName();
    if (!ask(translated(QStringLiteral("Yeni adı")), name, false))
        return QString();
    name = name.trimmed();
    // A refused name shows why and returns empty, the same result as a cancel.
    if (!IsBareFileName(name)) {
        if (FSDM)
            FSDM->ShowMsg(QStringLiteral("Yeni ad yalnızca bir dosya adı olabilir: klasör, "
                                         "\"/\", \"\\\" ve \"..\" kullanılamaz."));
        return QString();
    }
    // Only a missing suffix adds .fr3: "Satis" becomes "Satis.fr3", while "Satis.txt" stays as
    // typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".fr3");
    return QDir(m_folder).filePath(name);
}

void TFRaporSec::previewDesign(const report::Report &shown)
{
    // The designer's unsaved state replaces Report and the host's fr just for this preview. Both
    // are restored afterwards, so a later run uses the loaded design.
    const report::Report kept = Report;
    Report = shown;
    if (Host)
        Host->fr = shown;
    report::PreparedReport prepared;
    if (prepare(prepared))
        preview(prepared);
    Report = kept;
    if (Host)
        Host->fr = kept;
}

void TFRaporSec::YeniRaporExecute()
{
    openDesigner(report::emptyDesign(), QString());
}

void TFRaporSec::TasarimExecute()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    QString notShown;
    report::Report design;
    try {
        design = report::loadDesign(file, &notShown);
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowErrorMsg(QFileInfo(file).fileName() + QStringLiteral(" açılamadı: ")
                    + TFSDM::FailureInWords(e),
                e);
        return;
    }
    tellNotShown(file, notShown);
    openDesigner(design, file);
}

void TFRaporSec::tellNotShown(const QString &file, const QString &notShown)
{
    // Once for each design: a run over several rows loads it again for each row.
    if (notShown.isEmpty() || m_toldNotShown.contains(file))
        return;
    // The set lives as long as this dialog, so a new dialog reports the same design once more.
    m_toldNotShown.insert(file);
    if (FSDM)
        FSDM->ShowMsg(notShown);
}

void TFRaporSec::PrnYaziciSabitleExecute()
{
    if (!FSDM)
        return;
    // With PrinterPerReport the combo text is saved for this folder and design, otherwise for the
    // whole computer; preselectPrinter and RFLBChange read the same keys.
    FSDM->WriteComputerConfig(QStringLiteral("StdPrinter"),
        PrinterKey(sys::computerName(), setup_altdizin, selectedFile(), PrinterPerReport),
        ui->CBPrinter->currentText());
}

// ---- the FTP site ----

void TFRaporSec::btnguncelleClick()
{
    // FormShow sets setup_altdizin; while it is empty there is no site folder to read.
    if (!FSDM || setup_altdizin.isEmpty())
        return;
    output::DownloadReportFolder(*FSDM, setup_altdizin);
    refreshList();
}

void TFRaporSec::btnUploadClick()
{
    const QString file = selectedFile();
    if (!FSDM || file.isEmpty())
        return;
    QString typed;
    // The code is typed masked and checked here before any upload.
    if (!ask(translated(QStringLiteral("ftp upload şifresi")), typed, true))
        return;
    // A wrong code sends nothing, and the user reads why.
    const QString code = output::ReportUploadCode(*FSDM);
    // An unset code is reported on its own, before any comparison.
    if (code.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("FTP yükleme şifresi tanımlı değil."));
        return;
    }
    if (!output::UploadCodeMatches(typed, code)) {
        FSDM->ShowMsg(QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !"));
        return;
    }
    // The site path is the folder relative to the program plus the bare file name, e.g.
    // "FR3/Satis/Fatura.fr3".
    output::UploadReportFileWithCode(
        *FSDM, setup_altdizin + QLatin1Char('/') + QFileInfo(file).fileName(), typed);
}
