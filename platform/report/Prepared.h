#pragma once
// A prepared report: its pages as lists of positioned primitives (text runs, lines, rectangles,
// shapes, pictures), in pixels at 96 dpi from the paper's top left. Fonts, pictures and formats
// are kept once and referred to by index, so memory follows the content and no page is held as
// an image.

#include "platform/report/Design.h"
#include "platform/report/Format.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <functional>
#include <vector>

class QPageLayout;
class QPainter;
class QPrinter;

namespace report {

struct Primitive
{
    enum Kind : quint8 { Text, Line, Rect, Shape, Picture };
    // Text flags.
    enum : quint8 {
        AlignRight = 1,
        AlignCenter = 2,
        AlignBlock = 3,
        HAlignMask = 3,
        VAlignBottom = 4,
        VAlignCenter = 8,
        VAlignMask = 12,
        WordWrap = 16,
        HasNumber = 32,
        // Text drawn with the styles of `image`, an index in richTexts.
        Html = 64
    };

    Kind kind = Text;
    // Text: the flags above; Shape: the form (Shape::Form); Line and Rect: the pen style.
    quint8 flags = 0;
    quint16 font = 0; // Text: index in fonts
    quint16 format = 0; // Text with a number: index in formats + 1
    quint32 band = 0; // index of the band record of the page
    QRgb color = 0; // text, line or frame colour (alpha 0: no frame)
    QRgb fill = 0; // alpha 0: no fill
    float x = 0, y = 0, w = 0, h = 0; // a line runs from (x, y) to (x + w, y + h)
    float penWidth = 0;
    float textWidth = -1; // one line's width as measured when prepared
    qint32 image = -1; // Picture: index in images; Text with Html: index in richTexts
    double number = 0; // Text with HasNumber: the value shown, for spreadsheets
    QString text;

    QRectF rect() const { return QRectF(x, y, w, h); }
};

// One printed band: where it stands on the page and which primitives it gave.
struct PreparedBand
{
    BandKind kind = BandKind::MasterData;
    float top = 0;
    float height = 0;
    quint32 first = 0;
    quint32 count = 0;
};

// Styled stretches of a text (from simple HTML tags): bold, italic, underline, a colour.
struct RichText
{
    struct Span
    {
        int start = 0;
        int length = 0;
        quint8 style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
        QRgb color = 0; // alpha 0: the text's own colour
    };
    std::vector<Span> spans;
};

// A text with the simple tags <b> <i> <u> <s> <font color=…> <br> (and &lt; &gt; &amp; &quot;
// &nbsp;): `plain` gets the text without tags, line breaks for <br>; other tags are dropped.
// No spans when the text has no styles.
RichText parseSimpleHtml(const QString &tagged, QString *plain);

struct PreparedPage
{
    double widthMm = 210;
    double heightMm = 297;
    bool landscape = false;
    bool dotMatrix = false;
    std::vector<Primitive> items;
    std::vector<PreparedBand> bands;

    double widthPx() const { return widthMm * 96.0 / 25.4; }
    double heightPx() const { return heightMm * 96.0 / 25.4; }
    // The page's paper for a printer or PDF writer, turned when it is wider than high.
    QPageLayout pageLayout() const;
};

class PreparedReport
{
public:
    std::vector<PreparedPage> pages;
    std::vector<Font> fonts;
    std::vector<QImage> images;
    std::vector<DisplayFormat> formats;
    std::vector<RichText> richTexts;
    // The preparation was stopped: the pages are those made until then.
    bool stopped = false;

    int pageCount() const { return int(pages.size()); }
    // Bytes held by the pages, their texts and pictures.
    std::size_t memoryBytes() const;

    // Paints page `index` into `target` (device coordinates of the painter): the page's 96-dpi
    // pixels scaled to the target's width.
    void paintPage(QPainter &painter, int index, const QRectF &target) const;
    // Every page (or the printer's page range) on the printer, each at its own paper size.
    // `progress` is told after each page; false stops the print (the job is aborted).
    void print(
        QPrinter &printer, const std::function<bool(int done, int total)> &progress = {}) const;
    // A page drawn at `dpi` on white.
    QImage pageImage(int index, double dpi) const;

    // Texts of a page in reading order (top to bottom, left to right).
    QStringList pageTexts(int index) const;
    // First page at or after `from` whose texts contain `text` (no case); -1 when none.
    int findText(const QString &text, int from = 0) const;
};

} // namespace report
