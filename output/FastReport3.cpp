/*
 * Hosts one report design and runs it against a fixed set of named datasets for preview, printing,
 * mail and design. A shared instance made by PrepareForm keeps the design in fr, the dataset
 * bindings in m_bound and the mail settings a design sets. Each run copies the design through
 * designToRun, wires a fresh engine in setUpEngine, and keeps the bound datasets on their rows
 * with KeepPositions. Printing and mail either prepare anew or reuse a report that is already
 * prepared, and a mail ends by clearing the mail settings. There is one designer per host; it runs
 * modally until closed and feeds its saves and previews back into fr.
 */
#include "output/FastReport3.h"

#include "platform/net/MailAddress.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "output/FastReportServices.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewOpener.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/RunProgress.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QToolButton>
#include <climits>

// Null once the instance is deleted, so PrepareForm builds a new one; the instance is parented to
// the application object.
QPointer<TFFastReport3> FFastReport3;

// One per name of DataSetNames, made in the constructor and never removed; binding changes only
// dataSet. The QPointer turns null if the bound dataset is deleted, and every setUpEngine rebuilds
// source.
struct TFFastReport3::Bound
{
    QString name;
    QPointer<db::DataSet> dataSet;
    std::unique_ptr<report::DbDataSource> source;
};

namespace {

// A company setting read through FSDM, or the given default when FSDM does not exist, so callers
// work without the station's data module.
QString setting(const char *section, const char *key, const char *def)
{
    return FSDM ? FSDM->ReadConfig(
               QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(def))
                : QString::fromUtf8(def);
}

// A window shown modal until it is closed (it frees itself on close).
void runUntilClosed(QWidget *window)
{
    // The window frees itself on close and its destroyed signal is what ends the loop, so the loop
    // runs only while the guarded pointer shows the window still exists.
    QPointer<QWidget> watched(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    if (watched)
        loop.exec();
}

// The bound datasets go back to the rows they stood on: preparing walks them to their end, and
// the caller's form and the mail's addresses follow the current row.
class KeepPositions
{
public:
    // Only active, non-empty datasets are marked, since a closed or empty one has no row to return
    // to.
    explicit KeepPositions(const QList<db::DataSet *> &sets)
    {
        for (db::DataSet *set : sets)
            if (set && set->active() && !set->isEmpty())
                m_kept.push_back({ QPointer<db::DataSet>(set), set->bookmark() });
    }
    // A bookmark is followed only when the dataset still exists, is open and still holds the
    // marked row; otherwise the dataset stays where preparing left it.
    ~KeepPositions()
    {
        for (const auto &[set, mark] : m_kept)
            if (set && set->active() && set->bookmarkValid(mark))
                set->gotoBookmark(mark);
    }

private:
    std::vector<std::pair<QPointer<db::DataSet>, db::Bookmark>> m_kept;
};

} // namespace

// The design starts empty and every dataset name gets an unbound slot; later bindings only fill
// these slots.
TFFastReport3::TFFastReport3(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FFastReport3"));
    fr = report::emptyDesign();
    for (const QString &name : DataSetNames()) {
        auto bound = std::make_unique<Bound>();
        bound->name = name;
        m_bound.push_back(std::move(bound));
    }
    registerFunctions();
}

TFFastReport3::~TFFastReport3()
{
    // Previews hold their prepared pages and stay; a designer works on this host's datasets.
    if (m_designer)
        m_designer->deleteLater();
}

// The shared instance is made once, but every call overwrites the record id that GetRecordId gives
// the design, so it must come before the run.
TFFastReport3 *TFFastReport3::PrepareForm(int ACurrentRecordId)
{
    if (!FFastReport3)
        FFastReport3 = new TFFastReport3(qApp);
    FFastReport3->FCurrentRecordId = ACurrentRecordId;
    return FFastReport3;
}

const QStringList &TFFastReport3::DataSetNames()
{
    // The names a design can use; bindDataSet and dataSet match them in any case, so "FRDB2" finds
    // "frDB2".
    static const QStringList names = { QStringLiteral("frDB"), QStringLiteral("frDB2"),
        QStringLiteral("frDB3"), QStringLiteral("frDB4"), QStringLiteral("frDB5"),
        QStringLiteral("frDB6"), QStringLiteral("frDB7"), QStringLiteral("Subeler") };
    return names;
}

void TFFastReport3::bindDataSet(const QString &userName, db::DataSet *dataSet)
{
    for (auto &bound : m_bound)
        if (bound->name.compare(userName, Qt::CaseInsensitive) == 0) {
            bound->dataSet = dataSet;
            return;
        }
    // An unknown name throws instead of being ignored, so a misspelt binding is noticed at once;
    // binding null clears a known slot.
    throw std::invalid_argument(
        QStringLiteral("Bilinmeyen rapor veri kümesi: %1").arg(userName).toStdString());
}

// Null for an unknown name, for an unbound slot, and for a slot whose dataset was deleted.
db::DataSet *TFFastReport3::dataSet(const QString &userName) const
{
    for (const auto &bound : m_bound)
        if (bound->name.compare(userName, Qt::CaseInsensitive) == 0)
            return bound->dataSet;
    return nullptr;
}

void TFFastReport3::useDetailQueries(db::Connection *connection)
{
    // A new connection drops the old detail queries and clears the flag, so the next setUpEngine
    // makes them again and shows their warnings again.
    m_detailConnection = connection;
    m_details.reset();
    m_detailMessagesShown = false;
}

void TFFastReport3::LoadFromFile(const QString &path)
{
    QString notShown;
    // The design is loaded before fr and designPath change, so a load that throws leaves the old
    // design in place; what it could not show comes back as one warning text.
    report::Report loaded = report::loadDesign(path, &notShown);
    fr = std::move(loaded);
    designPath = path;
    m_detailMessagesShown = false;
    if (!notShown.isEmpty())
        ui::showMessage(ui::MsgKind::Warning, notShown);
}

void TFFastReport3::SaveToFile(const QString &path)
{
    report::saveDesign(fr, path);
    designPath = path;
}

void TFFastReport3::registerFunctions()
{
    const QString category = QStringLiteral("Vorlane");
    // The design's values stay in mailExport until MailPrepared clears them; mailMessage reads "."
    // in any of them as not set.
    m_functions.add(
        QStringLiteral("SetMailExportInfo"), category, 4, 4,
        [this](const QVariantList &a) {
            // Only what the mail shows comes from the design; the server and its login stay
            // with the station's mail settings.
            mailExport.address = a.value(0).toString();
            mailExport.subject = a.value(1).toString();
            mailExport.text = a.value(2).toString();
            return QVariant(QString());
        },
        QStringLiteral("function SetMailExportInfo(a,b,c,d:string):string"),
        QString::fromUtf8("Mail ile export etmek için parametreleri belirler. Alıcı Mail Adresi, "
                          "Konu, Gönderen Mail Adresi, Gönderen Adı"));
    m_functions.add(
        QStringLiteral("Yaziyla"), category, 1, 1,
        [](const QVariantList &a) { return QVariant(TFSDM::AmountInWords(a.value(0).toDouble())); },
        QStringLiteral("function Yaziyla(Sayi:Extended):string"),
        QString::fromUtf8("Sayıyı yazıya çevirir."));
    // The id given by the last PrepareForm call.
    m_functions.add(
        QStringLiteral("GetRecordId"), category, 0, 0,
        [this](const QVariantList &) { return QVariant(FCurrentRecordId); },
        QStringLiteral("function GetRecordId:integer"),
        QString::fromUtf8("Seçili yada aktif kaydın kayıt numarasını verir."));
    // The station keeps no accounting period of its own: the period is the program date's.
    m_functions.add(
        QStringLiteral("AktifDonemYil"), category, 0, 0,
        [](const QVariantList &) {
            // These functions give a null value when there is no data module, so a design still
            // prepares without one.
            return FSDM ? QVariant(FSDM->GetProgramDate().year()) : QVariant();
        },
        QStringLiteral("function AktifDonemYil:Variant"),
        QString::fromUtf8("Personel Aktif Yil Getirir"));
    m_functions.add(
        QStringLiteral("AktifDonemAy"), category, 0, 0,
        [](const QVariantList &) {
            return FSDM ? QVariant(FSDM->GetProgramDate().month()) : QVariant();
        },
        QStringLiteral("function AktifDonemAy:Variant"),
        QString::fromUtf8("Personel Aktif Ay Getirir"));
    m_functions.add(
        QStringLiteral("AktifDonemFirmaID"), category, 0, 0,
        [](const QVariantList &) { return FSDM ? QVariant(FSDM->SecilenDonemID) : QVariant(); },
        QStringLiteral("function AktifDonemFirmaID:Variant"),
        QString::fromUtf8("Personel Aktif Firma Getirir"));
    m_functions.add(
        QStringLiteral("AktifUserID"), category, 0, 0,
        [](const QVariantList &) { return FSDM ? QVariant(FSDM->UserID) : QVariant(); },
        QStringLiteral("function AktifUserID:Variant"), QString::fromUtf8("Aktif User ID Getirir"));
    m_functions.add(
        QStringLiteral("AktifSubeID"), category, 0, 0,
        [](const QVariantList &) {
            return FSDM && FSDM->DB ? QVariant(FSDM->DB->eSUBEID()) : QVariant();
        },
        QStringLiteral("function AktifSubeID:Variant"),
        QString::fromUtf8("Aktif Sube Bilgisi Getirir"));
}

int TFFastReport3::previewButtons() const
{
    const int all = report::PreviewWindow::AllButtons;
    // The design button shows only when the setting is exactly "1"; any other value, the default
    // included, masks it out.
    return setting("Rapor", "FR Rapor Görüntüleri Değiştirilebilsin", "0") == QLatin1String("1")
        ? all
        : all & ~report::PreviewWindow::DesignButton;
}

report::Report TFFastReport3::designToRun() const
{
    // Works on a copy, so hiding the branch bands never changes fr and a later run without the
    // setting shows them again.
    report::Report run = fr;
    if (setting("Raporlar", "Raporlarda Sube Grup/Master/Footer Gorunmesin", "0")
        == QLatin1String("1")) {
        // Each name is looked up as a band first and then as any other object.
        for (const char *name : { "SubeFooter", "SubeMaster", "SubeHeader" }) {
            if (report::Band *band = run.findBand(QLatin1String(name)))
                band->visible = false;
            else if (report::ReportObject *object = run.findObject(QLatin1String(name)))
                object->visible = false;
        }
    }
    return run;
}

report::Limits TFFastReport3::RunLimits()
{
    report::Limits limits;
    // A setting counts only as a positive whole number after trimming; "0", "-5", "abc" or an
    // empty value keep the fallback, which is the Limits field's own starting value.
    auto read = [](const char *key, qint64 fallback) {
        bool ok = false;
        const qint64 v = setting("Raporlar", key, QByteArray::number(fallback).constData())
                             .trimmed()
                             .toLongLong(&ok);
        return ok && v > 0 ? v : fallback;
    };
    limits.maxTextChars = read("Rapor Metin Siniri (Karakter)", limits.maxTextChars);
    // Pages are an int, so a setting of 5000000000 is cut to INT_MAX instead of wrapping.
    limits.maxPages = int(std::min<qint64>(read("Rapor Sayfa Siniri", limits.maxPages), INT_MAX));
    limits.maxRows = read("Rapor Satir Siniri", limits.maxRows);
    return limits;
}

void TFFastReport3::setUpEngine(report::Engine &engine)
{
    // The limits are read again on every run, so a changed setting applies to the next one.
    engine.setLimits(RunLimits());
    // "Subeler" is the branch table unless a caller bound another.
    if (!dataSet(QStringLiteral("Subeler"))
        && fr.dataSets.contains(QStringLiteral("Subeler"), Qt::CaseInsensitive) && FSDM
        && FSDM->tSube) {
        // The branch table is opened on demand, and the binding stays in m_bound for later runs.
        if (!FSDM->tSube->active())
            FSDM->tSube->open();
        bindDataSet(QStringLiteral("Subeler"), FSDM->tSube);
    }
    for (auto &bound : m_bound) {
        // Each run drops the previous run's sources; a slot without a dataset gives the engine no
        // source under its name.
        bound->source.reset();
        if (bound->dataSet) {
            bound->source = std::make_unique<report::DbDataSource>(bound->dataSet);
            engine.setDataSource(bound->name, bound->source.get());
        }
    }
    engine.setFunctions(&m_functions);
    engine.setValueProvider([this](const QString &name, QVariant &value) {
        // USER is checked before the functions and matched in any case.
        if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0) {
            value = FSDM ? FSDM->User : QString();
            return true;
        }
        // Designs call the functions without arguments by their bare name ([GetRecordId]).
        const report::Function *f = m_functions.find(name);
        // Returning false leaves the name to the engine's other lookups; a function that needs
        // arguments is never called bare.
        if (!f || f->minArgs != 0)
            return false;
        value = f->call({});
        return true;
    });
    if (m_detailConnection) {
        // Fresh detail queries per run, bound to this run's engine; their warnings show only on
        // the first run after a load or a new connection.
        m_details = std::make_unique<output::DetailQueries>(m_detailConnection);
        const QStringList messages = m_details->bind(fr, engine);
        if (!m_detailMessagesShown)
            for (const QString &message : messages)
                ui::showMessage(ui::MsgKind::Warning, message);
        m_detailMessagesShown = true;
    }
}

