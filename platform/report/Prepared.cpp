/*
 * Draws prepared report pages onto a QPainter and keeps those pages either as live primitive lists
 * or as compressed byte blobs. Renderer turns each Primitive into painter calls in 96-dpi pixels
 * and resolves each report font once per renderer. PagePainter maps a page onto a target rectangle
 * and feeds its items to the Renderer. compact() packs every page and drops its items and its
 * texts; page() unpacks a packed page into a small least-recently-used cache whose entries each
 * own the TextStore their texts live in. Printing, page images, text listing and search all read
 * pages through page() and PagePainter, and parseSimpleHtml turns a small tag subset into plain
 * text plus style spans.
 */
#include "platform/report/Prepared.h"

#include "platform/report/Error.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace report {

// Draws primitives given in 96-dpi pixels on a painter whose transform already maps them.
class Renderer
{
public:
    // m_fonts gets one empty slot per report font; font() fills a slot the first time that index
    // is drawn.
    Renderer(QPainter &painter, const PreparedReport &report)
        : m_painter(painter)
        , m_report(report)
        , m_fonts(report.fonts.size())
    {
        // With no device, or a device reporting a non-positive dpi, 96 is used, so the size
        // conversion in font() never divides by zero or goes negative.
        m_dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
        if (m_dpi <= 0)
            m_dpi = 96;
    }

    // The painter's state was put back after the page before: its font is set again.
    void beginPage() { m_painterFont = -1; }

    void draw(const Primitive &item)
    {
        switch (item.kind) {
        case Primitive::Text:
            text(item);
            break;
        case Primitive::Line: {
            // A fully transparent or zero-width line draws nothing, and the painter's pen is left
            // as it was.
            if (qAlpha(item.color) == 0 || item.penWidth <= 0)
                break;
            m_painter.setPen(pen(item));
            m_painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y + item.h));
            break;
        }
        case Primitive::Rect:
            // Pen and brush are set on every rectangle because the painter keeps whatever the
            // previous item left.
            m_painter.setPen(qAlpha(item.color) && item.penWidth > 0 ? pen(item) : QPen(Qt::NoPen));
            m_painter.setBrush(
                qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            m_painter.drawRect(item.rect());
            break;
        case Primitive::Shape:
            shape(item);
            break;
        case Primitive::Picture:
            // The image field is an index into the report's images; an index out of range draws
            // nothing.
            if (item.image >= 0 && item.image < int(m_report.images.size()))
                m_painter.drawImage(item.rect(), m_report.images[item.image]);
            break;
        }
    }

