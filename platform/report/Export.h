#pragma once
// Exports of a prepared report: PDF (text stays text), HTML, CSV and XLSX tables, plain text,
// PNG and JPEG pages, and the lines of text a dot-matrix printer is sent. Each throws
// report::Error (kind Export) naming the file when it cannot be written.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace report {

class PreparedReport;

// Told after each page an output writes (pages done, all pages); false stops the output, which
// then writes no file and throws report::Error "... durduruldu".
using PageProgress = std::function<bool(int done, int total)>;

struct PdfOptions
{
    QString title;
    QString creator = QStringLiteral("Vorlane");
    PageProgress progress;
    // Pages of texts on one line, lines and rectangles are written by the report's own writer
    // (faster, fonts cut to the glyphs used); false leaves every page to QPdfWriter.
    bool ownWriter = true;
};
void exportPdf(const PreparedReport &report, const QString &path, const PdfOptions &options = {});

void exportHtml(const PreparedReport &report, const QString &path, const QString &title = {},
    const PageProgress &progress = {});

struct TableOptions
{
    // Page headers and footers of every page, not only the first header and the last footer.
    bool repeatPageBands = false;
    QChar separator = QLatin1Char(';');
    bool byteOrderMark = true; // CSV: lets spreadsheets read the file as UTF-8
    QString sheetName = QStringLiteral("Rapor");
    // XLSX: told after each page written.
    PageProgress progress;
};
// One row per line of texts, one column per left edge the texts share; numbers stay numbers.
void exportCsv(const PreparedReport &report, const QString &path, const TableOptions &options = {});
void exportXlsx(
    const PreparedReport &report, const QString &path, const TableOptions &options = {});

struct TextOptions
{
    double charWidth = 9.6; // 10 characters an inch at 96 dpi
    double lineHeight = 16; // 6 lines an inch
    // Horizontal and vertical lines as '-' and '|'.
    bool drawLines = false;
};
// Each page as lines of text: every text at the column and line nearest its place.
QList<QStringList> textPages(const PreparedReport &report, const TextOptions &options = {});
// All pages' lines, a form feed opening each page after the first: what a raw printer is sent.
QStringList textLines(const PreparedReport &report, const TextOptions &options = {});
void exportText(const PreparedReport &report, const QString &path, const TextOptions &options = {});

// One file per page: `path` itself for a single page, otherwise its name with "_1", "_2", ...
// before the extension. Returns the files written.
QStringList exportImages(const PreparedReport &report, const QString &path,
    const QByteArray &format = "PNG", double dpi = 150, int quality = 90);

} // namespace report