QList<db::DataSet *> TFFastReport3::boundDataSets() const
{
    QList<db::DataSet *> out;
    // A dataset bound under several names appears once, so KeepPositions marks it once.
    for (const auto &bound : m_bound)
        if (bound->dataSet && !out.contains(bound->dataSet.data()))
            out << bound->dataSet.data();
    return out;
}

report::PreparedReport TFFastReport3::PrepareReport()
{
    // Declared first so it is destroyed last, after the progress window and the engine: the rows
    // are restored only when preparing is over.
    const KeepPositions keep(boundDataSets());
    const report::Report run = designToRun();
    report::Engine engine(run);
    setUpEngine(engine);
    // Outputs without a preview show their progress and can be stopped too.
    report::RunProgress progress(
        QString::fromUtf8("Rapor hazırlanıyor"), QApplication::activeWindow());
    progress.watch(engine);
    // The progress window can stop the engine; the result then carries stopped, which Print and
    // MailReport check.
    return engine.prepare();
}

report::PreviewWindow *TFFastReport3::makePreview(QWidget *parent)
{
    auto *preview = report::newPreviewWindow(parent);
    // With a parent (the designer), the flag keeps the preview a window of its own instead of a
    // child drawn inside the parent.
    if (parent)
        preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    const QString base = QFileInfo(designPath).completeBaseName();
    preview->documentName = base.isEmpty() ? QStringLiteral("Rapor") : base;
    preview->setWindowTitle(QString::fromUtf8("Önizleme - ") + preview->documentName);
    preview->setButtons(previewButtons());
    // Mail goes with the exports, on the window's own pages.
    if (auto *exportButton = preview->findChild<QToolButton *>(QStringLiteral("btnExport"))) {
        if (QMenu *menu = exportButton->menu()) {
            QAction *mail = menu->addAction(QStringLiteral("E-Mail"));
            mail->setObjectName(QStringLiteral("actExportMail"));
            QPointer<report::PreviewWindow> window(preview);
            QPointer<TFFastReport3> host(this);
            const QString path = designPath;
            // The lambda holds only guarded pointers and a copy of the path, so it still works
            // after the host or the window is gone; it does nothing while the preview is busy or
            // has no pages.
            connect(mail, &QAction::triggered, preview, [host, window, path] {
                if (!window || window->isBusy() || window->report().pageCount() == 0)
                    return;
                if (host) {
                    host->MailPrepared(window->report());
                } else {
                    // The host that made the window is gone with its datasets: the mail goes
                    // without their addresses.
                    TFFastReport3 bare;
                    bare.designPath = path;
                    bare.MailPrepared(window->report());
                }
            });
        }
    }
    QPointer<TFFastReport3> host(this);
    connect(preview, &report::PreviewWindow::designRequested, preview, [host] {
        if (host)
            host->previewDesignRequested();
        else
            ui::showMessage(ui::MsgKind::Information,
                QString::fromUtf8("Rapor kapandı; tasarım için raporu yeniden açınız."));
    });
    // Closed previews leave null pointers behind; these are pruned before the new window is kept.
    m_previews.removeAll(nullptr);
    m_previews << preview;
    return preview;
}

