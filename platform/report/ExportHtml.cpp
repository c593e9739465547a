/*
 * Writes a prepared report as a single self-contained HTML document. It starts with a style sheet
 * that has one class per report font, then adds one absolutely positioned div per page. On each
 * page, lines, rectangles and shapes are gathered into one SVG that comes first, and pictures and
 * texts follow it as positioned elements so they paint above the drawing. Each picture is encoded
 * once per image index as a base64 PNG data URL and reused after that. The whole document is built
 * in memory and written through QSaveFile, so a failed write throws an Error instead of leaving a
 * half-written file at path.
 */
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

// Colours with zero alpha become "transparent". Any other colour goes through QColor::name(),
// which gives #rrggbb, so a partial alpha is dropped and the colour is drawn opaque.
QString css(QRgb color)
{
    if (qAlpha(color) == 0)
        return QStringLiteral("transparent");
    return QColor::fromRgba(color).name();
}

// Two decimals plus the unit, so 12.5 becomes "12.50px". It is used for CSS boxes, while the SVG
// attributes use number() without a unit.
QString px(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("px");
}

// For line items the flags hold a Qt pen style. Dash, dot and both dash-dot styles become a
// stroke-dasharray attribute with a trailing space, so it can sit before "/>". Any other style
// gives an empty string and a solid stroke.
QString penCss(const Primitive &item)
{
    switch (item.flags) {
    case Qt::DashLine:
        return QStringLiteral("stroke-dasharray=\"6,3\" ");
    case Qt::DotLine:
        return QStringLiteral("stroke-dasharray=\"1,2\" ");
    case Qt::DashDotLine:
    case Qt::DashDotDotLine:
        return QStringLiteral("stroke-dasharray=\"6,2,1,2\" ");
    default:
        return {};
    }
}

