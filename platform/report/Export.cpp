/*
 * Turns a prepared report into files. A PDF goes to writeOwnPdf when the options allow it;
 * otherwise QPainter draws each page on a QPdfWriter through PagePainter, over ShownPages, which
 * first trims overlong one-line texts to the letters the box shows. Plain text puts each text on a
 * character grid by dividing positions by a character width and line height, wraps or cuts it, and
 * pushes a value that would overlap another onto an inserted line under its row. textLines joins
 * the pages with form feeds for exportText, and exportImages saves one rendered image per page.
 * Each file goes through QSaveFile, so a file whose write fails or is stopped is not committed.
 */
#include "platform/report/Export.h"

#include "platform/report/Error.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/Prepared.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace report {

namespace {

// QSaveFile replaces `path` only on commit; a short write or a failed commit throws an Export
// error naming `path`.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            Error::Export, QStringLiteral("Dosya yazılamadı: %1").arg(file.errorString()), path);
}

// Puts `text` into `line` from column `column`, widening the line with blanks.
void place(QString &line, int column, const QString &text)
{
    if (column < 0)
        column = 0;
    // Pads with blanks so every column the text needs exists: line "ab", column 4, text "xy"
    // becomes "ab    " and then "ab  xy".
    if (line.size() < column + text.size())
        line.append(QString(column + text.size() - line.size(), QLatin1Char(' ')));
    // Overwrites rather than inserts, so a later text covers whatever lay under it.
    for (int i = 0; i < text.size(); ++i)
        line[column + i] = text.at(i);
}

// The lines of a text `width` characters wide, broken at blanks where it is to wrap; no more
// than `maxLines` (a memo shows no more than its height holds, however long its text).
QStringList wrapText(QStringView text, int width, bool wrap, int maxLines)
{
    QStringList out;
    qsizetype from = 0;
    // `<=` lets a text ending in '\n' give a last empty line, and an empty text gives one empty
    // line.
    while (from <= text.size() && out.size() < maxLines) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        QStringView rest = text.mid(from, end - from);
        from = end + 1;
        if (!wrap || rest.size() <= width) {
            out.append(rest.toString());
            continue;
        }
        while (rest.size() > width && out.size() < maxLines) {
            // Looks for the last blank within width+1 characters, so a blank right after a full
            // line still breaks there. With no blank, or a blank at the start, it cuts at width.
            // "abc def" at width 3 gives "abc" and "def".
            qsizetype cut = rest.left(width + 1).lastIndexOf(QLatin1Char(' '));
            if (cut <= 0)
                cut = width;
            out.append(rest.left(cut).trimmed().toString());
            rest = rest.mid(cut).trimmed();
        }
        // Whatever remains after the loop becomes one more line, if maxLines leaves room.
        if (!rest.isEmpty() && out.size() < maxLines)
            out.append(rest.toString());
    }
    return out;
}

// A text on the character grid: `start` may lie left of its box (a right-aligned value wider
// than its box) or run past its right edge.
struct Placement
{
    int row = 0;
    int start = 0;
    QString text;
    // Set when the text has more characters than its box is wide; free() then also keeps a
    // one-column gap around it.
    bool wider = false; // than its box
};

// The pages as QPdfWriter is given them: a line wider than its memo keeps only the letters the
// page shows (by their middles), so the file's text reads as the page does rather than running
// a cut name into the amount beside it. The painter clips what is drawn; a PDF's text does not.
class ShownPages
{
public:
    // The shared tables are copied into a view with a single page slot, and load() refills that
    // slot for each page.
    explicit ShownPages(const PreparedReport &report)
        : m_report(report)
    {
        m_view.fonts = report.fonts;
        m_view.images = report.images;
        m_view.formats = report.formats;
        m_view.richTexts = report.richTexts;
        m_view.texts = report.texts;
        m_view.pages.resize(1);
        // A tiny image at 3780 dots per metre, about 96 dots per inch, serves only as the device
        // the font metrics are measured on.
        m_device = QImage(4, 4, QImage::Format_RGB32);
        m_device.setDotsPerMeterX(3780);
        m_device.setDotsPerMeterY(3780);
    }

    const PreparedReport &view() const { return m_view; }