report::PreviewWindow *TFFastReport3::ShowReport()
{
    const KeepPositions keep(boundDataSets());
    const report::Report run = designToRun();
    report::Engine engine(run);
    setUpEngine(engine);
    // Guarded because the window deletes itself on close, which the user can do while it prepares;
    // its parent is the designer when one is open.
    QPointer<report::PreviewWindow> preview(makePreview(m_designer));
    // Shown before preparing, so the pages and the progress appear while they are made.
    preview->show();
    try {
        preview->prepare(engine);
    } catch (...) {
        // A failed preparation takes its window with it and the error goes on to the caller.
        if (preview)
            preview->deleteLater();
        throw;
    }
    if (preview)
        emit previewOpened(preview);
    // Null when the window was closed while preparing.
    return preview;
}

report::PreviewWindow *TFFastReport3::ShowPreparedReport(report::PreparedReport prepared)
{
    // No engine and no KeepPositions: the pages already exist, so the datasets are not walked
    // again.
    report::PreviewWindow *preview = makePreview(m_designer);
    preview->setReport(std::move(prepared));
    preview->show();
    emit previewOpened(preview);
    return preview;
}

report::DesignerWindow *TFFastReport3::designer() const
{
    return m_designer;
}

QList<report::PreviewWindow *> TFFastReport3::previews() const
{
    QList<report::PreviewWindow *> out;
    for (const QPointer<report::PreviewWindow> &p : m_previews)
        if (p)
            out << p.data();
    return out;
}

