#include "platform/report/Export.h"

#include "platform/report/Error.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/Prepared.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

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
    if (line.size() < column + text.size())
        line.append(QString(column + text.size() - line.size(), QLatin1Char(' ')));
    for (int i = 0; i < text.size(); ++i)
        line[column + i] = text.at(i);
}

// The lines of a text `width` characters wide, broken at blanks where it is to wrap.
QStringList wrapText(const QString &text, int width, bool wrap)
{
    QStringList out;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.size() <= width) {
            out.append(paragraph);
            continue;
        }
        QString rest = paragraph;
        while (rest.size() > width) {
            int cut = rest.lastIndexOf(QLatin1Char(' '), width);
            if (cut <= 0)
                cut = width;
            out.append(rest.left(cut).trimmed());
            rest = rest.mid(cut).trimmed();
        }
        if (!rest.isEmpty())
            out.append(rest);
    }
    return out;
}

} // namespace

void exportPdf(const PreparedReport &report, const QString &path, const PdfOptions &options)
{
    if (report.pages.empty())
        throw Error(Error::Export, QStringLiteral("Rapor boş: dışa aktarılacak sayfa yok"), path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            Error::Export, QStringLiteral("Dosya açılamadı: %1").arg(file.errorString()), path);
    const QString title = options.title.isEmpty() ? QFileInfo(path).completeBaseName() : options.title;
    if (!options.ownWriter || !writeOwnPdf(report, file, options, title, path)) {
        QPdfWriter writer(&file);
        writer.setCreator(options.creator);
        writer.setTitle(title);
        writer.setResolution(600);
        writer.setPageLayout(report.pages.front().pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(Error::Export, QStringLiteral("PDF yazılamadı"), path);
        const double dpi = writer.resolution();
        PagePainter pagePainter(painter, report);
        for (int i = 0; i < report.pageCount(); ++i) {
            const PreparedPage &page = report.pages[std::size_t(i)];
            if (i > 0) {
                writer.setPageLayout(page.pageLayout());
                writer.newPage();
            }
            pagePainter.paint(
                i, QRectF(0, 0, page.widthMm / 25.4 * dpi, page.heightMm / 25.4 * dpi));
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
    const double cw = options.charWidth > 0 ? options.charWidth : 9.6;
    const double lh = options.lineHeight > 0 ? options.lineHeight : 16;
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage &page = report.page(p);
        QStringList lines;
        auto lineAt = [&](int row) -> QString & {
            while (lines.size() <= row)
                lines.append(QString());
            return lines[row];
        };
        for (const Primitive &item : page.items) {
            if (item.kind == Primitive::Line && options.drawLines) {
                if (item.h == 0 && item.w != 0) {
                    const int row = int(std::floor(item.y / lh));
                    const int from = int(std::lround(std::min(item.x, item.x + item.w) / cw));
                    const int count = std::max(1, int(std::lround(std::fabs(item.w) / cw)));
                    QString &line = lineAt(std::max(0, row));
                    for (int c = from; c < from + count; ++c)
                        if (c >= line.size() || line.at(c) == QLatin1Char(' '))
                            place(line, c, QStringLiteral("-"));
                } else if (item.w == 0 && item.h != 0) {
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
            const int width = std::max(1, int(std::lround(item.w / cw)));
            const int column = int(std::lround(item.x / cw));
            const QStringList parts = wrapText(item.text, width, item.flags & Primitive::WordWrap);
            const int capacity = std::max(1, int(std::lround(item.h / lh)));
            int row;
            if (parts.size() == 1)
                row = int(std::floor((item.y + item.h / 2) / lh));
            else
                row = int(std::floor(item.y / lh + 0.5));
            for (int k = 0; k < parts.size() && (k < capacity || parts.size() == 1); ++k) {
                QString text = parts.at(k).left(width);
                const int h = item.flags & Primitive::HAlignMask;
                int offset = 0;
                if (h == Primitive::AlignRight)
                    offset = width - text.size();
                else if (h == Primitive::AlignCenter)
                    offset = (width - text.size()) / 2;
                place(lineAt(std::max(0, row + k)), column + offset, text);
            }
        }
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
        if (report.pageCount() > 1) {
            const QString suffix = info.suffix();
            const QString base
                = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
            file = base + QStringLiteral("_%1").arg(i + 1)
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        }
        const QImage image = report.pageImage(i, dpi);
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, format.constData(), quality)
            || !out.commit())
            throw Error(Error::Export, QStringLiteral("Resim yazılamadı"), file);
        written.append(file);
    }
    return written;
}

} // namespace report