// The same two-decimal form without a unit, for SVG coordinates, which are in user units.
QString number(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// progress is called before each page except the first, with the page index and the page count. If
// it returns false, an Error is thrown and nothing is written, because the file is only opened
// after every page is built.
void exportHtml(const PreparedReport &report, const QString &path, const QString &title,
    const PageProgress &progress)
{
    QString out;
    // Reserves 64K characters up front so that the many small appends of a long report start from
    // a large buffer.
    out.reserve(1 << 16);
    // An empty title falls back to the file name without its last suffix, so "sales.2.html" gives
    // "sales.2".
    const QString heading = title.isEmpty() ? QFileInfo(path).completeBaseName() : title;
    out += QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n")
               .arg(heading.toHtmlEscaped());
    // .page is the positioning context for everything on a page. .t text boxes are flex
    // containers, so justify-content and align-items can place their single span. .w lets that
    // span wrap, and .g pins the SVG to the page's top-left corner.
    out += QStringLiteral(
        "<style>\nbody{background:#888;margin:0;padding:8px}\n"
        ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}\n"
        ".t{position:absolute;overflow:hidden;white-space:pre;display:flex;line-height:1.15}\n"
        ".w{white-space:pre-wrap}\n.g{position:absolute;left:0;top:0}\n");
    // The class name is the font's index, so font 3 becomes .f3, which text divs select through
    // item.font. Underline and strike-out combine into one declaration, "text-decoration:
    // underline line-through;".
    for (std::size_t i = 0; i < report.fonts.size(); ++i) {
        const Font &f = report.fonts[i];
        QString decoration;
        if (f.underline)
            decoration += QStringLiteral(" underline");
        if (f.strikeOut)
            decoration += QStringLiteral(" line-through");
        out += QStringLiteral(".f%1{font-family:'%2',sans-serif;font-size:%3pt;%4%5%6}\n")
                   .arg(i)
                   .arg(f.name.toHtmlEscaped())
                   .arg(f.size)
                   .arg(f.bold ? QStringLiteral("font-weight:bold;") : QString())
                   .arg(f.italic ? QStringLiteral("font-style:italic;") : QString())
                   .arg(decoration.isEmpty()
                           ? QString()
                           : QStringLiteral("text-decoration:") + decoration + QLatin1Char(';'));
    }
    out += QStringLiteral("</style></head><body>\n");
    // Data URLs indexed like report.images. An empty entry means that image has not been encoded
    // yet.
    std::vector<QString> images(report.images.size());
    for (int p = 0; p < report.pageCount(); ++p) {
        if (progress && p > 0 && !progress(p, report.pageCount()))
            throw Error(Error::Export, QStringLiteral("HTML dışa aktarma durduruldu"), path);
        const PreparedPage &page = report.page(p);
        // Page ids are one-based: the page at index 0 gets id "page1".
        out += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                   .arg(p + 1)
                   .arg(px(page.widthPx()), px(page.heightPx()));
        // Lines and shapes go into one drawing under the texts.
        QString svg;
        // First pass: only Line, Rect and Shape items produce SVG here. Pictures and texts are
        // handled in the second pass below.
        for (const Primitive &item : page.items) {
            switch (item.kind) {
            case Primitive::Line:
                // A line with a transparent colour or a non-positive pen width is left out. w and
                // h are offsets to the end point, so x=10, y=20, w=30, h=0 draws from (10,20) to
                // (40,20).
                if (qAlpha(item.color) && item.penWidth > 0)
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                                          "stroke=\"%5\" stroke-width=\"%6\" %7/>\n")
                               .arg(number(item.x), number(item.y), number(item.x + item.w),
                                   number(item.y + item.h), css(item.color), number(item.penWidth),
                                   penCss(item));
                break;
            case Primitive::Rect:
            case Primitive::Shape: {
                // The outline is drawn only when its colour is visible and its width is positive.
                // Otherwise stroke="none" keeps the SVG default black outline from appearing.
                const QString stroke = qAlpha(item.color) && item.penWidth > 0
                    ? QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"")
                          .arg(css(item.color), number(item.penWidth))
                    : QStringLiteral("stroke=\"none\"");
                const QString fill
                    = QStringLiteral("fill=\"%1\"")
                          .arg(qAlpha(item.fill) ? css(item.fill) : QStringLiteral("none"));
                // A Rect is always a plain rectangle. For a Shape, the flags carry the Shape::Form
                // value.
                const Shape::Form form = item.kind == Primitive::Rect ? Shape::Form::Rectangle
                                                                      : Shape::Form(item.flags);
                const double x = item.x, y = item.y, w = item.w, h = item.h;
                switch (form) {
                case Shape::Form::Ellipse:
                    svg += QStringLiteral(
                        "<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5 %6/>\n")
                               .arg(number(x + w / 2), number(y + h / 2), number(w / 2),
                                   number(h / 2), fill, stroke);
                    break;
                case Shape::Form::Triangle:
                    // The triangle points up, with its apex at the top middle and its base on the
                    // bottom edge. For x=0, y=0, w=40, h=20 the points are 20,0 40,20 0,20, with
                    // %4 used for both base corners.
                    svg += QStringLiteral("<polygon points=\"%1,%2 %3,%4 %5,%4\" %6 %7/>\n")
                               .arg(number(x + w / 2), number(y), number(x + w), number(y + h),
                                   number(x), fill, stroke);
                    break;
                case Shape::Form::Diamond:
                    // The diamond joins the midpoints of the top, right, bottom and left edges. %1
                    // (the centre x) and %4 (the centre y) are each used twice.
                    svg += QStringLiteral("<polygon points=\"%1,%2 %3,%4 %1,%5 %6,%4\" %7 %8/>\n")
                               .arg(number(x + w / 2), number(y), number(x + w), number(y + h / 2),
                                   number(y + h), number(x), fill, stroke);
                    break;
                case Shape::Form::Diagonal1:
                    // Diagonal1 runs from top-left to bottom-right, and Diagonal2 below runs from
                    // bottom-left to top-right. As lines, they take only the stroke and no fill.
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n")
                               .arg(number(x), number(y), number(x + w), number(y + h), stroke);
                    break;
                case Shape::Form::Diagonal2:
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n")
                               .arg(number(x), number(y + h), number(x + w), number(y), stroke);
                    break;
                default: {
                    // This branch covers Rectangle, RoundRectangle and any other form value. The
                    // corner radius is an eighth of the shorter side, so an 80×40 round rectangle
                    // gets rx=5, and every other form gets 0.
                    const double r = form == Shape::Form::RoundRectangle ? std::min(w, h) / 8 : 0;
                    svg += QStringLiteral(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6 %7/>\n")
                               .arg(number(x), number(y), number(w), number(h), number(r), fill,
                                   stroke);
                }
                }
                break;
            }
            default:
                break;
            }
        }
        // The SVG spans the whole page and is written only when some line or shape produced
        // markup. It comes before the picture and text elements so they are painted over it.
        if (!svg.isEmpty())
            out += QStringLiteral("<svg class=\"g\" width=\"%1\" height=\"%2\">\n%3</svg>\n")
                       .arg(number(page.widthPx()), number(page.heightPx()), svg);
        // Second pass, in item order. Later elements stack above earlier ones.
        for (const Primitive &item : page.items) {
            // A picture whose image index is out of range is not drawn. It then fails the text
            // check below too, so it produces no element at all.
            if (item.kind == Primitive::Picture && item.image >= 0
                && std::size_t(item.image) < report.images.size()) {
                QString &data = images[std::size_t(item.image)];
                // The image is encoded on first use. Every later picture with the same index
                // reuses the same data URL string.
                if (data.isEmpty()) {
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    report.images[std::size_t(item.image)].save(&buffer, "PNG");
                    data = QStringLiteral("data:image/png;base64,")
                        + QString::fromLatin1(bytes.toBase64());
                }
                out += QStringLiteral(
                    "<img style=\"position:absolute;left:%1;top:%2;width:%3;height:%4\" "
                    "src=\"%5\">\n")
                           .arg(px(item.x), px(item.y), px(item.w), px(item.h), data);
                continue;
            }
            if (item.kind != Primitive::Text || item.text.isEmpty())
                continue;
            // Horizontal alignment feeds both justify-content, which places the span in the box,
            // and text-align, which aligns lines inside wrapped text. Only text-align can express
            // block justification ("justify"). Vertical alignment goes to align-items.
            const int h = item.flags & Primitive::HAlignMask;
            const int v = item.flags & Primitive::VAlignMask;
            const QString justify = h == Primitive::AlignRight ? QStringLiteral("flex-end")
                : h == Primitive::AlignCenter                  ? QStringLiteral("center")
                                                               : QStringLiteral("flex-start");
            const QString align = v == Primitive::VAlignBottom ? QStringLiteral("flex-end")
                : v == Primitive::VAlignCenter                 ? QStringLiteral("center")
                                                               : QStringLiteral("flex-start");
            const QString textAlign = h == Primitive::AlignRight ? QStringLiteral("right")
                : h == Primitive::AlignCenter                    ? QStringLiteral("center")
                : h == Primitive::AlignBlock                     ? QStringLiteral("justify")
                                                                 : QStringLiteral("left");
            // The .w class is added only for word-wrapped items. Without it, .t keeps
            // white-space:pre, so the text stays on its own line breaks and overflow is clipped.
            out += QStringLiteral(
                "<div class=\"t f%1%2\" style=\"left:%3;top:%4;width:%5;height:%6;"
                "justify-content:%7;align-items:%8;text-align:%9;color:%10\">")
                       .arg(item.font)
                       .arg((item.flags & Primitive::WordWrap) ? QStringLiteral(" w") : QString())
                       .arg(px(item.x), px(item.y), px(item.w), px(item.h), justify, align,
                           textAlign)
                       .arg(css(item.color));
            // The text is HTML-escaped. The span is the flex item that the alignment properties
            // move.
            out += QStringLiteral("<span>") + item.text.toString().toHtmlEscaped()
                + QStringLiteral("</span></div>\n");
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    // UTF-8, matching the meta charset declared in the head.
    const QByteArray bytes = out.toUtf8();
    QSaveFile file(path);
    // Failing to open, a short write or a failed commit each throw with the file's error string.
    // QSaveFile discards its uncommitted temporary file, so an existing file at path is kept.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            Error::Export, QStringLiteral("Dosya yazılamadı: %1").arg(file.errorString()), path);
}

} // namespace report