void TFFastReport3::previewDesignRequested()
{
    // The password is asked only if MayDesignReport calls the lambda; without FSDM the design is
    // refused outright.
    if (!FSDM || !output::MayDesignReport(UserLevel, [] {
            return FSDM->AskOperationPassword(QString::fromUtf8("FR Rapor Tasarım"));
        })) {
        ui::showMessage(ui::MsgKind::Error,
            QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
        return;
    }
    DesignReport();
}

bool TFFastReport3::Print(const QString &printerName, bool askPrinter)
{
    const report::PreparedReport prepared = PrepareReport();
    // "Durdur" while preparing prints nothing, not half a report.
    if (prepared.stopped)
        return false;
    return PrintPrepared(prepared, printerName, askPrinter);
}

bool TFFastReport3::PrintPrepared(
    const report::PreparedReport &prepared, const QString &printerName, bool askPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(designPath).completeBaseName());
    // A printer name counts only when it is installed; an empty or unknown name opens the print
    // dialog just as askPrinter does, and cancelling it prints nothing.
    const bool known
        = !printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printerName);
    if (known)
        printer.setPrinterName(printerName);
    if (askPrinter || !known) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // The range is at least 1 to 1, so a report with no pages still gives the dialog a valid
        // range.
        dialog.setMinMax(1, std::max(1, prepared.pageCount()));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    report::RunProgress progress(QString::fromUtf8("Yazdırılıyor"), QApplication::activeWindow());
    try {
        prepared.print(printer, progress.pages(QString::fromUtf8("Yazdırılıyor")));
    } catch (const report::Error &) {
        // A print error after the user stopped the progress counts as a stop and returns false;
        // any other error goes to the caller.
        if (progress.stopped())
            return false;
        throw;
    }
    return true;
}

