/*
 * Lays a grid's rows out on pages where every line has the same height, and paints any one page on
 * demand. The constructor turns the grid's column widths into left edges scaled to the device and
 * narrowed to fit the page. It then works out how many rows the first page and the later pages
 * hold, from the line height and the header, footer, title and filter heights. paintPage seeks the
 * rows to the page's first row and reads forward from there, so pages can be painted in any order.
 * print lays the pages out for a paged device and paints each one in turn, asking the progress
 * callback after every page.
 */
#include "output/GridPages.h"

#include "core/Errors.h"
#include "output/GridRows.h"
#include "platform/sys/Clock.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace output {

namespace {

// Fonts in the pages' pixels, so a page drawn scaled (the preview) looks as printed.
QFont arial(double points, double dpi, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    // Points become pixels at the page's dpi, with at least 1 pixel: 8 points at 96 dpi give 8 ×
    // 96 / 72 = 10.67, which rounds to 11 pixels.
    font.setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    font.setBold(bold);
    return font;
}

constexpr int LineFlags = Qt::AlignVCenter | Qt::TextSingleLine;

int lineCount(const QString &text)
{
    // Only the number of lines matters here, so the fields are filled with a page number and no
    // date; the values filled in never add a line.
    return text.isEmpty() ? 0 : int(GridPageLines(text, 1, 1, QDateTime()).size());
}

} // namespace

QStringList GridPageLines(const QString &text, int page, int pages, const QDateTime &printed)
{
    if (text.isEmpty())
        return {};
    QString filled = text;
    const QString number = QString::number(page);
    const QString total = QString::number(pages);
    const QString date = printed.date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString time = printed.time().toString(QStringLiteral("HH:mm:ss"));
    const struct
    {
        const char *field;
        const QString &value;
    } fields[] = { { "[Sayfa #]", number }, { "[Page #]", number }, { "[Toplam Sayfalar]", total },
        { "[Total Pages]", total }, { "[Tarih Yazdırma]", date }, { "[Date Printed]", date },
        { "[Saat Yazdırma]", time }, { "[Time Printed]", time } };
    for (const auto &f : fields)
        filled.replace(QString::fromUtf8(f.field), f.value, Qt::CaseInsensitive);
    // Both kinds of line end become CR before the split, so "A\r\nB" and "A\nB" each give the two
    // lines "A" and "B". A text that ends in a line end gives an empty last line.
    filled.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    return filled.split(u'\r');
}

GridPages::GridPages(GridRows &rows, const QSizeF &page, double dpi, const QString &title,
    double titlePoints, const GridPageTexts &texts)
    : m_rows(rows)
    , m_page(page)
    , m_title(title)
    , m_texts(texts)
    , m_titleFont(arial(titlePoints, dpi))
    , m_cellFont(arial(8, dpi))
    , m_boldFont(arial(8, dpi, true))
{
    // The grid's pixel widths are taken as 96-dpi pixels, each column at least 8 of them. Example
    // at 192 dpi: widths 50 and 100 give edges 0, 100 and 300. On a page 240 wide the fit factor
    // is 0.8, which makes them 0, 80 and 240.
    const double scale = dpi / 96.0;
    const int columns = rows.columnCount();
    m_lefts.assign(size_t(columns) + 1, 0);
    for (int c = 0; c < columns; ++c)
        m_lefts[size_t(c) + 1] = m_lefts[size_t(c)] + std::max(8, rows.pixelWidth(c)) * scale;
    if (m_lefts.back() > page.width() && m_lefts.back() > 0) {
        const double fit = page.width() / m_lefts.back();
        for (double &x : m_lefts)
            x *= fit;
    }
    m_line = QFontMetricsF(m_cellFont).height() * 1.25;
    m_titleHeight = QFontMetricsF(m_titleFont).height() * 1.5;
    // A filtered list says so under its title; a footer is a last line of totals.
    m_filterHeight = rows.filterText().isEmpty() ? 0 : m_line;
    m_footerRows = rows.hasFooter() ? 1 : 0;
    m_pad = 2 * scale;
    m_indent = 12 * scale;
    if (!m_texts.printed.isValid())
        m_texts.printed = sys::Clock::now();
    // The header and the footer keep a blank line from the rows.
    const int headerLines = lineCount(m_texts.header);
    const int footerLines = lineCount(m_texts.footer);
    m_top = headerLines ? (headerLines + 0.5) * m_line : 0;
    m_bottom = footerLines ? (footerLines + 0.5) * m_line : 0;
    const double body = page.height() - m_top - m_bottom;
    // The captions and their rule take a line of each page.
    m_rowsPerPage = std::max(1, int((body - m_line) / m_line));
    m_firstRows = std::max(1, int((body - m_titleHeight - m_filterHeight - m_line) / m_line));
    rows.seek(0); // counts a grouped grid's rows exactly
}

int GridPages::pageCount() const
{
    // The footer line takes a row slot. Example: 100 rows and a footer make 101. With 40 rows on
    // the first page and 45 on the others, this gives 1 + (61 + 44) / 45 = 3 pages.
    const qint64 rows = m_rows.count() + m_footerRows;
    if (rows <= m_firstRows)
        return 1;
    return int(1 + (rows - m_firstRows + m_rowsPerPage - 1) / m_rowsPerPage);
}