    // Page `index` as page 0 of view().
    void load(int index)
    {
        // The page is copied into slot 0, so painting page 0 of view() draws page `index` with its
        // cut texts.
        PreparedPage &page = m_view.pages[0];
        page = m_report.page(index);
        // Only one-line plain texts wider than their box by more than half a unit, with a known
        // font, are trimmed. Wrapped, HTML and multi-line texts are left to the painter's
        // clipping.
        for (Primitive &item : page.items) {
            if (item.kind != Primitive::Text || item.textWidth <= item.w + 0.5
                || (item.flags & (Primitive::WordWrap | Primitive::Html)) || item.text.contains(QLatin1Char('\n'))
                || item.font >= m_view.fonts.size())
                continue;
            const QFontMetricsF &fm = metrics(item.font);
            const QStringView chars = item.text.view();
            std::vector<double> advances(std::size_t(chars.size()));
            double sum = 0;
            for (qsizetype i = 0; i < chars.size(); ++i)
                sum += advances[std::size_t(i)] = fm.horizontalAdvance(chars[i]);
            if (sum <= 0)
                continue;
            // Scales the measured advances to the stored textWidth, so the letters fall where the
            // page lays them out.
            const double scale = item.textWidth / sum;
            const int h = item.flags & Primitive::HAlignMask;
            // Where the text begins. Right-aligned, x=10, w=40, textWidth=60 starts at -10, left
            // of the box.
            double at = item.x;
            if (h == Primitive::AlignRight)
                at = item.x + item.w - item.textWidth;
            else if (h == Primitive::AlignCenter)
                at = item.x + (item.w - item.textWidth) / 2;
            qsizetype first = -1, last = -1;
            double firstX = at, width = 0;
            for (qsizetype i = 0; i < chars.size(); ++i) {
                const double advance = advances[std::size_t(i)] * scale;
                const double middle = at + advance / 2;
                // A letter stays when its middle lies in the box, with 0.01 of slack. In the
                // example above, with ten letters 6 wide, letters 3 to 9 stay (middles 11 to 47),
                // so firstX is 8.
                if (middle >= item.x - 0.01 && middle <= item.x + item.w + 0.01) {
                    if (first < 0)
                        firstX = at;
                    if (first < 0)
                        first = i;
                    last = i;
                    width = at + advance - firstX;
                }
                at += advance;
            }
            const double right = item.x + item.w;
            // No letter's middle is inside the box, so the text is emptied and nothing of it is
            // written.
            if (first < 0) {
                item.text = TextRef();
                continue;
            }
            // The kept letters go into this object's own store, m_cuts, not the report's texts.
            item.text = m_cuts.add(chars.mid(first, last - first + 1));
            // Alignment is cleared and the box now starts at the first kept letter and ends at the
            // old right edge (x=8, w=42 in the example). Drawn left-aligned, each letter stays
            // where it stood.
            item.flags = quint8(item.flags & ~Primitive::HAlignMask);
            item.x = float(firstX);
            item.w = float(std::max(0.0, right - firstX));
            item.textWidth = float(width);
        }
    }

private:
    // Builds one QFontMetricsF per font index on first use and keeps it for later pages.
    const QFontMetricsF &metrics(quint16 font)
    {
        if (m_metrics.size() <= font)
            m_metrics.resize(std::size_t(font) + 1);
        auto &slot = m_metrics[font];
        if (!slot) {
            const Font &spec = m_view.fonts[font];
            QFont f(spec.name);
            // The point size is scaled for the device's logical dpi, and never falls below 1
            // point.
            f.setPointSizeF(std::max(1.0, spec.size) * 96.0 / m_device.logicalDpiY());
            f.setBold(spec.bold);
            f.setItalic(spec.italic);
            f.setUnderline(spec.underline);
            f.setStrikeOut(spec.strikeOut);
            slot = std::make_unique<QFontMetricsF>(f, &m_device);
        }
        return *slot;
    }

    const PreparedReport &m_report;
    PreparedReport m_view;
    TextStore m_cuts;
    QImage m_device;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
};

} // namespace