TFFastReport3::MailMessage TFFastReport3::mailMessage(const QString &attachment) const
{
    MailMessage m;
    // Reads the trimmed value at the dataset's current row; empty when the dataset is unbound or
    // closed, or when it lacks the field.
    auto field = [this](const char *dataSetName, const char *fieldName) {
        db::DataSet *set = dataSet(QLatin1String(dataSetName));
        if (!set || !set->active())
            return QString();
        db::Field *f = set->findField(QLatin1String(fieldName));
        return f ? f->asString().trimmed() : QString();
    };
    // A design address other than "." or blank wins; otherwise the first non-empty EMAIL of frDB,
    // then of frDB2.
    if (mailExport.address != QLatin1String(".") && !mailExport.address.trimmed().isEmpty()) {
        m.to << mailExport.address.trimmed();
    } else {
        QString first = field("frDB", "EMAIL");
        if (first.isEmpty())
            first = field("frDB2", "EMAIL");
        if (!first.isEmpty())
            m.to << first;
    }
    // EMAIL2 and EMAIL3 of both datasets are added after it in this order: with address ".",
    // frDB's EMAIL empty, frDB2's EMAIL X and frDB's EMAIL3 Y, the recipients are X then Y.
    for (const char *set : { "frDB", "frDB2" })
        for (const char *name : { "EMAIL2", "EMAIL3" }) {
            const QString extra = field(set, name);
            if (!extra.isEmpty())
                m.to << extra;
        }
    m.subject = mailExport.subject != QLatin1String(".")
        ? mailExport.subject
        : QStringLiteral("Vorlane ") + CurrentReportFile + QString::fromUtf8(" Çıktısı");
    // A non-empty standard subject from the settings overrides both the design's subject and the
    // default one.
    const QString standard = setting("EMail Export", "Standart Konu Bilgisi", "");
    if (!standard.isEmpty())
        m.subject = standard;
    m.body = mailExport.text != QLatin1String(".") ? mailExport.text : QString();
    m.attachment = attachment;
    return m;
}

