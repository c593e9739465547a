/*
 * Shows a grid's pages one at a time in a dialog and prints them. layOut builds the page layout
 * from the printer's printable area and resolution. It runs again when the page layout or the page
 * texts change, and after a print. showPage paints only the current page, into an image scaled to
 * the scroll area's width. When that area changes width, the page is redrawn and the scroll
 * position is kept.
 */
#include "output/GridPreview.h"

#include "output/GridPages.h"
#include "output/GridRows.h"
#include "platform/sys/Clock.h"
#include "platform/ui/StoppableWait.h"

#include "ui_GridPreview.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollBar>

namespace output {

namespace {

// The printable area of a printer in its device pixels.
QSizeF pageOf(QPrinter &printer)
{
    // This is the printable area at the printer's resolution, in the same pixels the pages are
    // laid out and printed in.
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

} // namespace

GridPreview::GridPreview(GridRows &rows, const QString &title, QWidget *parent, double titlePoints)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TGridPreview>())
    , m_rows(rows)
    , m_title(title)
    , m_titlePoints(titlePoints)
    , m_printer(QPrinter::HighResolution)
{
    ui->setupUi(this);
    setWindowTitle(title);
    m_printer.setDocName(title);
    // The pages must exist before any page is shown or any button is used.
    layOut();
    ui->lblPage->setAutoFillBackground(true);
    connect(ui->btnIlk, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(ui->btnOnceki, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(ui->btnSonraki, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(ui->btnSon, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(ui->btnYazdir, &QPushButton::clicked, this, &GridPreview::print);
    connect(ui->btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    // The page follows the width its area gets once laid out, not the window's first size.
    ui->scrPage->viewport()->installEventFilter(this);
    showPage(0);
}

GridPreview::~GridPreview() = default;

void GridPreview::layOut()
{
    m_pages = std::make_unique<GridPages>(m_rows, pageOf(m_printer), m_printer.resolution(),
        m_title, m_titlePoints, m_texts ? *m_texts : GridPageTexts());
}

void GridPreview::setPageTexts(const GridPageTexts &texts)
{
    m_texts = std::make_unique<GridPageTexts>(texts);
    // One moment for the preview and the print made from it.
    if (!m_texts->printed.isValid())
        m_texts->printed = sys::Clock::now();
    // The layout keeps its own copy of the texts, so it is rebuilt to pick them up.
    layOut();
    showPage(0);
}

void GridPreview::setPageLayout(const QPageLayout &layout)
{
    m_printer.setPageLayout(layout);
    layOut();
    showPage(0);
}

int GridPreview::pageCount() const
{
    return m_pages->pageCount();
}

void GridPreview::showPage(int index)
{
    // pageCount is never below 1, so the range is never empty and any index clamps to a real page.
    m_page = std::clamp(index, 0, pageCount() - 1);
    ui->lblSayfa->setText(QStringLiteral("%1 / %2").arg(m_page + 1).arg(pageCount()));
    ui->btnIlk->setEnabled(m_page > 0);
    ui->btnOnceki->setEnabled(m_page > 0);
    ui->btnSonraki->setEnabled(m_page + 1 < pageCount());
    ui->btnSon->setEnabled(m_page + 1 < pageCount());
    // The page as wide as the window shows it; only this one page is held.
    const QSizeF page = m_pages->pageSize();
    m_drawnWidth = ui->scrPage->viewport()->width();
    // Example: a viewport 824 wide gives a width of 800. A page of 4800 by 6600 pixels then scales
    // by 1/6, to an image of 800 by 1100.
    const double width = std::max(200, m_drawnWidth - 24);
    const double scale = width / page.width();
    QImage image(QSize(int(width), int(page.height() * scale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        m_pages->paintPage(painter, m_page);
    }
    ui->lblPage->setPixmap(QPixmap::fromImage(image));
    ui->lblPage->resize(image.size());
    ui->scrPage->verticalScrollBar()->setValue(0);
}

bool GridPreview::printAll()
{
    // The wait's poll is asked after each page, and its answer decides whether printing goes on.
    ui::StoppableWait wait(QStringLiteral("Liste yazdırılıyor: %1").arg(m_title));
    const bool whole = GridPages::print(
        m_rows, m_printer, m_title,
        [&wait](qint64 done, qint64 total) { return wait.poll(done, total); }, m_titlePoints,
        m_texts ? *m_texts : GridPageTexts());
    if (!whole) {
        m_printer.abort();
        // A PDF file of the pages drawn so far would pass for the whole list.
        if (m_printer.outputFormat() == QPrinter::PdfFormat
            && !m_printer.outputFileName().isEmpty())
            QFile::remove(m_printer.outputFileName());
    }
    return whole;
}

void GridPreview::print()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("GridYazdir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printAll();
    // The page may differ on the printer chosen: the preview follows it.
    layOut();
    // showPage clamps the old page number when the new layout has fewer pages.
    showPage(m_page);
}

void GridPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(pageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool GridPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only a real change of width causes a redraw. showPage scrolls to the top, so the scroll
    // position is put back afterwards.
    if (m_pages && watched == ui->scrPage->viewport() && event->type() == QEvent::Resize
        && ui->scrPage->viewport()->width() != m_drawnWidth) {
        const int scrolled = ui->scrPage->verticalScrollBar()->value();
        showPage(m_page);
        ui->scrPage->verticalScrollBar()->setValue(scrolled);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace output