private:
    // Ascent and descent are measured on the painter's device once, then reused for every baseline
    // placed with this font.
    struct FontEntry
    {
        QFont font;
        double ascent;
        double descent;
    };

    // For lines and rectangles the flags carry a Qt::PenStyle; only DashLine through
    // DashDotDotLine are taken, and anything else is drawn solid. The flat cap makes a line end
    // exactly at its end points instead of half a pen width beyond them.
    QPen pen(const Primitive &item) const
    {
        QPen p(QColor::fromRgba(item.color), item.penWidth);
        const bool styled = (item.kind == Primitive::Line || item.kind == Primitive::Rect)
            && item.flags > Qt::SolidLine && item.flags <= Qt::DashDotDotLine;
        p.setStyle(styled ? Qt::PenStyle(item.flags) : Qt::SolidLine);
        p.setCapStyle(Qt::FlatCap);
        return p;
    }

    // A font whose point size, on this device, gives its size in 96-dpi pixels: the painter's
    // transform then scales it with everything else.
    const FontEntry &font(int index)
    {
        // The index is not checked here; text() rejects out-of-range fonts first. For example,
        // size 10 on a 300-dpi device gives 3.2 pt, which is 13.33 device pixels, the same as 10
        // pt at 96 dpi. Sizes below 1 are raised to 1.
        std::optional<FontEntry> &slot = m_fonts[index];
        if (!slot) {
            const Font &spec = m_report.fonts[index];
            QFont f(spec.name);
            f.setPointSizeF(std::max(1.0, spec.size) * 96.0 / m_dpi);
            f.setBold(spec.bold);
            f.setItalic(spec.italic);
            f.setUnderline(spec.underline);
            f.setStrikeOut(spec.strikeOut);
            QFontMetricsF fm(f, m_painter.device());
            slot = FontEntry { f, fm.ascent(), fm.descent() };
        }
        return *slot;
    }

    void text(const Primitive &item)
    {
        // Empty texts and texts whose font index lies past the report's fonts are skipped.
        if (item.text.isEmpty() || item.font >= m_fonts.size())
            return;
        const FontEntry &f = font(item.font);
        // Texts in a row mostly share a font: QPainter resolves a font anew at every setFont.
        if (m_painterFont != item.font) {
            m_painter.setFont(f.font);
            m_painterFont = item.font;
        }
        m_painter.setPen(QColor::fromRgba(item.color));
        // The flags pack the horizontal and vertical alignment, word wrap and the Html marker
        // together.
        const int h = item.flags & Primitive::HAlignMask;
        const int v = item.flags & Primitive::VAlignMask;
        const bool wrap = item.flags & Primitive::WordWrap;
        if (!wrap && !item.text.contains(QLatin1Char('\n')) && !(item.flags & Primitive::Html)) {
            // One line: placed by hand, so the common case needs no layout and no clip.
            double width = item.textWidth;
            // A negative textWidth means the width was not measured beforehand, so it is measured
            // now on the device.
            if (width < 0)
                width = QFontMetricsF(f.font, m_painter.device()).horizontalAdvance(item.text.raw());
            double x = item.x;
            // With x 10, w 100 and a text 40 wide, right alignment gives x 70 and centring gives x
            // 40.
            if (h == Primitive::AlignRight)
                x = item.x + item.w - width;
            else if (h == Primitive::AlignCenter)
                x = item.x + (item.w - width) / 2;
            // Top alignment puts the baseline one ascent below the top. For centring with h 20,
            // ascent 12 and descent 4, the baseline lands at y + (20 - 16) / 2 + 12 = y + 14.
            double baseline = item.y + f.ascent;
            if (v == Primitive::VAlignBottom)
                baseline = item.y + item.h - f.descent;
            else if (v == Primitive::VAlignCenter)
                baseline = item.y + (item.h - f.ascent - f.descent) / 2 + f.ascent;
            // The clip, with its save and restore, is paid only when the text overflows. The
            // half-pixel and 1.5-pixel tolerances keep measuring round-off from forcing it.
            const bool clip = width > item.w + 0.5 || f.ascent + f.descent > item.h + 1.5;
            if (clip) {
                m_painter.save();
                m_painter.setClipRect(item.rect(), Qt::IntersectClip);
            }
            m_painter.drawText(QPointF(x, baseline), item.text.raw());
            if (clip)
                m_painter.restore();
            return;
        }
        // Wrapped, multi-line or Html texts go through Qt's own alignment flags, and the block
        // alignment becomes justification.
        int flags = 0;
        switch (h) {
        case Primitive::AlignRight:
            flags |= Qt::AlignRight;
            break;
        case Primitive::AlignCenter:
            flags |= Qt::AlignHCenter;
            break;
        case Primitive::AlignBlock:
            flags |= Qt::AlignJustify;
            break;
        default:
            flags |= Qt::AlignLeft;
        }
        flags |= v == Primitive::VAlignBottom ? Qt::AlignBottom
            : v == Primitive::VAlignCenter    ? Qt::AlignVCenter
                                              : Qt::AlignTop;
        if (wrap)
            flags |= Qt::TextWordWrap;
        // A text taller than its memo stops at the memo's edge, not over its neighbours.
        m_painter.save();
        // The clip is one pixel larger than the memo on every side.
        m_painter.setClipRect(item.rect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        // For Html texts the image field indexes the report's richTexts. Without a valid index,
        // the raw text is drawn plainly.
        if (item.flags & Primitive::Html && item.image >= 0
            && item.image < int(m_report.richTexts.size()))
            rich(item, f.font, flags);
        else
            m_painter.drawText(item.rect(), flags, item.text.raw());
        m_painter.restore();
    }

    // Styled stretches laid out line by line within the memo's width.
    void rich(const Primitive &item, const QFont &font, int flags)
    {
        // Span style bits are 1 bold, 2 italic, 4 underline and 8 strike-out, the same bits
        // parseSimpleHtml produces. They only add to the memo font's own style and never take it
        // away.
        const RichText &r = m_report.richTexts[std::size_t(item.image)];
        QList<QTextLayout::FormatRange> ranges;
        for (const RichText::Span &span : r.spans) {
            QTextLayout::FormatRange range;
            range.start = span.start;
            range.length = span.length;
            QFont styled = font;
            styled.setBold(font.bold() || (span.style & 1));
            styled.setItalic(font.italic() || (span.style & 2));
            styled.setUnderline(font.underline() || (span.style & 4));
            styled.setStrikeOut(font.strikeOut() || (span.style & 8));
            range.format.setFont(styled);
            if (qAlpha(span.color))
                range.format.setForeground(QColor::fromRgba(span.color));
            ranges.append(range);
        }
        QString text = item.text.toString();
        // A newline is swapped for a line separator character for character, so QTextLayout breaks
        // there and the span offsets still match the text.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font, m_painter.device());
        QTextOption option;
        option.setWrapMode(
            (flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::ManualWrap);
        option.setAlignment(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
        layout.setTextOption(option);
        layout.setFormats(ranges);
        layout.beginLayout();
        double height = 0;
        // Laying out stops once the text runs past the memo's height by more than four lines, so a
        // very long text costs little. The clip hides what overflows.
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(item.w);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (height > item.h + 4 * line.height())
                break;
        }
        layout.endLayout();
        // Vertical alignment uses the laid-out height: with h 50 and height 30, centring starts
        // the first line at y + 10.
        double top = item.y;
        if (flags & Qt::AlignBottom)
            top = item.y + item.h - height;
        else if (flags & Qt::AlignVCenter)
            top = item.y + (item.h - height) / 2;
        layout.draw(&m_painter, QPointF(item.x, top));
    }

    // Pen and brush follow the same transparency rules as a plain rectangle, and the flags hold
    // the Shape::Form.
    void shape(const Primitive &item)
    {
        m_painter.setPen(qAlpha(item.color) && item.penWidth > 0 ? pen(item) : QPen(Qt::NoPen));
        m_painter.setBrush(
            qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
        const QRectF r = item.rect();
        switch (Shape::Form(item.flags)) {
        case Shape::Form::Rectangle:
            m_painter.drawRect(r);
            break;
        case Shape::Form::RoundRectangle: {
            // The corner radius is an eighth of the shorter side, so an 80 by 40 shape gets 5.
            const double radius = std::min(r.width(), r.height()) / 8;
            m_painter.drawRoundedRect(r, radius, radius);
            break;
        }
        case Shape::Form::Ellipse:
            m_painter.drawEllipse(r);
            break;
        case Shape::Form::Triangle: {
            const QPointF points[]
                = { { r.center().x(), r.top() }, r.bottomRight(), r.bottomLeft() };
            m_painter.drawPolygon(points, 3);
            break;
        }
        case Shape::Form::Diamond: {
            const QPointF points[] = { { r.center().x(), r.top() }, { r.right(), r.center().y() },
                { r.center().x(), r.bottom() }, { r.left(), r.center().y() } };
            m_painter.drawPolygon(points, 4);
            break;
        }
        case Shape::Form::Diagonal1:
            m_painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Shape::Form::Diagonal2:
            m_painter.drawLine(r.bottomLeft(), r.topRight());
            break;
        }
    }

    QPainter &m_painter;
    const PreparedReport &m_report;
    std::vector<std::optional<FontEntry>> m_fonts;
    int m_painterFont = -1; // the font last set on the painter, an index in fonts
    int m_dpi = 96;
};

namespace {

// Only a value that starts with a quote loses its first and last characters. An unknown colour
// gives 0, which is fully transparent, so no foreground is applied to that span.
QRgb htmlColor(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2
        && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
        value = value.mid(1, value.size() - 2);
    // Names and #RRGGBB as browsers know them; nothing is loaded.
    const QColor c = QColor::fromString(value);
    return c.isValid() ? c.rgba() : 0;
}

} // namespace

// Walks the tagged text once, building the plain text and emitting a span whenever the style or
// colour changes. For example, "a<b>bc</b>d" gives the text "abcd" and one span starting at 1, 2
// long, with style 1 and no colour.
RichText parseSimpleHtml(const QString &tagged, QString *plain)
{
    RichText out;
    QString text;
    text.reserve(tagged.size());
    // Counters rather than flags keep nesting right: in <b><b>x</b>y</b> the y stays bold. The max
    // with 0 makes a stray closing tag a no-op.
    int bold = 0, italic = 0, underline = 0, strike = 0;
    // Stack of colours for nested font tags. A font tag without a colour pushes the enclosing
    // colour, so its closing tag pops evenly.
    std::vector<QRgb> colors;
    int spanStart = 0;
    quint8 spanStyle = 0;
    QRgb spanColor = 0;
    auto style = [&] {
        return quint8((bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0) | (underline > 0 ? 4 : 0)
            | (strike > 0 ? 8 : 0));
    };
    // Emits the stretch since the last change only if it has text and is styled or coloured, then
    // starts a new stretch with the current state. Unstyled text gets no span.
    auto close = [&] {
        if (text.size() > spanStart && (spanStyle || spanColor))
            out.spans.push_back({ spanStart, int(text.size()) - spanStart, spanStyle, spanColor });
        spanStart = int(text.size());
        spanStyle = style();
        spanColor = colors.empty() ? 0 : colors.back();
    };
    // Entities are matched case-insensitively, and &nbsp; becomes an ordinary space. An ampersand
    // that starts none of them stays as text.
    static const std::pair<const char *, char16_t> entities[]
        = { { "&lt;", u'<' }, { "&gt;", u'>' }, { "&amp;", u'&' }, { "&quot;", u'"' },
              { "&nbsp;", u' ' }, { "&apos;", u'\'' } };
    const int n = int(tagged.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = tagged.at(i);
        if (c == QLatin1Char('&')) {
            bool matched = false;
            for (const auto &[entity, character] : entities) {
                const int length = int(qstrlen(entity));
                if (QStringView(tagged).mid(i, length).compare(
                        QLatin1String(entity), Qt::CaseInsensitive)
                    == 0) {
                    text.append(QChar(character));
                    // One less than the entity's length, because the loop's own increment steps
                    // past the last character.
                    i += length - 1;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                text.append(c);
            continue;
        }
        // A '<' with no '>' after it is kept as text.
        const int end = c == QLatin1Char('<') ? int(tagged.indexOf(QLatin1Char('>'), i)) : -1;
        if (end < 0) {
            text.append(c);
            continue;
        }
        const QString tag = tagged.mid(i + 1, end - i - 1).trimmed();
        i = end;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        const QString body = (closing ? tag.mid(1) : tag).trimmed();
        // The first word with slashes removed, so "<br/>" and "<br />" both give "br".
        const QString name
            = body.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('/')).toLower();
        const int delta = closing ? -1 : 1;
        // Any br tag, opening or closing, is a line break. The style does not change, so no
        // stretch is closed.
        if (name == QLatin1String("br")) {
            text.append(QLatin1Char('\n'));
            continue;
        }
        if (name == QLatin1String("b") || name == QLatin1String("strong"))
            bold = std::max(0, bold + delta);
        else if (name == QLatin1String("i") || name == QLatin1String("em"))
            italic = std::max(0, italic + delta);
        else if (name == QLatin1String("u"))
            underline = std::max(0, underline + delta);
        else if (name == QLatin1String("s") || name == QLatin1String("strike"))
            strike = std::max(0, strike + delta);
        else if (name == QLatin1String("font")) {
            if (closing) {
                if (!colors.empty())
                    colors.pop_back();
            } else {
                static const QRegularExpression colorAttr(
                    QStringLiteral("color\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = colorAttr.match(body);
                colors.push_back(
                    m.hasMatch() ? htmlColor(m.captured(1)) : (colors.empty() ? 0 : colors.back()));
            }
        } else {
            // Unknown tags vanish, but the text between them is kept.
            continue; // other tags are dropped
        }
        close();
    }
    // Flushes the stretch still open at the end of the text.
    close();
    if (plain)
        *plain = text;
    return out;
}

// The size is always given upright, and the orientation carries the turn: a 297 by 210 page
// becomes 210 by 297, landscape. FuzzyMatch lets a size close to a standard one take its name, and
// margins are zero.
QPageLayout PreparedPage::pageLayout() const
{
    const bool turned = widthMm > heightMm;
    const QSizeF portrait = turned ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// In the block, an optional double comes first, then the length as two 16-bit halves, then the
// characters. The ref points at the characters, so the length and the number sit just before them.
// An empty text stores nothing and keeps no number.
TextRef TextStore::add(QStringView text, const double *number)
{
    if (text.isEmpty())
        return {};
    // A double takes four char16_t units.
    const std::size_t before = number ? sizeof(double) / sizeof(char16_t) : 0;
    const std::size_t need = before + 2 + std::size_t(text.size());
    if (need > m_left) {
        // Blocks grow with the report, so a short one takes little and a long one few blocks.
        const std::size_t units = std::max(need, m_next);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        m_free = m_blocks.back().get();
        m_left = units;
        m_bytes += units * sizeof(char16_t);
        m_next = std::min<std::size_t>(m_next * 2, 1 << 20);
    }
    // memcpy is used because m_free is only char16_t-aligned, which is not enough for a double.
    if (number)
        std::memcpy(m_free, number, sizeof(double));
    char16_t *at = m_free + before;
    const auto length = quint32(text.size());
    at[0] = char16_t(length & 0xffff);
    at[1] = char16_t(length >> 16);
    std::copy(text.utf16(), text.utf16() + text.size(), at + 2);
    TextRef ref;
    ref.m_data = at + 2;
    m_free += need;
    m_left -= need;
    return ref;
}

// ---- packed pages

namespace {

// Packing and unpacking copy Primitive and PreparedBand as raw bytes, which these asserts allow.
static_assert(std::is_trivially_copyable_v<Primitive> && std::is_trivially_copyable_v<PreparedBand>,
    "pages are packed byte for byte");

// A primitive's fields before its text, as they are in memory; then the text's length, the
// number kept with it and its characters. Whatever a kind keeps in those fields comes back.
constexpr std::size_t FieldBytes = offsetof(Primitive, text);

// Writes the value's bytes in the machine's own order; take() reads them back the same way.
template <class T> void put(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Throws when fewer bytes remain than the value needs, so a truncated page never reads past its
// end.
template <class T> T take(const char *&at, const char *end)
{
    T value {};
    if (std::size_t(end - at) < sizeof value)
        throw Error(Error::Export, QStringLiteral("Rapor sayfası bozuk"));
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Only text items flagged HasNumber carry the double in front of their characters.
bool keepsNumber(const Primitive &item)
{
    return item.kind == Primitive::Text && (item.flags & Primitive::HasNumber);
}

// The layout is the band count, the item count, the raw bands, then for each item its leading
// fields, a 32-bit text length, the double if it has one, and its UTF-16 characters. The 12 in the
// reservation covers the length and the double.
QByteArray packPage(const PreparedPage &page)
{
    QByteArray out;
    std::size_t chars = 0;
    for (const Primitive &item : page.items)
        chars += std::size_t(item.text.size());
    out.reserve(qsizetype(16 + page.bands.size() * sizeof(PreparedBand)
        + page.items.size() * (FieldBytes + 12) + chars * 2));
    put(out, quint32(page.bands.size()));
    put(out, quint32(page.items.size()));
    out.append(reinterpret_cast<const char *>(page.bands.data()),
        qsizetype(page.bands.size() * sizeof(PreparedBand)));
    for (const Primitive &item : page.items) {
        out.append(reinterpret_cast<const char *>(&item), qsizetype(FieldBytes));
        // The length is written even when it is zero, so unpacking knows there is nothing after
        // it.
        put(out, quint32(item.text.size()));
        if (item.text.isEmpty())
            continue;
        if (keepsNumber(item))
            put(out, item.text.numberBefore());
        out.append(reinterpret_cast<const char *>(item.text.constData()),
            item.text.size() * qsizetype(sizeof(QChar)));
    }
    // The fastest level: a page is unpacked whenever it is shown. The compressor's buffer is
    // sized for the worst case: the page keeps only what it holds.
    QByteArray packed = qCompress(out, 1);
    packed.squeeze();
    return packed;
}

void unpackPage(const PreparedPage &from, PreparedPage &to, TextStore &texts)
{
    // Corrupt data uncompresses to an empty array, and the first take then throws.
    const QByteArray data = qUncompress(from.packed);
    const char *at = data.constData(), *end = at + data.size();
    const auto bands = take<quint32>(at, end);
    const auto items = take<quint32>(at, end);
    // The band bytes are checked before they are copied.
    if (std::size_t(end - at) < bands * sizeof(PreparedBand))
        throw Error(Error::Export, QStringLiteral("Rapor sayfası bozuk"));
    // Each text is copied into the TextStore passed in, so the page's refs stay valid only while
    // that store lives.
    to.bands.resize(bands);
    std::memcpy(static_cast<void *>(to.bands.data()), at, bands * sizeof(PreparedBand));
    at += bands * sizeof(PreparedBand);
    to.items.clear();
    to.items.reserve(items);
    for (quint32 i = 0; i < items; ++i) {
        // Only the leading fields are copied; the text field stays empty until it is filled from
        // the store.
        Primitive item;
        if (std::size_t(end - at) < FieldBytes)
            throw Error(Error::Export, QStringLiteral("Rapor sayfası bozuk"));
        std::memcpy(static_cast<void *>(&item), at, FieldBytes);
        at += FieldBytes;
        const auto length = take<quint32>(at, end);
        if (length > 0) {
            double number = 0;
            const bool withNumber = keepsNumber(item);
            if (withNumber)
                number = take<double>(at, end);
            if (std::size_t(end - at) < length * sizeof(QChar))
                throw Error(Error::Export, QStringLiteral("Rapor sayfası bozuk"));
            // The characters may stand at any byte: copied out before they are read as QChars.
            QString text(qsizetype(length), Qt::Uninitialized);
            std::memcpy(text.data(), at, length * sizeof(QChar));
            at += length * sizeof(QChar);
            item.text = texts.add(text, withNumber ? &number : nullptr);
        }
        to.items.push_back(item);
    }
}

} // namespace

// Unpacked pages are returned as stored. Packed pages go through a cache of PageCache::Size
// entries, stamped with a rising clock. When the cache is full, the least recently used entry is
// reused, so a reference returned earlier may then show a different page.
const PreparedPage &PreparedReport::page(int index) const
{
    const PreparedPage &stored = pages.at(std::size_t(index));
    if (!stored.isPacked())
        return stored;
    PageCache &cache = m_cache;
    ++cache.clock;
    for (const auto &entry : cache.entries)
        if (entry->index == index) {
            entry->used = cache.clock;
            return entry->page;
        }
    PageCache::Entry *slot = nullptr;
    if (cache.entries.size() < PageCache::Size) {
        cache.entries.push_back(std::make_unique<PageCache::Entry>());
        slot = cache.entries.back().get();
    } else {
        const auto older = [](const auto &a, const auto &b) { return a->used < b->used; };
        slot = std::min_element(cache.entries.begin(), cache.entries.end(), older)->get();
    }
    // The index is cleared before unpacking, so if unpackPage throws, the slot matches no page.
    // The new TextStore frees the texts of the page that was evicted.
    slot->index = -1;
    slot->texts = std::make_unique<TextStore>();
    slot->page.widthMm = stored.widthMm;
    slot->page.heightMm = stored.heightMm;
    slot->page.landscape = stored.landscape;
    slot->page.dotMatrix = stored.dotMatrix;
    unpackPage(stored, slot->page, *slot->texts);
    slot->index = index;
    slot->used = cache.clock;
    return slot->page;
}

// Swapping with empty vectors releases their capacity, which clear() would keep.
void PreparedReport::compact()
{
    bool any = false;
    for (PreparedPage &pg : pages) {
        if (pg.isPacked())
            continue;
        pg.packed = packPage(pg);
        std::vector<Primitive>().swap(pg.items);
        std::vector<PreparedBand>().swap(pg.bands);
        any = true;
    }
    // Every text now lives in its packed page.
    if (any)
        texts = std::make_shared<TextStore>();
}

// Builds a copy in which every page is unpacked and every text is copied into the copy's own
// store, so the copy does not depend on this report's cache. Each page is copied before the next
// page() call can evict it.
PreparedReport PreparedReport::unpacked() const
{
    PreparedReport copy;
    copy.fonts = fonts;
    copy.images = images;
    copy.formats = formats;
    copy.richTexts = richTexts;
    copy.stopped = stopped;
    copy.pages.reserve(pages.size());
    for (int i = 0; i < pageCount(); ++i) {
        const PreparedPage &from = page(i);
        PreparedPage &to = copy.pages.emplace_back();
        to.widthMm = from.widthMm;
        to.heightMm = from.heightMm;
        to.landscape = from.landscape;
        to.dotMatrix = from.dotMatrix;
        to.bands = from.bands;
        to.items = from.items;
        for (Primitive &item : to.items) {
            if (item.text.isEmpty())
                continue;
            // The number is read for every text, but it is stored only for texts that keep one.
            const double number = item.text.numberBefore();
            item.text = copy.texts->add(item.text.view(), keepsNumber(item) ? &number : nullptr);
        }
    }
    return copy;
}

// Adds vector capacities, packed buffers, cached pages with their text stores and image bytes.
std::size_t PreparedReport::memoryBytes() const
{
    std::size_t bytes = sizeof(*this) + pages.capacity() * sizeof(PreparedPage)
        + fonts.capacity() * sizeof(Font) + formats.capacity() * sizeof(DisplayFormat)
        + (texts ? texts->bytes() : 0);
    for (const PreparedPage &page : pages)
        bytes += page.items.capacity() * sizeof(Primitive)
            + page.bands.capacity() * sizeof(PreparedBand) + std::size_t(page.packed.capacity());
    for (const auto &entry : m_cache.entries)
        bytes += entry->page.items.capacity() * sizeof(Primitive)
            + entry->page.bands.capacity() * sizeof(PreparedBand) + entry->texts->bytes();
    for (const QImage &image : images)
        bytes += std::size_t(image.sizeInBytes());
    return bytes;
}

// The Renderer lives as long as the PagePainter, so resolved fonts carry over between pages
// painted by it.
PagePainter::PagePainter(QPainter &painter, const PreparedReport &report)
    : m_painter(painter)
    , m_report(report)
    , m_renderer(std::make_unique<Renderer>(painter, report))
{
}

PagePainter::~PagePainter() = default;

// Out-of-range indexes draw nothing. One scale factor, taken from the width, serves both axes: a
// page 793.7 px wide (210 mm) drawn 2480 wide gives about 3.12.
void PagePainter::paint(int index, const QRectF &target)
{
    if (index < 0 || index >= m_report.pageCount())
        return;
    const PreparedPage &page = m_report.page(index);
    // save() and restore() keep the transform to this page. beginPage() is needed because
    // restore() also brings back the painter's earlier font.
    m_painter.save();
    m_painter.translate(target.topLeft());
    const double scale = target.width() / page.widthPx();
    m_painter.scale(scale, scale);
    m_renderer->beginPage();
    for (const Primitive &item : page.items)
        m_renderer->draw(item);
    m_painter.restore();
}

// A new PagePainter each call, so fonts are resolved again for every page painted this way.
void PreparedReport::paintPage(QPainter &painter, int index, const QRectF &target) const
{
    PagePainter(painter, *this).paint(index, target);
}

// The printer's page range is one-based, and zero or out-of-range ends mean the whole report. Each
// page's layout is set before begin() or newPage(), so every sheet takes that page's size.
void PreparedReport::print(
    QPrinter &printer, const std::function<bool(int done, int total)> &progress) const
{
    if (pages.empty())
        throw Error(Error::Export, QStringLiteral("Yazdırılacak sayfa yok"));
    int from = printer.fromPage(), to = printer.toPage();
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > pageCount())
        to = pageCount();
    printer.setFullPage(true);
    QPainter painter;
    std::unique_ptr<PagePainter> pagePainter;
    for (int i = from - 1; i < to; ++i) {
        printer.setPageLayout(pages[i].pageLayout());
        if (i == from - 1) {
            if (!painter.begin(&printer))
                throw Error(
                    Error::Export, QStringLiteral("Yazıcı açılamadı"), printer.printerName());
        } else if (!printer.newPage()) {
            throw Error(
                Error::Export, QStringLiteral("Yeni sayfa açılamadı"), printer.printerName());
        }
        const double dpi = printer.resolution();
        // The target is in device pixels: 210 mm at 600 dpi is 4960.6.
        const QRectF target(0, 0, pages[i].widthMm / 25.4 * dpi, pages[i].heightMm / 25.4 * dpi);
        // Created only after begin(), because the Renderer reads the device's dpi when it is
        // built, and before begin() there is no device.
        if (!pagePainter)
            pagePainter = std::make_unique<PagePainter>(painter, *this);
        pagePainter->paint(i, target);
        // The first progress call reports 1 page done out of the range's total. A false answer
        // aborts the job and throws.
        if (progress && !progress(i - from + 2, to - from + 1)) {
            printer.abort();
            painter.end();
            throw Error(
                Error::Export, QStringLiteral("Yazdırma durduruldu"), printer.printerName());
        }
    }
    painter.end();
}

// Pixel size is the 96-dpi page size scaled to the requested dpi, so 794 px at 150 dpi gives 1241.
// The white fill gives the uninitialised image a paper background.
QImage PreparedReport::pageImage(int index, double dpi) const
{
    if (index < 0 || index >= pageCount())
        return {};
    // The stored entry is enough for the size, since packed pages keep their dimensions.
    const PreparedPage &page = pages[std::size_t(index)];
    const QSize size(qRound(page.widthPx() * dpi / 96.0), qRound(page.heightPx() * dpi / 96.0));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(painter, index, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// Texts come out in reading order: by rounded y, then by x, with the stable sort keeping the
// page's order for ties.
QStringList PreparedReport::pageTexts(int index) const
{
    QStringList out;
    if (index < 0 || index >= pageCount())
        return out;
    std::vector<const Primitive *> texts;
    for (const Primitive &item : page(index).items)
        if (item.kind == Primitive::Text && !item.text.isEmpty())
            texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const Primitive *a, const Primitive *b) {
        const int ay = qRound(a->y), by = qRound(b->y);
        return ay != by ? ay < by : a->x < b->x;
    });
    for (const Primitive *t : texts)
        out.append(t->text.toString());
    return out;
}

// Returns the first page at or after from whose text contains the query, ignoring case, or -1 when
// there is none or the query is empty. Each packed page visited goes through the cache.
int PreparedReport::findText(const QString &text, int from) const
{
    if (text.isEmpty())
        return -1;
    for (int i = std::max(0, from); i < pageCount(); ++i)
        for (const Primitive &item : page(i).items)
            if (item.kind == Primitive::Text && item.text.contains(text, Qt::CaseInsensitive))
                return i;
    return -1;
}

} // namespace report