bool TFFastReport3::sendThroughMailProgram(const MailMessage &message, bool *started)
{
    QStringList args { QStringLiteral("--subject"), message.subject };
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    if (!message.attachment.isEmpty())
        args << QStringLiteral("--attach") << message.attachment;
    // Addresses come from data: only plain ones reach the mail program, never an option, a
    // mailto: link or a query that could attach a file.
    const net::MailAddressSplit addresses = net::splitPlainMailAddresses(message.to);
    // Dropped addresses are only reported; the mail still goes to the plain ones.
    if (!addresses.dropped.isEmpty())
        ui::showMessage(ui::MsgKind::Warning,
            QString::fromUtf8("Bu e-posta adresleri geçersiz, gönderilmedi: ")
                + addresses.dropped.join(QStringLiteral(", ")));
    args << addresses.plain;
    QProcess process;
    process.start(QStringLiteral("xdg-email"), args);
    // started tells the caller whether xdg-email ran at all, since only a failed start makes
    // MailPrepared fall back to the station's own mail.
    if (!process.waitForStarted(10000)) {
        if (started)
            *started = false;
        return false;
    }
    if (started)
        *started = true;
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crash counts as code -1; any non-zero code shows the error and returns false.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (code != 0) {
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("Error sending mail (") + QString::number(code) + QStringLiteral(")."));
        return false;
    }
    return true;
}

