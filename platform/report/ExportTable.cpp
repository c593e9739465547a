#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>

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
        const PreparedPage &page = report.pages[std::size_t(p)];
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
    const Table table = buildTable(report, options.repeatPageBands);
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

void exportXlsx(const PreparedReport &report, const QString &path, const TableOptions &options)
{
    const Table table = buildTable(report, options.repeatPageBands);
    // The workbook is written beside and moved into place, so a failed export leaves the old file.
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(Error::Export, QStringLiteral("Klasör yok"), path);
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    lxw_workbook *book = workbook_new(QFile::encodeName(temporary).constData());
    if (!book)
        throw Error(Error::Export, QStringLiteral("Çalışma kitabı açılamadı"), path);
    QString sheetName = options.sheetName.left(31);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.replace(bad, QLatin1Char('_'));
    if (sheetName.isEmpty())
        sheetName = QStringLiteral("Rapor");
    const QByteArray sheetBytes = sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetBytes.constData());
    std::map<std::tuple<bool, bool, int, int>, lxw_format *> formats;
    std::vector<QByteArray> keep; // format strings must live until the workbook closes
    auto formatFor = [&](const Primitive &item) -> lxw_format * {
        const bool bold = item.font < report.fonts.size() && report.fonts[item.font].bold;
        const bool italic = item.font < report.fonts.size() && report.fonts[item.font].italic;
        const int align = item.flags & Primitive::HAlignMask;
        const int number = (item.flags & Primitive::HasNumber) ? item.format : -1;
        const auto key = std::make_tuple(bold, italic, align, number);
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format *f = workbook_add_format(book);
        if (bold)
            format_set_bold(f);
        if (italic)
            format_set_italic(f);
        if (align == Primitive::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (align == Primitive::AlignCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (number > 0 && std::size_t(number) <= report.formats.size()) {
            keep.push_back(excelFormat(report.formats[std::size_t(number - 1)]).toUtf8());
            format_set_num_format(f, keep.back().constData());
        }
        formats.emplace(key, f);
        return f;
    };
    for (std::size_t c = 0; c < table.widths.size(); ++c) {
        const double chars = std::max(2.0, table.widths[c] / 7.0);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), chars, nullptr);
    }
    lxw_row_t rowIndex = 0;
    lxw_error error = LXW_NO_ERROR;
    for (const auto &row : table.rows) {
        for (const Cell &cell : row) {
            const Primitive &item = *cell.item;
            lxw_format *f = formatFor(item);
            if (item.flags & Primitive::HasNumber) {
                error = worksheet_write_number(
                    sheet, rowIndex, lxw_col_t(cell.column), item.number, f);
            } else {
                const QByteArray text = item.text.toUtf8();
                error = worksheet_write_string(
                    sheet, rowIndex, lxw_col_t(cell.column), text.constData(), f);
            }
            if (error != LXW_NO_ERROR)
                break;
        }
        if (error != LXW_NO_ERROR)
            break;
        ++rowIndex;
    }
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        QFile::remove(temporary);
        throw Error(Error::Export,
            QStringLiteral("Çalışma kitabı yazılamadı: %1")
                .arg(QString::fromUtf8(lxw_strerror(error))),
            path);
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(temporary);
        throw Error(Error::Export, QStringLiteral("Çalışma kitabı yerine konamadı"), path);
    }
}

} // namespace report