void exportPdf(const PreparedReport &report, const QString &path, const PdfOptions &options)
{
    // An empty report throws before any file is opened.
    if (report.pages.empty())
        throw Error(Error::Export, QStringLiteral("Rapor boş: dışa aktarılacak sayfa yok"), path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            Error::Export, QStringLiteral("Dosya açılamadı: %1").arg(file.errorString()), path);
    const QString title = options.title.isEmpty() ? QFileInfo(path).completeBaseName() : options.title;
    // When ownWriter is off, or writeOwnPdf returns false, QPdfWriter paints the whole report into
    // the same file.
    if (!options.ownWriter || !writeOwnPdf(report, file, options, title, path)) {
        QPdfWriter writer(&file);
        writer.setCreator(options.creator);
        writer.setTitle(title);
        // At 600 dpi, a 210 mm page is 210 / 25.4 × 600 ≈ 4961 device units wide, as computed for
        // the paint rectangle below.
        writer.setResolution(600);
        writer.setPageLayout(report.pages.front().pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(Error::Export, QStringLiteral("PDF yazılamadı"), path);
        const double dpi = writer.resolution();
        ShownPages shown(report);
        PagePainter pagePainter(painter, shown.view());
        for (int i = 0; i < report.pageCount(); ++i) {
            const PreparedPage &page = report.pages[std::size_t(i)];
            // Each later page gets its own layout before newPage(), so mixed sizes and
            // orientations are kept.
            if (i > 0) {
                writer.setPageLayout(page.pageLayout());
                writer.newPage();
            }
            shown.load(i);
            pagePainter.paint(
                0, QRectF(0, 0, page.widthMm / 25.4 * dpi, page.heightMm / 25.4 * dpi));
            // A false answer from progress ends the painter and throws before commit, so QSaveFile
            // drops the file.
            if (options.progress && !options.progress(i + 1, report.pageCount())) {
                painter.end();
                throw Error(Error::Export, QStringLiteral("PDF dışa aktarma durduruldu"), path);
            }
        }
        painter.end();
    }
    if (!file.commit())
        throw Error(
            Error::Export, QStringLiteral("Dosya yazılamadı: %1").arg(file.errorString()), path);
}

QList<QStringList> textPages(const PreparedReport &report, const TextOptions &options)
{
    QList<QStringList> pages;
    // A width or height of zero or less falls back to 9.6 and 16.
    const double cw = options.charWidth > 0 ? options.charWidth : 9.6;
    const double lh = options.lineHeight > 0 ? options.lineHeight : 16;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.page(p);
        QStringList lines;
        // Grows the page with empty lines until `row` exists.
        auto lineAt = [&](int row) -> QString & {
            while (lines.size() <= row)
                lines.append(QString());
            return lines[row];
        };
        // Lines are drawn into `lines` while the items are read, and the texts are placed
        // afterwards, so a text overwrites a dash or bar under it.
        std::vector<Placement> texts;
        for (const Primitive &item : page.items) {
            if (item.kind == Primitive::Line && options.drawLines) {
                // A horizontal line at x=96, w=96 covers columns 10 to 19. A dash goes only where
                // the column is blank, and a negative width is handled through min and fabs.
                if (item.h == 0 && item.w != 0) {
                    const int row = int(std::floor(item.y / lh));
                    const int from = int(std::lround(std::min(item.x, item.x + item.w) / cw));
                    const int count = std::max(1, int(std::lround(std::fabs(item.w) / cw)));
                    QString &line = lineAt(std::max(0, row));
                    for (int c = from; c < from + count; ++c)
                        if (c >= line.size() || line.at(c) == QLatin1Char(' '))
                            place(line, c, QStringLiteral("-"));
                } else if (item.w == 0 && item.h != 0) {
                    // A vertical line takes the column nearest its x and covers at least one row.
                    const int col = int(std::lround(item.x / cw));
                    const int from = int(std::floor(std::min(item.y, item.y + item.h) / lh));
                    const int count = std::max(1, int(std::lround(std::fabs(item.h) / lh)));
                    for (int r = from; r < from + count; ++r) {
                        QString &line = lineAt(std::max(0, r));
                        if (col >= line.size() || line.at(col) == QLatin1Char(' '))
                            place(line, col, QStringLiteral("|"));
                    }
                }
                continue;
            }
            if (item.kind != Primitive::Text || item.text.isEmpty())
                continue;
            // Box in grid units: w=96 gives a width of 10 and h=32 gives a capacity of 2 lines.
            // Each is at least 1.
            const int width = std::max(1, int(std::lround(item.w / cw)));
            const int column = int(std::lround(item.x / cw));
            const int capacity = std::max(1, int(std::lround(item.h / lh)));
            const bool wrap = item.flags & Primitive::WordWrap;
            QStringList parts = wrapText(item.text.view(), width, wrap, capacity);
            const int h = item.flags & Primitive::HAlignMask;
            // A line the page cuts at its memo's edge is cut here where the page cuts it.
            if (parts.size() == 1 && !wrap && item.textWidth > item.w + 0.5
                && parts[0].size() == item.text.size()) {
                // Keeps a share of the letters equal to the share of the text the box shows: 20
                // letters, w=96, textWidth=192 keep 10, taken from the right, the middle or the
                // left as the text is aligned.
                const qsizetype shown = qsizetype(double(parts[0].size()) * item.w / item.textWidth);
                if (h == Primitive::AlignRight)
                    parts[0] = parts[0].right(shown);
                else if (h == Primitive::AlignCenter)
                    parts[0] = parts[0].mid((parts[0].size() - shown) / 2, shown);
                else
                    parts[0] = parts[0].left(shown);
            }
            // A single line goes on the row of the box's middle (y=40, h=16 gives floor(48/16) =
            // 3). Several lines start at the rounded top row.
            int row;
            if (parts.size() == 1)
                row = int(std::floor((item.y + item.h / 2) / lh));
            else
                row = int(std::floor(item.y / lh + 0.5));
            for (int k = 0; k < parts.size(); ++k) {
                const QString &text = parts.at(k);
                int offset = 0;
                // A right-aligned value wider than its box gets a negative offset; the start is
                // then clamped at column 0.
                if (h == Primitive::AlignRight)
                    offset = width - int(text.size());
                else if (h == Primitive::AlignCenter)
                    offset = (width - int(text.size())) / 2;
                texts.push_back({ std::max(0, row + k), std::max(0, column + offset), text,
                    int(text.size()) > width });
            }
        }
        // A value is never cut by its neighbour: where two would overlap (or touch, one wider
        // than its box), the later one goes to a line of its own under its row.
        std::stable_sort(texts.begin(), texts.end(), [](const Placement &a, const Placement &b) {
            // Being a stable sort, texts at the same row and column keep their order on the page.
            return a.row != b.row ? a.row < b.row : a.start < b.start;
        });
        struct Taken
        {
            int from, to;
            bool wider;
        };
        // Column spans taken on each physical line, after lines have been inserted.
        std::vector<std::vector<Taken>> taken; // per line
        std::map<int, int> grown; // row -> lines added under it
        auto physical = [&](int row) {
            int extra = 0;
            for (const auto &[r, n] : grown) {
                if (r >= row)
                    break;
                extra += n;
            }
            return row + extra;
        };
        // Spans [0,5) and [5,8) touch without overlapping. They conflict only when one of them is
        // wider than its box, which adds the one-column gap.
        auto free = [&](int line, const Placement &t) {
            if (line >= int(taken.size()))
                return true;
            const int from = t.start, to = t.start + int(t.text.size());
            for (const Taken &o : taken[std::size_t(line)]) {
                const int gap = t.wider || o.wider ? 1 : 0;
                if (from < o.to + gap && o.from < to + gap)
                    return false;
            }
            return true;
        };
        for (const Placement &t : texts) {
            const int base = physical(t.row);
            int line = base;
            const int added = grown.count(t.row) ? grown[t.row] : 0;
            // Tries the row's own line and then each line already added under it.
            while (line <= base + added && !free(line, t))
                ++line;
            // No line is free, so a new one goes just below the row's last added line, in both
            // `lines` and `taken`, and every later line moves down.
            if (line > base + added) {
                // Every line below moves one down.
                if (line < lines.size())
                    lines.insert(line, QString());
                if (line < int(taken.size()))
                    taken.insert(taken.begin() + line, std::vector<Taken>());
                ++grown[t.row];
            }
            if (int(taken.size()) <= line)
                taken.resize(std::size_t(line) + 1);
            taken[std::size_t(line)].push_back({ t.start, t.start + int(t.text.size()), t.wider });
            place(lineAt(line), t.start, t.text);
        }
        // Trailing blanks left by padding are trimmed, then trailing empty lines are dropped, so
        // an empty page becomes an empty list.
        for (QString &line : lines) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        }
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        pages.append(lines);
    }
    return pages;
}