bool TFFastReport3::MailReport()
{
    const report::PreparedReport prepared = PrepareReport();
    if (prepared.stopped)
        return false;
    return MailPrepared(prepared);
}

bool TFFastReport3::MailPrepared(const report::PreparedReport &prepared)
{
    const QString folder = FSDM ? FSDM->GetProgramFolder(QStringLiteral("Export"))
                                : QDir::temp().filePath(QStringLiteral("Export"));
    // The folder is made if missing; the file name is the design's base name with the time to the
    // second, e.g. "Fatura_<date>_<time>.pdf".
    QDir().mkpath(folder);
    QString base = QFileInfo(designPath).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("Rapor");
    const QString file = QDir(folder).filePath(base + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
        + QStringLiteral(".pdf"));
    bool sent = false;
    try {
        report::RunProgress progress(QStringLiteral("PDF"), QApplication::activeWindow());
        report::exportPdf(prepared, file,
            { base, QStringLiteral("Vorlane"), progress.pages(QStringLiteral("PDF")) });
        // A stopped PDF export returns before anything is mailed.
        if (progress.stopped())
            return false;
        const MailMessage message = mailMessage(file);
        bool started = true;
        sent = sendThroughMailProgram(message, &started);
        if (!started && FSDM)
            // No desktop mail program: the station's own mail, its compose dialog when there
            // is no recipient.
            sent = FSDM->SendMail(message.to.join(QLatin1Char(';')), message.subject, message.body,
                {}, false, 1, file);
    } catch (const report::Error &e) {
        // Report errors are shown here, and the mail then counts as not sent; other exceptions
        // pass on to the caller.
        TFSDM::ShowCaughtFailure(e);
    }
    // The design's mail settings hold for one mail only; the next report must set them again.
    mailExport = MailExportInfo();
    return sent;
}

void TFFastReport3::DesignReport()
{
    // One designer per host: a second call brings the open one forward.
    if (m_designer) {
        m_designer->raise();
        m_designer->activateWindow();
        return;
    }
    auto *designer = new report::DesignerWindow();
    m_designer = designer;
    QMap<QString, QStringList> fields;
    // The designer lists only bound datasets, each with its field names in field order.
    for (const auto &bound : m_bound) {
        if (!bound->dataSet)
            continue;
        QStringList names;
        for (int i = 0; i < bound->dataSet->fieldCount(); ++i)
            names << bound->dataSet->field(i)->fieldName();
        fields.insert(bound->name, names);
    }
    designer->setDataFields(fields);
    designer->setDesign(fr, designPath);
    // The host's design folder when one was set, else the station's report folder.
    const QString folder = designFolder.isEmpty() && FSDM ? FSDM->GetFr3Folder() : designFolder;
    designer->chooseSaveFile
        = [designer, folder](const QString &caption, const QString &filter, const QString &) {
              return QFileDialog::getSaveFileName(designer, caption, folder, filter);
          };
    designer->chooseOpenFile = [designer, folder](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(designer, caption, folder, filter);
    };
    // A save makes the saved design the host's own, so later runs use it.
    connect(designer, &report::DesignerWindow::saved, this, [this, designer](const QString &path) {
        fr = designer->design();
        designPath = path;
    });
    connect(designer, &report::DesignerWindow::previewRequested, this,
        [this](const report::Report &design) {
            // The designer's unsaved design runs in place of fr, and fr is restored afterwards
            // even when the preview fails; errors are shown instead of leaving the signal handler.
            const report::Report keep = fr;
            fr = design;
            try {
                ShowReport();
            } catch (const ui::SilentAbort &) {
                // already told
            } catch (const std::exception &e) {
                TFSDM::ShowCaughtFailure(e);
            }
            fr = keep;
        });
    // Blocks here until the designer is closed and has freed itself.
    runUntilClosed(designer);
}
