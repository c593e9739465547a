#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace report {

namespace {

struct Cell
{
    int column = 0;
    const Primitive *item = nullptr;
};

struct Table
{
    std::vector<double> edges; // left edges of the columns, in pixels
    std::vector<double> widths;
    std::vector<std::vector<Cell>> rows;
};

bool skipBand(BandKind kind, int page, int pages, bool repeat)
{
    if (repeat)
        return false;
    if ((kind == BandKind::PageHeader || kind == BandKind::ColumnHeader) && page > 0)
        return true;
    if ((kind == BandKind::PageFooter || kind == BandKind::ColumnFooter) && page < pages - 1)
        return true;
    return kind == BandKind::Overlay;
}

// Rows are the lines of texts within each printed band; columns the left edges texts share
// (two pixels apart count as one).
Table buildTable(const PreparedReport &report, bool repeat)
{
    std::vector<std::vector<const Primitive *>> lines;
    std::vector<double> lefts;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.page(p);
        for (const PreparedBand &band : page.bands) {
            if (skipBand(band.kind, p, report.pageCount(), repeat))
                continue;
            std::vector<const Primitive *> texts;
            for (quint32 i = band.first; i < band.first + band.count; ++i) {
                const Primitive &item = page.items[i];
                if (item.kind == Primitive::Text && !item.text.isEmpty())
                    texts.push_back(&item);
            }
            std::stable_sort(
                texts.begin(), texts.end(), [](const Primitive *a, const Primitive *b) {
                    const int ay = qRound(a->y / 4), by = qRound(b->y / 4);
                    return ay != by ? ay < by : a->x < b->x;
                });
            std::vector<const Primitive *> line;
            int lineY = 0;
            for (const Primitive *t : texts) {
                const int ty = qRound(t->y / 4);
                if (!line.empty() && ty != lineY) {
                    lines.push_back(line);
                    line.clear();
                }
                lineY = ty;
                line.push_back(t);
                lefts.push_back(t->x);
            }
            if (!line.empty())
                lines.push_back(line);
        }
    }
    std::sort(lefts.begin(), lefts.end());
    Table table;
    for (double x : lefts)
        if (table.edges.empty() || x - table.edges.back() > 2)
            table.edges.push_back(x);
    auto columnOf = [&](double x) {
        auto it = std::upper_bound(table.edges.begin(), table.edges.end(), x + 2);
        return int(it - table.edges.begin()) - 1;
    };
    table.widths.assign(table.edges.size(), 0);
    for (const auto &line : lines) {
        std::vector<Cell> row;
        for (const Primitive *t : line) {
            int c = std::max(0, columnOf(t->x));
            // Two texts at one edge: the second takes the next column.
            if (!row.empty() && row.back().column >= c)
                c = row.back().column + 1;
            row.push_back({ c, t });
            if (std::size_t(c) < table.widths.size())
                table.widths[std::size_t(c)] = std::max(table.widths[std::size_t(c)], double(t->w));
        }
        table.rows.push_back(std::move(row));
    }
    // A column is as wide as the distance to the next edge; the last as its widest text.
    for (std::size_t i = 0; i + 1 < table.edges.size(); ++i)
        table.widths[i] = table.edges[i + 1] - table.edges[i];
    return table;
}

QString csvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A spreadsheet number format for a design's: "%2.2n" -> "#,##0.00", "%2.0f" -> "0", masks as
// they are.
QString excelFormat(const DisplayFormat &format)
{
    const QString f = format.formatStr;
    const int percent = f.indexOf(QLatin1Char('%'));
    if (percent < 0)
        return f;
    int i = percent + 1;
    while (i < f.size() && (f.at(i).isDigit() || f.at(i) == QLatin1Char('-')))
        ++i;
    int precision = 2;
    if (i < f.size() && f.at(i) == QLatin1Char('.')) {
        ++i;
        precision = 0;
        while (i < f.size() && f.at(i).isDigit())
            precision = precision * 10 + f.at(i++).digitValue();
    }
    const QChar type = i < f.size() ? f.at(i).toLower() : QLatin1Char('f');
    if (type == QLatin1Char('d'))
        return QStringLiteral("0");
    QString out = type == QLatin1Char('n') || type == QLatin1Char('m') ? QStringLiteral("#,##0")
                                                                       : QStringLiteral("0");
    if (precision > 0)
        out += QLatin1Char('.') + QString(precision, QLatin1Char('0'));
    return out;
}

} // namespace

