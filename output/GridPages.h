#pragma once
// A grid's rows laid out on pages: the title atop the first page, the captions atop every page,
// a line per row (group rows in bold, indented by level), the columns at the grid's widths,
// narrowed together when wider than the page. Every line is as high as the next, so any page is
// drawn by itself from the rows it holds; nothing of the others is kept.

#include "output/ExcelExport.h"

#include <QDateTime>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace output {

class GridRows;

// The page header and footer of a grid print: lines parted by CR, with the fields "[Sayfa #]" /
// "[Page #]", "[Toplam Sayfalar]" / "[Total Pages]", "[Tarih Yazdırma]" / "[Date Printed]" and
// "[Saat Yazdırma]" / "[Time Printed]" filled in on each page. The header stands at the top right
// of every page, the footer centred at its foot.
struct GridPageTexts
{
    QString header;
    QString footer;
    QDateTime printed; // the moment the dates and times show; unset: when the pages are laid out
};

// A page text's lines, its fields filled for page `page` (1-based) of `pages`.
QStringList GridPageLines(const QString &text, int page, int pages, const QDateTime &printed);

class GridPages
{
public:
    // `page`: the printable area in device pixels of `dpi`.
    GridPages(GridRows &rows, const QSizeF &page, double dpi, const QString &title,
        double titlePoints = 14, const GridPageTexts &texts = {});

    int pageCount() const;
    QSizeF pageSize() const { return m_page; }
    // Page `index` (0-based) in the device pixels the pages were laid out in.
    void paintPage(QPainter &painter, int index);
    // Every page onto `device`, laid out for it; false when `progress` (told after each page)
    // stopped it.
    static bool print(GridRows &rows, QPagedPaintDevice &device, const QString &title,
        const ExportProgress &progress = {}, double titlePoints = 14,
        const GridPageTexts &texts = {});

private:
    void captions(QPainter &painter, double y);
    void pageTexts(QPainter &painter, int index);
    void footer(QPainter &painter, double y);

    GridRows &m_rows;
    QSizeF m_page;
    QString m_title;
    GridPageTexts m_texts;
    double m_top = 0; // the header's height
    double m_bottom = 0; // the footer's height
    QFont m_titleFont, m_cellFont, m_boldFont;
    std::vector<double> m_lefts; // of each column, and the right edge of the last
    double m_line = 0;
    double m_titleHeight = 0;
    double m_pad = 0;
    double m_indent = 0;
    double m_filterHeight = 0; // the filter's line under the title, when the list is filtered
    int m_footerRows = 0; // the footer's line after the last row
    int m_firstRows = 0; // rows on the first page, under the title
    int m_rowsPerPage = 0;
};

} // namespace output