void GridPages::captions(QPainter &painter, double y)
{
    painter.setFont(m_boldFont);
    for (int c = 0; c < m_rows.columnCount(); ++c)
        painter.drawText(QRectF(m_lefts[size_t(c)] + m_pad, y,
                             m_lefts[size_t(c) + 1] - m_lefts[size_t(c)] - 2 * m_pad, m_line),
            Qt::AlignLeft | LineFlags, m_rows.captions().at(c));
    painter.drawLine(QPointF(0, y + m_line), QPointF(m_lefts.back(), y + m_line));
}

// Header lines stack from the page's top, right-aligned. Footer lines are placed so the last one
// ends at the page's foot. Both get this page's 1-based number and the total from pageCount.
void GridPages::pageTexts(QPainter &painter, int index)
{
    painter.setFont(m_cellFont);
    const int pages = pageCount();
    double y = 0;
    for (const QString &line : GridPageLines(m_texts.header, index + 1, pages, m_texts.printed)) {
        painter.drawText(
            QRectF(0, y, m_page.width(), m_line), Qt::AlignRight | LineFlags, line);
        y += m_line;
    }
    const QStringList footer = GridPageLines(m_texts.footer, index + 1, pages, m_texts.printed);
    y = m_page.height() - footer.size() * m_line;
    for (const QString &line : footer) {
        painter.drawText(
            QRectF(0, y, m_page.width(), m_line), Qt::AlignHCenter | LineFlags, line);
        y += m_line;
    }
}

void GridPages::footer(QPainter &painter, double y)
{
    painter.drawLine(QPointF(0, y), QPointF(m_lefts.back(), y));
    painter.setFont(m_boldFont);
    for (int c = 0; c < m_rows.columnCount(); ++c)
        painter.drawText(QRectF(m_lefts[size_t(c)] + m_pad, y,
                             m_lefts[size_t(c) + 1] - m_lefts[size_t(c)] - 2 * m_pad, m_line),
            (m_rows.kind(c) == GridRows::Kind::Number ? Qt::AlignRight : Qt::AlignLeft)
                | LineFlags,
            m_rows.footers().at(c));
    painter.setFont(m_cellFont);
}

// Page 0 starts at row 0, under the title and the filter line. Page n starts after the first
// page's rows and n − 1 full later pages: with 40 and 45 rows, page 2 starts at row 40 + 45 = 85.
void GridPages::paintPage(QPainter &painter, int index)
{
    pageTexts(painter, index);
    double y = m_top;
    qint64 first = 0;
    int rows = m_firstRows;
    if (index == 0) {
        painter.setFont(m_titleFont);
        painter.drawText(
            QRectF(0, y, m_page.width(), m_titleHeight), Qt::AlignLeft | LineFlags, m_title);
        y += m_titleHeight;
        if (m_filterHeight > 0) {
            painter.setFont(m_cellFont);
            painter.drawText(QRectF(0, y, m_page.width(), m_filterHeight),
                Qt::AlignLeft | LineFlags,
                QStringLiteral("Filtre: ") + m_rows.filterText());
            y += m_filterHeight;
        }
    } else {
        first = m_firstRows + qint64(index - 1) * m_rowsPerPage;
        rows = m_rowsPerPage;
    }
    captions(painter, y);
    y += m_line;
    painter.setFont(m_cellFont);
    m_rows.seek(first);
    const int columns = m_rows.columnCount();
    for (int n = 0; n < rows; ++n, y += m_line) {
        // When the rows run out on this page, the footer takes the next slot. If 40 rows fill the
        // first page exactly and there is a footer, pageCount gives 2 pages and the second page
        // holds only the footer line.
        if (!m_rows.next()) {
            if (m_footerRows > 0)
                footer(painter, y);
            break;
        }
        // A group header spans all the columns in bold, indented by its level, and takes one line
        // like a data row.
        if (m_rows.groupLevel() >= 0) {
            painter.setFont(m_boldFont);
            const double indent = m_pad + m_rows.groupLevel() * m_indent;
            painter.drawText(QRectF(indent, y, m_lefts.back() - indent, m_line),
                Qt::AlignLeft | LineFlags, m_rows.groupText());
            painter.setFont(m_cellFont);
            continue;
        }
        for (int c = 0; c < columns; ++c)
            painter.drawText(QRectF(m_lefts[size_t(c)] + m_pad, y,
                                 m_lefts[size_t(c) + 1] - m_lefts[size_t(c)] - 2 * m_pad, m_line),
                (m_rows.kind(c) == GridRows::Kind::Number ? Qt::AlignRight : Qt::AlignLeft)
                    | LineFlags,
                m_rows.text(c));
    }
}

bool GridPages::print(GridRows &rows, QPagedPaintDevice &device, const QString &title,
    const ExportProgress &progress, double titlePoints, const GridPageTexts &texts)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw errors::InvalidInput(QStringLiteral("%1 sayfalanamadı").arg(title));
    GridPages pages(rows, QSizeF(device.width(), device.height()), device.logicalDpiY(), title,
        titlePoints, texts);
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            device.newPage();
        pages.paintPage(painter, p);
        // The callback is told the pages done and the total after each page. If it returns false,
        // painting ends there and the pages already drawn stay on the device.
        if (progress && !progress(p + 1, count)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace output