void exportCsv(const PreparedReport &report, const QString &path, const TableOptions &options)
{
    // The table points into every page at once: packed pages are unpacked for it.
    const bool packed = std::any_of(report.pages.begin(), report.pages.end(),
        [](const PreparedPage &page) { return page.isPacked(); });
    const PreparedReport whole = packed ? report.unpacked() : PreparedReport();
    const Table table = buildTable(packed ? whole : report, options.repeatPageBands);
    QString out;
    for (const auto &row : table.rows) {
        QStringList fields;
        for (const Cell &cell : row) {
            while (fields.size() < cell.column)
                fields.append(QString());
            fields.append(csvField(cell.item->text, options.separator));
        }
        out += fields.join(options.separator);
        out += QLatin1String("\r\n");
    }
    QByteArray bytes = out.toUtf8();
    if (options.byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            Error::Export, QStringLiteral("Dosya yazılamadı: %1").arg(file.errorString()), path);
}

namespace {

// The lines of one printed band as table rows: each text's column is the last edge at or left
// of it (two pixels apart count as one), the second of two texts at one edge the next column.
// `row` is reused from band to band.
template <class Each>
void bandRows(const PreparedPage &page, const PreparedBand &band, const std::vector<double> &edges,
    std::vector<const Primitive *> &texts, std::vector<Cell> &row, Each &&each)
{
    texts.clear();
    for (quint32 i = band.first; i < band.first + band.count; ++i) {
        const Primitive &item = page.items[i];
        if (item.kind == Primitive::Text && !item.text.isEmpty())
            texts.push_back(&item);
    }
    // By line, then left to right; stable, and without the buffer std::stable_sort would take
    // for every band.
    const auto before = [](const Primitive *a, const Primitive *b) {
        const int ay = qRound(a->y / 4), by = qRound(b->y / 4);
        return ay != by ? ay < by : a->x < b->x;
    };
    for (std::size_t i = 1; i < texts.size(); ++i) {
        const Primitive *t = texts[i];
        std::size_t j = i;
        for (; j > 0 && before(t, texts[j - 1]); --j)
            texts[j] = texts[j - 1];
        texts[j] = t;
    }
    auto columnOf = [&](double x) {
        auto it = std::upper_bound(edges.begin(), edges.end(), x + 2);
        return int(it - edges.begin()) - 1;
    };
    row.clear();
    int lineY = 0;
    for (const Primitive *t : texts) {
        const int ty = qRound(t->y / 4);
        if (!row.empty() && ty != lineY) {
            each(row);
            row.clear();
        }
        lineY = ty;
        int c = std::max(0, columnOf(t->x));
        if (!row.empty() && row.back().column >= c)
            c = row.back().column + 1;
        row.push_back({ c, t });
    }
    if (!row.empty())
        each(row);
}

} // namespace

