/*
 * A widget that previews a prepared report page by page, with paging, zoom, find, print and
 * export. PageView paints the current page by asking the window for shownReport, currentPage and
 * zoom. While prepare runs the engine, m_busy makes the window show the engine's growing report,
 * and events are handled in slices from inside the engine's progress callback. Every report that
 * arrives is compacted, so only the page on screen is held unpacked. Each change of state ends in
 * refresh, which brings the controls, the zoom and the view's size into line with m_page, m_zoom
 * and m_busy.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/RunProgress.h"
#include "platform/sys/Memory.h"
#include "platform/ui/MessagePresenter.h"
#include "ui_PreviewWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

namespace report {

namespace {

// The zoom stays between 25% and 400%. pageMargin is the grey border, in screen pixels, around the
// page in PageView.
constexpr double minZoom = 0.25;
constexpr double maxZoom = 4.0;
constexpr int pageMargin = 12;

// These six presets come first in the zoom box, so index 6 is page width and index 7 is whole
// page. zoomChosen, zoomTyped and updateZoomBox all rely on this order.
const char *const zoomItems[] = { "25%", "50%", "75%", "100%", "150%", "200%" };

// format is the key that exportTo dispatches on and is part of the action's object name. caption
// is both the menu text and the save dialog's caption. suffix is appended to the suggested name
// and to a typed name that has no extension.
struct ExportKind
{
    const char *format;
    const char *caption;
    const char *filter;
    const char *suffix;
};

// The menu follows this order. A format without a matching branch in exportTo throws an Error
// there.
const ExportKind exportKinds[] = {
    { "PDF", "PDF", "PDF Belgesi (*.pdf)", "pdf" },
    { "XLSX", "Excel'e Gönder", "Excel Çalışma Kitabı (*.xlsx)", "xlsx" },
    { "HTML", "Web Sayfası", "Web Sayfası (*.html)", "html" },
    { "CSV", "CSV", "CSV Dosyası (*.csv)", "csv" },
    { "TXT", "Metin", "Metin Dosyası (*.txt)", "txt" },
    { "PNG", "PNG Resim", "PNG Resim (*.png)", "png" },
    { "JPEG", "JPEG Resim", "JPEG Resim (*.jpg)", "jpg" },
};

} // namespace

// Paints the current page of the window's report at its zoom.
class PageView : public QWidget
{
public:
    // It is made without a parent because QScrollArea::setWidget reparents it into the scroll
    // area.
    explicit PageView(PreviewWindow *owner)
        : QWidget(nullptr)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("pageView"));
        setAutoFillBackground(false);
    }

    // The size comes from the current page in 96-dpi pixels. With no page shown yet (an empty
    // report, or the first page still being made) it falls back to A4, about 793.7 x 1122.5.
    QSizeF pageSize() const
    {
        const PreparedReport &r = m_owner->shownReport();
        const int page = m_owner->currentPage();
        if (page < 0 || page >= m_owner->shownPageCount())
            return QSizeF(210 * 96 / 25.4, 297 * 96 / 25.4);
        return QSizeF(r.pages[std::size_t(page)].widthPx(), r.pages[std::size_t(page)].heightPx());
    }

    // Screen pixels for one page pixel at zoom 1: the page shows at its paper size.
    double screenScale() const { return logicalDpiX() / 96.0; }

    // The view's fixed size is the page at the current zoom and screen scale, plus the margin on
    // each side, so the scroll area scrolls over it. For example, A4 at zoom 1 and 96 logical dpi
    // gives 794 + 24 = 818 pixels wide.
    void updateSize()
    {
        const QSizeF s = pageSize() * m_owner->zoom() * screenScale();
        setFixedSize(int(std::ceil(s.width())) + 2 * pageMargin,
            int(std::ceil(s.height())) + 2 * pageMargin);
        update();
    }

protected:
    // Paints the grey ground, a dark shadow offset by 3 px, and a white sheet. Then the page is
    // drawn clipped to the sheet. With no shown page, only the blank sheet appears.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QSizeF s = pageSize() * m_owner->zoom() * screenScale();
        const QRectF target(pageMargin, pageMargin, s.width(), s.height());
        p.fillRect(target.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(target, Qt::white);
        const PreparedReport &r = m_owner->shownReport();
        if (m_owner->currentPage() < m_owner->shownPageCount()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setClipRect(target);
            r.paintPage(p, m_owner->currentPage(), target);
        }
    }

private:
    PreviewWindow *m_owner;
};

// The page field accepts 1 to 1000000, and the two fit entries follow the presets. Each export
// action captures its own format string. chooseSaveFile and choosePrinter are callbacks that
// default to the standard dialogs; printReport and exportReport go only through them. setButtons
// applies the initial button mask before refresh syncs the controls.
PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PreviewWindow>())
{
    ui->setupUi(this);
    ui->FRPageNo->setValidator(new QIntValidator(1, 1000000, ui->FRPageNo));
    for (const char *item : zoomItems)
        ui->ZoomCB->addItem(QLatin1String(item));
    ui->ZoomCB->addItem(QString::fromUtf8("Sayfa Genişliği"));
    ui->ZoomCB->addItem(QStringLiteral("Tam Sayfa"));
    auto *menu = new QMenu(ui->btnExport);
    menu->setObjectName(QStringLiteral("mnuExport"));
    for (const ExportKind &k : exportKinds) {
        QAction *a = menu->addAction(QString::fromUtf8(k.caption));
        a->setObjectName(QStringLiteral("actExport") + QLatin1String(k.format));
        const QString format = QLatin1String(k.format);
        connect(a, &QAction::triggered, this, [this, format] { exportReport(format); });
    }
    ui->btnExport->setMenu(menu);

    m_view = new PageView(this);
    ui->pageArea->setBackgroundRole(QPalette::Dark);
    ui->pageArea->setWidget(m_view);

    connect(ui->btnFirstPage, &QToolButton::clicked, this, &PreviewWindow::firstPage);
    connect(ui->btnPriorPage, &QToolButton::clicked, this, &PreviewWindow::priorPage);
    connect(ui->btnNextPage, &QToolButton::clicked, this, &PreviewWindow::nextPage);
    connect(ui->btnLastPage, &QToolButton::clicked, this, &PreviewWindow::lastPage);
    connect(ui->btnZoomIn, &QToolButton::clicked, this, &PreviewWindow::zoomIn);
    connect(ui->btnZoomOut, &QToolButton::clicked, this, &PreviewWindow::zoomOut);
    connect(ui->ZoomCB, qOverload<int>(&QComboBox::activated), this, &PreviewWindow::zoomChosen);
    connect(ui->ZoomCB->lineEdit(), &QLineEdit::editingFinished, this, &PreviewWindow::zoomTyped);
    connect(ui->FRPageNo, &QLineEdit::editingFinished, this, &PreviewWindow::pageTyped);
    connect(ui->btnFind, &QToolButton::clicked, this, &PreviewWindow::findNext);
    connect(ui->txtFind, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    connect(ui->btnPrint, &QToolButton::clicked, this, &PreviewWindow::printReport);
    connect(ui->btnDesign, &QToolButton::clicked, this, &PreviewWindow::designRequested);
    connect(ui->btnStop, &QToolButton::clicked, this, &PreviewWindow::stop);
    connect(ui->btnClose, &QToolButton::clicked, this, &QWidget::close);

    chooseSaveFile
        = [this](const QString &caption, const QString &filter, const QString &suggested) {
              return QFileDialog::getSaveFileName(this, caption, suggested, filter);
          };
    choosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        // The dialog's page range covers the report's pages, with a minimum of 1 even for an empty
        // report.
        dialog.setMinMax(1, std::max(1, m_report.pageCount()));
        return dialog.exec() == QDialog::Accepted;
    };
    setButtons(m_buttons);
    refresh();
}

// A preparation still running is stopped first. Memory goes back to the system only when the
// report held more than 1 MiB.
PreviewWindow::~PreviewWindow()
{
    if (m_engine)
        m_engine->stop();
    // A long report's pages went to the allocator in many small pieces: they are handed back to
    // the system once, rather than staying with the process after the window is gone.
    const bool large = m_report.memoryBytes() > (1 << 20);
    m_report = PreparedReport();
    if (large)
        sys::releaseFreedMemory();
}

// The report is compacted before it is kept. The current page is kept when it still exists; for
// example, page index 9 with a new 5-page report becomes index 4, and an empty report gives 0.
void PreviewWindow::setReport(PreparedReport report)
{
    report.compact();
    m_report = std::move(report);
    m_page = std::clamp(m_page, 0, std::max(0, m_report.pageCount() - 1));
    refresh();
}

// While preparing, this is the engine's report as it grows; otherwise it is the window's own
// report, which prepare empties at the start.
const PreparedReport &PreviewWindow::shownReport() const
{
    return m_busy && m_engine ? m_engine->preparing() : m_report;
}

int PreviewWindow::shownPageCount() const
{
    return m_busy && m_engine ? m_shownWhileBusy : m_report.pageCount();
}

// Runs the engine synchronously and returns only when engine.prepare returns or throws. The
// progress callback captures `slice` and `engine` by reference, which holds because the Done guard
// clears the callback before either goes away.
void PreviewWindow::prepare(Engine &engine)
{
    m_busy = true;
    m_engine = &engine;
    m_shownWhileBusy = 0;
    m_report = PreparedReport();
    m_page = 0;
    refresh();
    ui->progressBar->show();
    ui->lblStatus->setText(QString::fromUtf8("Hazırlanıyor..."));
    QElapsedTimer slice;
    slice.start();
    engine.setProgress([this, &engine, &slice](const Progress &p) {
        // Every page but the one being made is finished and can be shown.
        const int finished = std::max(0, engine.preparing().pageCount() - 1);
        // True the first time a page is finished, so events are processed at once and that page is
        // painted without waiting for the 40 ms slice.
        const bool firstPage = m_shownWhileBusy == 0 && finished > 0;
        if (finished != m_shownWhileBusy) {
            m_shownWhileBusy = finished;
            ui->lblStatus->setText(QString::fromUtf8("Hazırlanıyor... %1 sayfa").arg(finished));
            refresh();
        }
        emit progressed(p);
        // The window is served in slices between the engine's steps: it shows the first page
        // at once, turns pages and answers "Durdur" while the rest are made.
        if (firstPage || slice.elapsed() >= 40) {
            // After at least 40 ms of engine work, events are handled for up to 30 ms. A Stop
            // click or Escape reaches stop() here, and closeEvent ignores the close while m_busy
            // is set.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
            slice.restart();
        }
    });
    // Its destructor runs both on a normal return and when engine.prepare throws; the exception
    // itself is not caught and goes on to the caller. On the normal path m_busy is already false,
    // so m_report keeps the result. The guard runs after prepared is emitted, so m_engine is still
    // set during that signal.
    struct Done
    {
        PreviewWindow *w;
        Engine &engine;
        ~Done()
        {
            if (w->m_busy) {
                // An error: the pages made until then stay.
                w->m_report = engine.preparing();
                w->m_report.stopped = true;
            }
            engine.setProgress({});
            w->m_busy = false;
            w->m_engine = nullptr;
            w->m_shownWhileBusy = 0;
            // The user may have turned pages during preparation, so the index is clamped again to
            // the final report.
            w->m_page = std::clamp(w->m_page, 0, std::max(0, w->m_report.pageCount() - 1));
            w->ui->progressBar->hide();
            w->refresh();
        }
    } done { this, engine };
    PreparedReport result = engine.prepare();
    // Only the page on screen is unpacked while the report is previewed; the room the pages
    // were made in goes back to the system.
    const bool large = result.memoryBytes() > (16 << 20);
    result.compact();
    if (large)
        sys::releaseFreedMemory();
    m_report = std::move(result);
    m_busy = false;
    emit prepared();
}

// The page is clamped to the pages shown; for example, page 7 of 5 becomes index 4. refresh always
// runs, but pageChanged is emitted only when the index really moves.
void PreviewWindow::setCurrentPage(int page)
{
    const int count = shownPageCount();
    if (count == 0)
        page = 0;
    else
        page = std::clamp(page, 0, count - 1);
    const bool changed = page != m_page;
    m_page = page;
    refresh();
    if (changed)
        emit pageChanged(m_page);
}

// Non-finite values are ignored. Any explicit zoom leaves the fit modes, and the value is clamped;
// for example, zoomIn at 4.0 asks for 4.25 and stays at 4.0.
void PreviewWindow::setZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    m_zoomMode = ZoomMode::Free;
    m_zoom = std::clamp(zoom, minZoom, maxZoom);
    refresh();
}

void PreviewWindow::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    fitZoom();
    refresh();
}

// The room is the viewport minus the margins and 4 more pixels. Page width uses the width ratio;
// whole page takes the smaller of the width and height ratios. For example, a 1000x700 viewport
// with A4 at 96 dpi gives room 972x672, ratios 1.22 and 0.60, so whole page is 0.60. Nothing
// changes while either size is not positive.
void PreviewWindow::fitZoom()
{
    if (m_zoomMode == ZoomMode::Free)
        return;
    const QSizeF page = m_view->pageSize() * m_view->screenScale();
    const QSize room
        = ui->pageArea->viewport()->size() - QSize(2 * pageMargin + 4, 2 * pageMargin + 4);
    if (page.width() <= 0 || page.height() <= 0 || room.width() <= 0 || room.height() <= 0)
        return;
    double zoom = room.width() / page.width();
    if (m_zoomMode == ZoomMode::WholePage)
        zoom = std::min(zoom, room.height() / page.height());
    m_zoom = std::clamp(zoom, minZoom, maxZoom);
}

// Only the finished report is searched; the find button is disabled while preparing. The search
// starts after the current page and then wraps from page 0, so a match found only on the current
// page is reached on the second pass. Blank text does nothing.
bool PreviewWindow::find(const QString &text)
{
    if (text.trimmed().isEmpty() || m_report.pageCount() == 0)
        return false;
    int found = m_report.findText(text, m_page + 1);
    if (found < 0)
        found = m_report.findText(text, 0);
    if (found < 0) {
        ui->lblStatus->setText(QString::fromUtf8("\"%1\" bulunamadı").arg(text));
        return false;
    }
    setCurrentPage(found);
    return true;
}

// A bit mask that affects visibility only; the enabled state stays with refresh.
void PreviewWindow::setButtons(int buttons)
{
    m_buttons = buttons;
    ui->btnPrint->setVisible(buttons & PrintButton);
    ui->btnExport->setVisible(buttons & ExportButton);
    ui->btnFind->setVisible(buttons & FindButton);
    ui->txtFind->setVisible(buttons & FindButton);
    ui->btnDesign->setVisible(buttons & DesignButton);
}

// Find and design are not touched here. Print and export stay hidden when the button mask excludes
// them.
void PreviewWindow::setOwnCommandsVisible(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *> { ui->btnFirstPage, ui->btnPriorPage,
             ui->FRPageNo, ui->lblPageCount, ui->btnNextPage, ui->btnLastPage, ui->btnZoomOut,
             ui->ZoomCB, ui->btnZoomIn, ui->btnStop, ui->btnClose })
        w->setVisible(visible);
    ui->btnPrint->setVisible(visible && (m_buttons & PrintButton));
    ui->btnExport->setVisible(visible && (m_buttons & ExportButton));
}

void PreviewWindow::firstPage()
{
    setCurrentPage(0);
}

void PreviewWindow::priorPage()
{
    setCurrentPage(m_page - 1);
}

void PreviewWindow::nextPage()
{
    setCurrentPage(m_page + 1);
}

void PreviewWindow::lastPage()
{
    setCurrentPage(shownPageCount() - 1);
}

void PreviewWindow::zoomIn()
{
    setZoom(m_zoom + 0.25);
}

void PreviewWindow::zoomOut()
{
    setZoom(m_zoom - 0.25);
}

void PreviewWindow::stop()
{
    if (m_engine)
        m_engine->stop();
}

// The two indices after the presets choose a fit mode. A preset index is read back as text through
// zoomTyped.
void PreviewWindow::zoomChosen(int index)
{
    const int count = int(std::size(zoomItems));
    if (index == count)
        setZoomMode(ZoomMode::PageWidth);
    else if (index == count + 1)
        setZoomMode(ZoomMode::WholePage);
    else
        zoomTyped();
}

// "150 %", "150%" and "150" all mean 1.5; an empty or unreadable text leaves the zoom.
void PreviewWindow::zoomTyped()
{
    // A fit entry's text is not a number, so the current mode is left alone.
    QString text = ui->ZoomCB->currentText();
    if (text == ui->ZoomCB->itemText(int(std::size(zoomItems)))
        || text == ui->ZoomCB->itemText(int(std::size(zoomItems)) + 1))
        return;
    // A decimal comma is accepted. For example, "12,5 %" becomes "12.5", which is 0.125 and is
    // then clamped to 0.25 by setZoom.
    text.replace(QLatin1Char('%'), QLatin1Char(' '));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double percent = text.toDouble(&ok);
    if (ok && percent > 0)
        setZoom(percent / 100.0);
    else
        updateZoomBox();
}

// An empty field just gets the current number back. Text that does not parse gives 0, which
// becomes index -1 and is clamped to the first page.
void PreviewWindow::pageTyped()
{
    const QString text = ui->FRPageNo->text().trimmed();
    if (text.isEmpty()) {
        refresh();
        return;
    }
    setCurrentPage(text.toInt() - 1);
}

void PreviewWindow::findNext()
{
    find(ui->txtFind->text());
}

// Nothing happens while preparing, with an empty report, with no choosePrinter, or when the dialog
// is cancelled.
void PreviewWindow::printReport()
{
    if (m_busy || m_report.pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (!choosePrinter || !choosePrinter(printer))
        return;
    print(printer);
}

// The status is restored on success and on error. The error message is not shown when the user
// stopped the print from the progress. printed is emitted only when printing finishes without an
// Error.
void PreviewWindow::print(QPrinter &printer)
{
    ui->lblStatus->setText(QString::fromUtf8("Yazdırılıyor..."));
    RunProgress progress(QString::fromUtf8("Yazdırılıyor"), this);
    try {
        m_report.print(printer, progress.pages(QString::fromUtf8("Yazdırılıyor")));
    } catch (const Error &e) {
        updateStatus();
        if (!progress.stopped())
            ui::showMessage(ui::MsgKind::Error, e.text());
        return;
    }
    updateStatus();
    emit printed();
}

// A format missing from exportKinds does nothing. An empty path, as from a cancelled dialog or a
// missing chooseSaveFile, also ends here.
void PreviewWindow::exportReport(const QString &format)
{
    if (m_busy || m_report.pageCount() == 0)
        return;
    for (const ExportKind &k : exportKinds) {
        if (format != QLatin1String(k.format))
            continue;
        QString path = chooseSaveFile
            ? chooseSaveFile(QString::fromUtf8(k.caption), QString::fromUtf8(k.filter),
                documentName + QLatin1Char('.') + QLatin1String(k.suffix))
            : QString();
        if (path.isEmpty())
            return;
        // A name typed without an extension gets the kind's, so the desktop opens the file.
        if (QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + QLatin1String(k.suffix);
        try {
            exportTo(format, path);
        } catch (const Error &e) {
            updateStatus();
            ui::showMessage(ui::MsgKind::Error, e.text());
        }
        return;
    }
}

// Events are processed without user input so the status label repaints before a long export. The
// Restore guard resets the status whether the export returns or throws. Errors go on to the
// caller, exported is emitted only on success, and CSV and TXT get no page progress.
void PreviewWindow::exportTo(const QString &format, const QString &path)
{
    ui->lblStatus->setText(QString::fromUtf8("Dışa Aktarılıyor..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    struct Restore
    {
        PreviewWindow *w;
        ~Restore() { w->updateStatus(); }
    } restore { this };
    RunProgress progress(QString::fromUtf8("Dışa Aktarılıyor"), this);
    if (format == QLatin1String("PDF"))
        exportPdf(m_report, path,
            { documentName, QStringLiteral("Vorlane"), progress.pages(QStringLiteral("PDF")) });
    else if (format == QLatin1String("HTML"))
        exportHtml(m_report, path, documentName, progress.pages(QStringLiteral("HTML")));
    else if (format == QLatin1String("CSV"))
        exportCsv(m_report, path);
    else if (format == QLatin1String("XLSX")) {
        TableOptions table;
        table.progress = progress.pages(QStringLiteral("XLSX"));
        exportXlsx(m_report, path, table);
    } else if (format == QLatin1String("TXT"))
        exportText(m_report, path);
    else if (format == QLatin1String("PNG") || format == QLatin1String("JPEG"))
        exportImages(m_report, path, format.toLatin1());
    else
        throw Error(
            Error::Export, QStringLiteral("Bilinmeyen dışa aktarma biçimi: %1").arg(format), path);
    emit exported(format, path);
}

// Closing while preparing only asks the engine to stop and ignores the close; once prepare
// returns, the window can be closed.
void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // A window that is preparing closes only after the preparation ends.
    if (m_busy) {
        stop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Page Up and Page Down always turn pages. Home, End and F act only with Ctrl, and Escape only
// while preparing; otherwise the base class handles the key.
void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        priorPage();
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            firstPage();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            lastPage();
            return;
        }
        break;
    case Qt::Key_F:
        if (event->modifiers() & Qt::ControlModifier) {
            ui->txtFind->setFocus();
            ui->txtFind->selectAll();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_busy) {
            stop();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Only the fit modes depend on the window size, so a free zoom is left as it is.
void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Free) {
        fitZoom();
        refresh();
    }
}

// While preparing, the page field is not overwritten as the user types in it, and an ellipsis
// after the count shows that more pages are coming. Print, export, find, design and close wait for
// the preparation to end, and Stop is enabled only during it. The zoom is fitted before updateSize
// so the view's size uses the new zoom.
void PreviewWindow::refresh()
{
    const int count = shownPageCount();
    const bool idle = !m_busy;
    // The pages made can be turned while the others are prepared.
    ui->btnFirstPage->setEnabled(m_page > 0);
    ui->btnPriorPage->setEnabled(m_page > 0);
    ui->btnNextPage->setEnabled(m_page + 1 < count);
    ui->btnLastPage->setEnabled(m_page + 1 < count);
    ui->FRPageNo->setEnabled(count > 0);
    if (!ui->FRPageNo->hasFocus() || idle)
        ui->FRPageNo->setText(count ? QString::number(m_page + 1) : QString());
    ui->lblPageCount->setText(idle ? QStringLiteral("/ %1").arg(count)
                                   : QStringLiteral("/ %1%2").arg(count).arg(QChar(0x2026)));
    ui->btnZoomIn->setEnabled(m_zoom < maxZoom);
    ui->btnZoomOut->setEnabled(m_zoom > minZoom);
    ui->btnPrint->setEnabled(idle && count > 0);
    ui->btnExport->setEnabled(idle && count > 0);
    ui->btnFind->setEnabled(idle && count > 0);
    ui->btnDesign->setEnabled(idle);
    ui->btnStop->setEnabled(m_busy);
    ui->btnClose->setEnabled(idle);
    if (m_zoomMode != ZoomMode::Free)
        fitZoom();
    updateZoomBox();
    if (idle)
        updateStatus();
    m_view->updateSize();
}

void PreviewWindow::updateZoomBox()
{
    // Signals are blocked while the box is set from the zoom. A free zoom shows its rounded
    // percent; for example, 1.234 shows as "123%".
    QSignalBlocker block(ui->ZoomCB);
    if (m_zoomMode == ZoomMode::PageWidth)
        ui->ZoomCB->setCurrentIndex(int(std::size(zoomItems)));
    else if (m_zoomMode == ZoomMode::WholePage)
        ui->ZoomCB->setCurrentIndex(int(std::size(zoomItems)) + 1);
    else
        ui->ZoomCB->setEditText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
}

// This does nothing while preparing, since the progress callback owns the label then. An empty
// report reads "Hazır - 0 / 0", and a stopped preparation gets a suffix.
void PreviewWindow::updateStatus()
{
    if (m_busy)
        return;
    QString text = QStringLiteral("Hazır - %1 / %2")
                       .arg(m_report.pageCount() ? m_page + 1 : 0)
                       .arg(m_report.pageCount());
    if (m_report.stopped)
        text += QString::fromUtf8(" (durduruldu)");
    ui->lblStatus->setText(text);
}

} // namespace report