QStringList textLines(const PreparedReport &report, const TextOptions &options)
{
    QStringList out;
    const QList<QStringList> pages = textPages(report, options);
    for (int i = 0; i < pages.size(); ++i) {
        QStringList lines = pages.at(i);
        // The form feed opens the first line of each later page; an empty page gets one empty line
        // to carry it.
        if (i > 0) {
            if (lines.isEmpty())
                lines.append(QString());
            lines[0].prepend(QLatin1Char('\f'));
        }
        out += lines;
    }
    return out;
}

void exportText(const PreparedReport &report, const QString &path, const TextOptions &options)
{
    QString text = textLines(report, options).join(QLatin1Char('\n'));
    // The file ends with a newline and is written as UTF-8.
    text += QLatin1Char('\n');
    writeAll(path, text.toUtf8());
}

QStringList exportImages(const PreparedReport &report, const QString &path,
    const QByteArray &format, double dpi, int quality)
{
    if (report.pages.empty())
        throw Error(Error::Export, QStringLiteral("Rapor boş: dışa aktarılacak sayfa yok"), path);
    QStringList written;
    const QFileInfo info(path);
    for (int i = 0; i < report.pageCount(); ++i) {
        QString file = path;
        // With several pages, "out/r.png" becomes "out/r_1.png", "out/r_2.png", and so on; with no
        // extension, "out/r_1". A single page keeps `path`.
        if (report.pageCount() > 1) {
            const QString suffix = info.suffix();
            const QString base
                = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
            file = base + QStringLiteral("_%1").arg(i + 1)
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        }
        const QImage image = report.pageImage(i, dpi);
        QSaveFile out(file);
        // Each page is committed on its own, so a failure on page 3 throws after pages 1 and 2 are
        // already written.
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, format.constData(), quality)
            || !out.commit())
            throw Error(Error::Export, QStringLiteral("Resim yazılamadı"), file);
        written.append(file);
    }
    return written;
}

} // namespace report