void exportXlsx(const PreparedReport &report, const QString &path, const TableOptions &options)
{
    const int pages = report.pageCount();
    const bool repeat = options.repeatPageBands;
    // The columns are the left edges the texts share over the whole report: a first pass finds
    // them, then the rows go to the sheet band by band, in order, each leaving memory as the
    // next starts.
    std::vector<double> edges;
    {
        std::vector<float> lefts;
        for (int p = 0; p < pages; ++p) {
            const PreparedPage &page = report.page(p);
            for (const PreparedBand &band : page.bands) {
                if (skipBand(band.kind, p, pages, repeat))
                    continue;
                for (quint32 i = band.first; i < band.first + band.count; ++i) {
                    const Primitive &item = page.items[i];
                    if (item.kind == Primitive::Text && !item.text.isEmpty())
                        lefts.push_back(item.x);
                }
            }
            // Few distinct edges: the list stays short.
            if (lefts.size() > 4096 || p + 1 == pages) {
                std::sort(lefts.begin(), lefts.end());
                lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
            }
        }
        for (const float x : lefts)
            if (edges.empty() || x - edges.back() > 2)
                edges.push_back(x);
    }
    // The workbook is written beside and moved into place, so a failed export leaves the old file.
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(Error::Export, QStringLiteral("Klasör yok"), path);
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    QString sheetName = options.sheetName.left(31);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.replace(bad, QLatin1Char('_'));
    if (sheetName.isEmpty())
        sheetName = QStringLiteral("Rapor");
    try {
        xlsx::Workbook book(temporary);
        xlsx::Sheet sheet = book.addSheet(sheetName);
        std::map<std::tuple<bool, bool, int, int>, xlsx::Format> formats;
        auto formatFor = [&](const Primitive &item) {
            const bool bold = item.font < report.fonts.size() && report.fonts[item.font].bold;
            const bool italic = item.font < report.fonts.size() && report.fonts[item.font].italic;
            const int align = item.flags & Primitive::HAlignMask;
            const int number = (item.flags & Primitive::HasNumber) ? item.format : -1;
            const auto key = std::make_tuple(bold, italic, align, number);
            auto it = formats.find(key);
            if (it != formats.end())
                return it->second;
            // The library looks a format equal to the default one up again at every cell.
            if (!bold && !italic && align == 0 && number <= 0)
                return formats.emplace(key, xlsx::Format()).first->second;
            xlsx::FormatSpec spec;
            spec.bold = bold;
            spec.italic = italic;
            spec.align = align == Primitive::AlignRight ? xlsx::Align::Right
                : align == Primitive::AlignCenter       ? xlsx::Align::Center
                                                        : xlsx::Align::General;
            if (number > 0 && std::size_t(number) <= report.formats.size())
                spec.numberFormat = excelFormat(report.formats[std::size_t(number - 1)]);
            return formats.emplace(key, book.addFormat(spec)).first->second;
        };
        // The last column is as wide as its widest text, the others reach the next edge.
        double lastWidth = 0;
        const int lastColumn = int(edges.size()) - 1;
        int rowIndex = 0;
        std::vector<const Primitive *> texts;
        std::vector<Cell> cells;
        for (int p = 0; p < pages; ++p) {
            const PreparedPage &page = report.page(p);
            for (const PreparedBand &band : page.bands) {
                if (skipBand(band.kind, p, pages, repeat))
                    continue;
                bandRows(page, band, edges, texts, cells, [&](const std::vector<Cell> &row) {
                    if (rowIndex >= xlsx::MaxRows)
                        throw xlsx::Error(QStringLiteral("Excel sayfasına en çok %1 satır sığar")
                                              .arg(xlsx::MaxRows));
                    for (const Cell &cell : row) {
                        const Primitive &item = *cell.item;
                        if (cell.column >= xlsx::MaxColumns)
                            break;
                        if (cell.column == lastColumn)
                            lastWidth = std::max(lastWidth, double(item.w));
                        if (item.flags & Primitive::HasNumber)
                            sheet.writeNumber(rowIndex, cell.column, item.number(), formatFor(item));
                        else
                            sheet.writeString(rowIndex, cell.column, item.text, formatFor(item));
                    }
                    ++rowIndex;
                });
            }
            if (options.progress && !options.progress(p + 1, pages)) {
                book.discard();
                QFile::remove(temporary);
                throw Error(Error::Export, QStringLiteral("Excel dışa aktarma durduruldu"), path);
            }
        }
        // Widths go into the sheet's head when it closes, so they may come after the rows.
        for (int c = 0; c <= lastColumn; ++c) {
            const double width
                = c < lastColumn ? edges[std::size_t(c) + 1] - edges[std::size_t(c)] : lastWidth;
            sheet.setColumnWidth(c, c, std::max(2.0, width / 7.0));
        }
        book.close();
    } catch (const xlsx::Error &e) {
        QFile::remove(temporary);
        throw Error(Error::Export,
            QStringLiteral("Çalışma kitabı yazılamadı: %1").arg(QString::fromUtf8(e.what())), path);
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(temporary);
        throw Error(Error::Export, QStringLiteral("Çalışma kitabı yerine konamadı"), path);
    }
}

} // namespace report
