/*
 * Writes a prepared report as a PDF by hand, embedding subsets of the TrueType faces its text
 * uses, or declines when some primitive cannot be drawn as QPdfWriter would draw it. writeOwnPdf
 * first has Writer::draws test every primitive through drawsItem. Only then does write emit each
 * page's deflated content stream and page object, followed by one Type0 font per face a page used,
 * the shared resources, page tree, catalog, info, cross-reference table and trailer. Objects 1 to
 * 4 are fixed, and reserve numbers the rest in order of need. Face records which glyphs the pages
 * used, which embed and subsetTrueType read afterwards.
 */
#include "platform/report/PdfWriter.h"

#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"

#include <QFont>
#include <QIODevice>
#include <QRawFont>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace report {

namespace {

// Reads a big-endian 16-bit value, the way TrueType stores them. A read past either end gives 0,
// so a short or empty table yields zeros instead of reaching outside its bytes.
quint16 be16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

qint16 be16s(const QByteArray &b, qsizetype at)
{
    return qint16(be16(b, at));
}

// Built from two 16-bit reads, so any byte out of range counts as zero.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(be16(b, at)) << 16 | be16(b, at + 2);
}

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}

// Overwrites four bytes in place. Unlike the readers it does no bounds check, so callers must pass
// offsets that already exist.
void set32(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// The TrueType table checksum: the sum, modulo 2^32, of the data read as big-endian 32-bit words,
// with the last word padded with zero bytes.
quint32 tableSum(const QByteArray &b)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < b.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < b.size() ? quint8(b[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Where glyph `g` starts and ends in glyf, from loca in either form.
std::pair<quint32, quint32> glyphSpan(const FontTables &t, quint32 g)
{
    // Offset 50 of head is indexToLocFormat. A value of 1 means loca holds 32-bit offsets;
    // anything else means 16-bit offsets stored halved, hence the doubling.
    const bool longForm = be16(t.head, 50) == 1;
    if (longForm)
        return { be32(t.loca, g * 4), be32(t.loca, (g + 1) * 4) };
    return { quint32(be16(t.loca, g * 2)) * 2, quint32(be16(t.loca, (g + 1) * 2)) * 2 };
}

// A number as PDF writes it, with at most two decimals.
void number(std::string &out, double v)
{
    // Rounds to hundredths first. So 12.345 becomes 1235 and prints "12.35", 3.1 prints "3.1" with
    // no trailing zero, and -0.004 rounds to 0 and prints "0" with no sign.
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr;
    out.append(digits, end);
    const int rest = int(hundredths % 100);
    if (rest) {
        out += '.';
        out += char('0' + rest / 10);
        if (rest % 10)
            out += char('0' + rest % 10);
    }
}

void integer(std::string &out, long long v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

void hex4(std::string &out, quint32 v)
{
    // Always writes four uppercase digits of the low 16 bits, the width of one glyph id or one
    // UTF-16 unit.
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(v >> 12) & 15];
    out += hex[(v >> 8) & 15];
    out += hex[(v >> 4) & 15];
    out += hex[v & 15];
}

// Each channel becomes 0 to 1 at two decimals: 128 gives 0.5, and 255 gives 1.
void color(std::string &out, QRgb c, const char *op)
{
    number(out, qRed(c) / 255.0);
    out += ' ';
    number(out, qGreen(c) / 255.0);
    out += ' ';
    number(out, qBlue(c) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// Accepts only fully clear or fully solid colours, because this writer never sets transparency.
bool opaqueOrNone(QRgb c)
{
    return qAlpha(c) == 0 || qAlpha(c) == 255;
}

// One face (family, bold, italic) as embedded: its tables, the glyphs its texts use and the
// letters they stand for.
struct Face
{
    QRawFont raw;
    bool usable = false;
    FontTables tables;
    int unitsPerEm = 1000;
    int glyphCount = 0;
    int metricsCount = 0;
    double ascent = 0.9; // per pixel of size
    double descent = 0.2;
    QByteArray name;
    std::vector<quint16> glyphOf = std::vector<quint16>(65536, 0xffff); // 0xffff: not looked up
    std::vector<char32_t> letterOf; // by glyph; 0: unused
    int object = 0; // the Type0 font's object, once a page uses it

    // Caches the lookup per UTF-16 unit. A failed lookup, or an index at or beyond glyphCount,
    // stores 0 (the .notdef glyph), which drawsText treats as a letter the font lacks. Because
    // glyphCount is read as 16 bits, no real glyph index can reach the 0xffff marker.
    quint16 glyph(char16_t c)
    {
        quint16 &g = glyphOf[c];
        if (g == 0xffff) {
            const QChar ch(c);
            quint32 index = 0;
            int count = 1;
            g = raw.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1
                    && index < quint32(glyphCount)
                ? quint16(index)
                : 0;
        }
        return g;
    }

    // hmtx holds four-byte entries, advance then side bearing, for the first metricsCount glyphs.
    // Glyphs after those reuse the last entry's advance as TrueType defines, hence the clamp. The
    // result is in font units.
    double advance(quint16 g) const
    {
        const int at = std::min<int>(g, metricsCount - 1);
        return be16(tables.hmtx, qsizetype(at) * 4);
    }
};

// Maps report font indexes to shared faces. m_faceOf holds -1 until a font is first asked for,
// then its index into m_faces. m_faces also keeps faces that proved unusable, so they are not
// loaded again.
class Fonts
{
public:
    explicit Fonts(const PreparedReport &report)
        : m_report(report)
        , m_faceOf(report.fonts.size(), -1)
    {
    }

    // The face of report font `index`; null when it cannot be embedded.
    Face *face(int index)
    {
        // An index outside the report's font list gives null without loading anything.
        if (index < 0 || std::size_t(index) >= m_faceOf.size())
            return nullptr;
        if (m_faceOf[std::size_t(index)] < 0)
            m_faceOf[std::size_t(index)] = load(m_report.fonts[std::size_t(index)]);
        Face &f = m_faces[std::size_t(m_faceOf[std::size_t(index)])];
        return f.usable ? &f : nullptr;
    }
    // Meaningful only after face(font) has loaded that font; text() always calls face first.
    int faceIndex(int font) const { return m_faceOf[std::size_t(font)]; }
    std::vector<Face> &faces() { return m_faces; }

private:
    // Report fonts that differ only in size share one face, since the key is the lowercased name
    // plus bold and italic. Loading at 100 pixels means that ascent and descent divided by the
    // pixel size give a ratio per pixel that applies at any size.
    int load(const Font &spec)
    {
        const auto key = std::make_tuple(spec.name.toLower(), spec.bold, spec.italic);
        const auto known = m_byKey.find(key);
        if (known != m_byKey.end())
            return known->second;
        Face face;
        QFont font(spec.name);
        font.setPixelSize(100);
        font.setBold(spec.bold);
        font.setItalic(spec.italic);
        face.raw = QRawFont::fromFont(font);
        FontTables &t = face.tables;
        if (face.raw.isValid()) {
            t.head = face.raw.fontTable("head");
            t.hhea = face.raw.fontTable("hhea");
            t.maxp = face.raw.fontTable("maxp");
            t.hmtx = face.raw.fontTable("hmtx");
            t.loca = face.raw.fontTable("loca");
            t.glyf = face.raw.fontTable("glyf");
            t.cvt = face.raw.fontTable("cvt ");
            t.fpgm = face.raw.fontTable("fpgm");
            t.prep = face.raw.fontTable("prep");
        }
        // Offset 18 of head is unitsPerEm, offset 4 of maxp is numGlyphs, and offset 34 of hhea is
        // numberOfHMetrics. A missing table reads as 0, which the usable test below rejects.
        face.unitsPerEm = be16(t.head, 18);
        face.glyphCount = be16(t.maxp, 4);
        face.metricsCount = be16(t.hhea, 34);
        // A bold or italic the face lacks is drawn made up by Qt: left to QPdfWriter.
        const bool madeUp = (spec.bold && face.raw.weight() < QFont::DemiBold)
            || (spec.italic && face.raw.style() == QFont::StyleNormal);
        // These size checks cover every later fixed read: head up to offset 51 (including the
        // bounding box at 36 to 43), hhea up to 35, maxp up to 5, one hmtx entry per metric, and
        // one more loca entry than there are glyphs, in the width head selects.
        face.usable = face.raw.isValid() && !madeUp && t.head.size() >= 54 && t.hhea.size() >= 36
            && t.maxp.size() >= 6 && !t.glyf.isEmpty() && face.unitsPerEm > 0
            && face.glyphCount > 0 && face.metricsCount > 0
            && t.hmtx.size() >= face.metricsCount * 4
            && t.loca.size() >= (face.glyphCount + 1) * (be16(t.head, 50) == 1 ? 4 : 2);
        if (face.usable) {
            face.ascent = face.raw.ascent() / face.raw.pixelSize();
            face.descent = face.raw.descent() / face.raw.pixelSize();
            face.letterOf.assign(std::size_t(face.glyphCount), 0);
            QString name = face.raw.familyName() + QLatin1Char('-') + face.raw.styleName();
            // The name is written into a PDF name after a slash, so only printable ASCII other
            // than PDF delimiters is kept. A name left empty becomes "Font" in embed.
            for (QChar c : name)
                if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c))
                    face.name += char(c.unicode());
        }
        m_faces.push_back(std::move(face));
        const int index = int(m_faces.size()) - 1;
        m_byKey.emplace(key, index);
        return index;
    }

    const PreparedReport &m_report;
    std::vector<int> m_faceOf;
    std::vector<Face> m_faces;
    std::map<std::tuple<QString, bool, bool>, int> m_byKey;
};

// Reports whether this writer can draw the text itself. Empty text always passes, since nothing is
// drawn. Rich, wrapped or not fully opaque text passes only when empty. A font index outside the
// list passes because text() then skips that item.
bool drawsText(Fonts &fonts, const PreparedReport &report, const Primitive &item)
{
    // A see-through text still stands in QPdfWriter's file for pdftotext: left to it.
    if (item.flags & (Primitive::Html | Primitive::WordWrap) || qAlpha(item.color) != 255)
        return item.text.isEmpty();
    if (item.text.isEmpty())
        return true;
    if (item.font >= report.fonts.size())
        return true; // drawn by neither
    const Font &spec = report.fonts[item.font];
    if (spec.underline || spec.strikeOut)
        return false;
    Face *face = fonts.face(item.font);
    if (!face)
        return false;
    for (QChar c : item.text.view()) {
        // A line break, a letter outside the font or one made of two, a mark set on the letter
        // before it, a script written with joined or right-to-left letters: Qt would lay it out.
        if (c == QLatin1Char('\n') || c.isSurrogate() || face->glyph(c.unicode()) == 0)
            return false;
        // Letters below U+0300 pass this test. From there on, a combining mark or any script other
        // than Latin, Greek, Cyrillic or common makes the whole report fail draws().
        if (c.unicode() >= 0x0300
            && (c.isMark()
                || (c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common
                    && c.script() != QChar::Script_Greek && c.script() != QChar::Script_Cyrillic)))
            return false;
    }
    return true;
}

// Lines need an opaque or invisible pen. Rectangles and rectangle shapes also need an opaque or
// empty fill. Any other shape form, and every picture, puts the report outside this writer.
bool drawsItem(Fonts &fonts, const PreparedReport &report, const Primitive &item)
{
    switch (item.kind) {
    case Primitive::Text:
        return drawsText(fonts, report, item);
    case Primitive::Line:
    case Primitive::Rect:
        return opaqueOrNone(item.color) && (item.kind == Primitive::Line || opaqueOrNone(item.fill));
    case Primitive::Shape:
        return Shape::Form(item.flags) == Shape::Form::Rectangle && opaqueOrNone(item.color)
            && opaqueOrNone(item.fill);
    case Primitive::Picture:
        return false;
    }
    return false;
}

// Dashes as QPen draws them, in pen widths.
const char *dashes(quint8 style)
{
    // Each length must be a single digit, because pen() reads one character per number. The
    // returned literals are compared by address to tell one style from another.
    switch (Qt::PenStyle(style)) {
    case Qt::DashLine:
        return "4 2";
    case Qt::DotLine:
        return "1 2";
    case Qt::DashDotLine:
        return "4 2 1 2";
    case Qt::DashDotDotLine:
        return "4 2 1 2 1 2";
    default:
        return nullptr;
    }
}

// Holds the whole output state. m_buffer collects file bytes and m_written counts those already
// flushed, so begin can record absolute offsets for the cross-reference table. m_content and the
// cached drawing fields describe the page being built. draws() must return true before write()
// runs, because text() relies on every drawn text having a usable face.
class Writer
{
public:
    Writer(const PreparedReport &report, QIODevice &out, const QString &path)
        : m_report(report)
        , m_out(out)
        , m_path(path)
        , m_fonts(report)
    {
    }

    // Whether every page holds only what this writer draws as QPdfWriter would.
    bool draws()
    {
        for (int p = 0; p < m_report.pageCount(); ++p)
            for (const Primitive &item : m_report.page(p).items)
                if (!drawsItem(m_fonts, m_report, item))
                    return false;
        return true;
    }

    void write(const PdfOptions &options, const QString &title)
    {
        // Slot 0 is the free head of the cross-reference table. Slots 1 to 4 are the catalog, page
        // tree, info and resources, which are written last. reserve numbers everything else from 5
        // on.
        m_objects.assign(5, 0);
        // The second line is a comment made of bytes above 127, so tools handling the file treat
        // it as binary.
        m_buffer += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<int> kids;
        const int total = m_report.pageCount();
        for (int i = 0; i < total; ++i) {
            kids.push_back(page(m_report.page(i)));
            // Keeps at most about 1 MiB (1 << 20 bytes) buffered between pages. Offsets stay
            // correct because begin adds m_written.
            if (m_buffer.size() > (1 << 20))
                flush();
            // Progress is reported after each finished page as (done, total). A false return stops
            // the export with an Export error, and the device keeps whatever was already flushed.
            if (options.progress && !options.progress(i + 1, total))
                throw Error(Error::Export, QStringLiteral("PDF dışa aktarma durduruldu"), m_path);
        }
        // Fonts are written after all pages, because only then does letterOf know every glyph the
        // pages used. A face no page drew keeps object 0 and is not embedded.
        for (Face &face : m_fonts.faces())
            if (face.object)
                embed(face);
        begin(4);
        m_buffer += "<< /Font <<";
        // The resource name, /F plus the face's index in faces(), is the same number text() writes
        // before Tf, so the two must stay in step.
        for (std::size_t f = 0; f < m_fonts.faces().size(); ++f) {
            if (!m_fonts.faces()[f].object)
                continue;
            m_buffer += " /F";
            integer(m_buffer, static_cast<long long>(f));
            m_buffer += ' ';
            reference(m_fonts.faces()[f].object);
        }
        m_buffer += " >> >>\nendobj\n";
        begin(2);
        m_buffer += "<< /Type /Pages /Kids [";
        for (int kid : kids) {
            reference(kid);
            m_buffer += ' ';
        }
        m_buffer += "] /Count ";
        integer(m_buffer, static_cast<long long>(kids.size()));
        m_buffer += " >>\nendobj\n";
        begin(1);
        m_buffer += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        begin(3);
        m_buffer += "<< /Title ";
        textString(title);
        m_buffer += " /Creator ";
        textString(options.creator);
        m_buffer += " >>\nendobj\n";
        // Each xref entry is exactly 20 bytes, including its ten-digit offset. Every fixed or
        // reserved object must have been begun by now, or its recorded offset stays 0.
        const qint64 xref = m_written + qint64(m_buffer.size());
        m_buffer += "xref\n0 ";
        integer(m_buffer, static_cast<long long>(m_objects.size()));
        m_buffer += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < m_objects.size(); ++i) {
            char line[24];
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(m_objects[i]));
            m_buffer += line;
        }
        m_buffer += "trailer\n<< /Size ";
        integer(m_buffer, static_cast<long long>(m_objects.size()));
        m_buffer += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
        integer(m_buffer, xref);
        m_buffer += "\n%%EOF\n";
        flush();
    }

private:
    // Hands out the next object number, with offset 0 until begin sets it.
    int reserve()
    {
        m_objects.push_back(0);
        return int(m_objects.size()) - 1;
    }

    // Records where the object starts in the final file, counting both flushed and buffered bytes.
    void begin(int object)
    {
        m_objects[std::size_t(object)] = m_written + qint64(m_buffer.size());
        integer(m_buffer, object);
        m_buffer += " 0 obj\n";
    }

    void reference(int object)
    {
        integer(m_buffer, object);
        m_buffer += " 0 R";
    }

    void flush()
    {
        if (m_buffer.empty())
            return;
        // A short write raises an Export error carrying the device's message; nothing is retried.
        if (m_out.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            throw Error(Error::Export,
                QStringLiteral("Dosya yazılamadı: %1").arg(m_out.errorString()), m_path);
        m_written += qint64(m_buffer.size());
        m_buffer.clear();
    }

    // A stream object, deflated; `rawLength` adds /Length1 (a font file's own size).
    void stream(int object, const char *data, qsizetype size, const char *extra = nullptr,
        bool rawLength = false)
    {
        const QByteArray packed = qCompress(reinterpret_cast<const uchar *>(data), size, 6);
        // qCompress puts the length before the zlib stream.
        const qsizetype length = std::max<qsizetype>(0, packed.size() - 4);
        begin(object);
        m_buffer += "<< /Length ";
        integer(m_buffer, length);
        m_buffer += " /Filter /FlateDecode";
        if (rawLength) {
            m_buffer += " /Length1 ";
            // /Length1 is the font file's size before deflating, which a font stream carries in
            // addition to its packed /Length.
            integer(m_buffer, size);
        }
        if (extra)
            m_buffer += extra;
        m_buffer += " >>\nstream\n";
        m_buffer.append(packed.constData() + 4, std::size_t(length));
        m_buffer += "\nendstream\nendobj\n";
    }

    // Writes a PDF text string as UTF-16BE in hex after a byte-order mark. A letter outside the
    // BMP comes out as its two surrogate units.
    void textString(const QString &text)
    {
        m_buffer += "<FEFF";
        for (QChar c : text)
            hex4(m_buffer, c.unicode());
        m_buffer += '>';
    }

    // Drawing state of the page being written.
    void resetState()
    {
        m_inText = false;
        m_face = -1;
        m_size = -1;
        m_fill = 0;
        m_stroke = 0;
        m_lineWidth = -1;
        m_dash = nullptr;
    }

    // A text object must be closed before any path or q operator, so every such path calls this
    // first.
    void endText()
    {
        if (m_inText) {
            m_content += "ET\n";
            m_inText = false;
        }
    }

    void fillColor(QRgb c)
    {
        c |= 0xff000000;
        if (c != m_fill) {
            color(m_content, c, "rg");
            m_fill = c;
        }
    }

    // Writes only what changed since the last stroke: the colour, then the width, then the dash
    // pattern.
    void pen(const Primitive &item, bool styled)
    {
        const QRgb c = item.color | 0xff000000;
        if (c != m_stroke) {
            color(m_content, c, "RG");
            m_stroke = c;
        }
        if (item.penWidth != m_lineWidth) {
            number(m_content, item.penWidth);
            m_content += " w\n";
            m_lineWidth = item.penWidth;
        }
        // Shapes call this with styled false, so their outline is always solid.
        const char *d = styled ? dashes(item.flags) : nullptr;
        if (d != m_dash) {
            m_content += '[';
            if (d) {
                // QPen's dashes are in pen widths.
                const double unit = std::max(1.0f, item.penWidth);
                const char *p = d;
                while (*p) {
                    // With DashLine at pen width 2 this writes "8 4". Below width 1 the unit stays
                    // 1, so thin lines still show gaps.
                    number(m_content, (*p - '0') * unit);
                    ++p;
                    if (*p == ' ') {
                        m_content += ' ';
                        ++p;
                    }
                }
            }
            m_content += "] 0 d\n";
            m_dash = d;
        }
    }

    // Works in the page's flipped space, so a positive height runs down the page from y.
    void rect(const Primitive &item)
    {
        number(m_content, item.x);
        m_content += ' ';
        number(m_content, item.y);
        m_content += ' ';
        number(m_content, item.w);
        m_content += ' ';
        number(m_content, item.h);
        m_content += " re\n";
    }

    // Lays out one line of text the way QPainter would. The size is converted from points to
    // 96-dpi pixels (12 pt gives 16). The width comes from textWidth or from summed advances, x
    // from the horizontal alignment, and the baseline from the vertical one.
    void text(const Primitive &item)
    {
        // These are the two cases drawsText lets through without a face. Every other text reaching
        // this point has a usable face, so the dereference below relies on draws() having run.
        if (item.text.isEmpty() || item.font >= m_report.fonts.size())
            return;
        Face &face = *m_fonts.face(item.font);
        const int faceIndex = m_fonts.faceIndex(item.font);
        // The first text that uses a face reserves its font object, which write later finds and
        // embeds.
        if (!face.object)
            face.object = reserve();
        // The size the painter's font has, in the page's 96-dpi pixels.
        const double size = std::max(1.0, m_report.fonts[item.font].size) * 96.0 / 72.0;
        const double ascent = face.ascent * size, descent = face.descent * size;
        const QStringView chars = item.text.view();
        double width = item.textWidth;
        if (width < 0) {
            double units = 0;
            for (QChar c : chars)
                units += face.advance(face.glyph(c.unicode()));
            width = units * size / face.unitsPerEm;
        }
        const int h = item.flags & Primitive::HAlignMask;
        const int v = item.flags & Primitive::VAlignMask;
        double x = item.x;
        if (h == Primitive::AlignRight)
            x = item.x + item.w - width;
        else if (h == Primitive::AlignCenter)
            x = item.x + (item.w - width) / 2;
        // Top alignment puts the baseline one ascent below the box top, and bottom alignment one
        // descent above the box bottom. Centre alignment splits the leftover height equally.
        double baseline = item.y + ascent;
        if (v == Primitive::VAlignBottom)
            baseline = item.y + item.h - descent;
        else if (v == Primitive::VAlignCenter)
            baseline = item.y + (item.h - ascent - descent) / 2 + ascent;
        // Clips only when the text overruns the box by more than half a pixel across or 1.5 pixels
        // down. q must open outside a text object, hence endText first.
        const bool clip = width > item.w + 0.5 || ascent + descent > item.h + 1.5;
        if (clip) {
            endText();
            m_content += "q\n";
            rect(item);
            m_content += "W n\n";
        }
        if (!m_inText) {
            m_content += "BT\n";
            m_inText = true;
        }
        if (faceIndex != m_face || size != m_size) {
            m_content += "/F";
            integer(m_content, faceIndex);
            m_content += ' ';
            number(m_content, size);
            m_content += " Tf\n";
            m_face = faceIndex;
            m_size = size;
        }
        fillColor(item.color);
        // A line wider than its memo is cut at the memo's edges for the text layer too: only the
        // letters the page shows are written, so a reader of the file does not run a cut name
        // into the amount beside it.
        QStringView shown = chars;
        // A glyph stays when its middle falls inside the box, with 0.01 of slack. Example: a
        // right-aligned 16-pixel line of four 4-pixel glyphs in a 10-pixel box starts at -6. The
        // middles are -4, 0, 4 and 8, so glyphs 1 to 3 are written starting from x -2.
        if (width > item.w + 0.5) {
            const double scale = size / face.unitsPerEm;
            double at = x;
            qsizetype first = -1, last = -1;
            double firstX = x;
            for (qsizetype i = 0; i < chars.size(); ++i) {
                const double advance = face.advance(face.glyph(chars[i].unicode())) * scale;
                const double middle = at + advance / 2;
                if (middle >= item.x - 0.01 && middle <= item.x + item.w + 0.01) {
                    if (first < 0) {
                        first = i;
                        firstX = at;
                    }
                    last = i;
                }
                at += advance;
            }
            if (first < 0)
                shown = QStringView();
            else
                shown = chars.mid(first, last - first + 1);
            x = firstX;
        }
        // Text space turned upright on the page's downward y.
        m_content += "1 0 0 -1 ";
        number(m_content, x);
        m_content += ' ';
        number(m_content, baseline);
        m_content += " Tm <";
        // Each glyph id goes out as a two-byte code under Identity-H. The first letter seen for a
        // glyph is kept for ToUnicode, so a glyph shared by two letters maps back to the first
        // one.
        for (QChar c : shown) {
            const quint16 g = face.glyph(c.unicode());
            if (!face.letterOf[g])
                face.letterOf[g] = c.unicode();
            hex4(m_content, g);
        }
        m_content += "> Tj\n";
        // Q restores the state saved before the clip, so the cached font, colours and pen no
        // longer match the file and are reset.
        if (clip) {
            endText();
            m_content += "Q\n";
            resetState();
        }
    }

    // Pictures never reach this point, since drawsItem refuses them. An invisible or zero-width
    // line, or a rectangle with neither pen nor fill, writes nothing.
    void draw(const Primitive &item)
    {
        switch (item.kind) {
        case Primitive::Text:
            text(item);
            break;
        case Primitive::Line:
            if (qAlpha(item.color) == 0 || item.penWidth <= 0)
                break;
            endText();
            pen(item, true);
            number(m_content, item.x);
            m_content += ' ';
            number(m_content, item.y);
            m_content += " m ";
            number(m_content, item.x + item.w);
            m_content += ' ';
            number(m_content, item.y + item.h);
            m_content += " l S\n";
            break;
        case Primitive::Rect:
        case Primitive::Shape: {
            const bool stroke = qAlpha(item.color) && item.penWidth > 0;
            const bool fill = qAlpha(item.fill) != 0;
            if (!stroke && !fill)
                break;
            endText();
            if (fill)
                fillColor(item.fill);
            if (stroke)
                pen(item, item.kind == Primitive::Rect);
            rect(item);
            // B fills and strokes, S only strokes, and f only fills.
            m_content += stroke && fill ? "B\n" : stroke ? "S\n" : "f\n";
            break;
        }
        case Primitive::Picture:
            break;
        }
    }

    int page(const PreparedPage &page)
    {
        m_content.clear();
        resetState();
        // Converts millimetres to points: an A4 height of 297 mm gives 841.89.
        const double widthPt = page.widthMm / 25.4 * 72, heightPt = page.heightMm / 25.4 * 72;
        // The page's 96-dpi pixels from its top left, as the painter draws them.
        m_content += "0.75 0 0 -0.75 0 ";
        number(m_content, heightPt);
        // Sets butt caps and bevel joins for every stroke on the page.
        m_content += " cm\n0 J 2 j\n";
        for (const Primitive &item : page.items)
            draw(item);
        endText();
        // The contents stream is numbered and written before its page object. The page refers to
        // the fixed page tree 2 and resources 4.
        const int contents = reserve();
        stream(contents, m_content.data(), qsizetype(m_content.size()));
        const int object = reserve();
        begin(object);
        m_buffer += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        number(m_buffer, widthPt);
        m_buffer += ' ';
        number(m_buffer, heightPt);
        m_buffer += "] /Resources 4 0 R /Contents ";
        reference(contents);
        m_buffer += " >>\nendobj\n";
        return object;
    }

    // Writes the five objects of one used face: the Type0 font, its CIDFontType2 descendant, the
    // descriptor, the subset font file and the ToUnicode map, then flushes. used comes out in
    // ascending glyph order, which the /W runs below depend on.
    void embed(Face &face)
    {
        std::vector<quint16> used;
        for (std::size_t g = 0; g < face.letterOf.size(); ++g)
            if (face.letterOf[g])
                used.push_back(quint16(g));
        const QByteArray file = subsetTrueType(face.tables, used);
        const double unit = 1000.0 / face.unitsPerEm;
        // A subset's name starts with six capitals of its own.
        QByteArray name = "VRLN";
        const int index = face.object;
        // For example, object 30 adds "BE" (30 / 26 = 1, 30 % 26 = 4).
        name += char('A' + index / 26 % 26);
        name += char('A' + index % 26);
        name += '+';
        name += face.name.isEmpty() ? QByteArray("Font") : face.name;
        const int descendant = reserve(), descriptor = reserve(), fontFile = reserve(),
                  toUnicode = reserve();

        begin(face.object);
        m_buffer += "<< /Type /Font /Subtype /Type0 /BaseFont /";
        m_buffer += name.constData();
        m_buffer += " /Encoding /Identity-H /DescendantFonts [";
        reference(descendant);
        m_buffer += "] /ToUnicode ";
        reference(toUnicode);
        m_buffer += " >>\nendobj\n";

        begin(descendant);
        m_buffer += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /";
        m_buffer += name.constData();
        m_buffer += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor ";
        reference(descriptor);
        m_buffer += " /CIDToGIDMap /Identity /W [";
        // Consecutive glyphs share one bracket, so used glyphs 3, 4 and 9 give "3 [w3 w4] 9 [w9]".
        // Widths are scaled to 1000 units per em.
        int previous = -2;
        for (quint16 g : used) {
            if (g != previous + 1) {
                if (previous >= 0)
                    m_buffer += ']';
                m_buffer += ' ';
                integer(m_buffer, g);
                m_buffer += " [";
            } else {
                m_buffer += ' ';
            }
            number(m_buffer, face.advance(g) * unit);
            previous = g;
        }
        if (previous >= 0)
            m_buffer += ']';
        m_buffer += " ] >>\nendobj\n";

        const FontTables &t = face.tables;
        begin(descriptor);
        m_buffer += "<< /Type /FontDescriptor /FontName /";
        m_buffer += name.constData();
        m_buffer += " /Flags 4 /FontBBox [";
        // Offsets 36 to 42 of head are xMin, yMin, xMax and yMax. Flags 4 marks the font as
        // symbolic.
        for (int at : { 36, 38, 40, 42 }) {
            m_buffer += ' ';
            number(m_buffer, be16s(t.head, at) * unit);
        }
        m_buffer += " ] /ItalicAngle ";
        // The italic angle and the stem width below are fixed values chosen by style and weight,
        // not read from the font's tables.
        m_buffer += face.raw.style() == QFont::StyleNormal ? "0" : "-12";
        m_buffer += " /Ascent ";
        // Offsets 4 and 6 of hhea are the ascender and descender; the ascender also serves as cap
        // height.
        number(m_buffer, be16s(t.hhea, 4) * unit);
        m_buffer += " /Descent ";
        number(m_buffer, be16s(t.hhea, 6) * unit);
        m_buffer += " /CapHeight ";
        number(m_buffer, be16s(t.hhea, 4) * unit);
        m_buffer += " /StemV ";
        m_buffer += face.raw.weight() >= QFont::DemiBold ? "120" : "80";
        m_buffer += " /FontFile2 ";
        reference(fontFile);
        m_buffer += " >>\nendobj\n";

        stream(fontFile, file.constData(), file.size(), nullptr, true);

        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                           "def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // A bfchar block holds at most 100 entries, so the map is cut into blocks of that size.
        for (std::size_t from = 0; from < used.size(); from += 100) {
            const std::size_t to = std::min(used.size(), from + 100);
            integer(cmap, static_cast<long long>(to - from));
            cmap += " beginbfchar\n";
            for (std::size_t k = from; k < to; ++k) {
                cmap += '<';
                hex4(cmap, used[k]);
                cmap += "> <";
                hex4(cmap, quint32(face.letterOf[used[k]]));
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        stream(toUnicode, cmap.data(), qsizetype(cmap.size()));
        flush();
    }

    const PreparedReport &m_report;
    QIODevice &m_out;
    QString m_path;
    Fonts m_fonts;
    std::vector<qint64> m_objects; // offset of each object; 1 catalog, 2 pages, 3 info, 4 resources
    std::string m_buffer; // the file's bytes not yet written
    qint64 m_written = 0;
    std::string m_content; // the page being drawn, kept from page to page
    bool m_inText = false;
    int m_face = -1;
    double m_size = -1;
    QRgb m_fill = 0;
    QRgb m_stroke = 0;
    float m_lineWidth = -1;
    const char *m_dash = nullptr;
};

} // namespace

// Returns false without writing a byte when any page holds something this writer would not draw
// like QPdfWriter. Otherwise the whole file is written, or an Error is thrown.
bool writeOwnPdf(const PreparedReport &report, QIODevice &out, const PdfOptions &options,
    const QString &title, const QString &path)
{
    Writer writer(report, out, path);
    if (!writer.draws())
        return false;
    writer.write(options, title);
    return true;
}

// Builds a TrueType file that keeps every table the embedded font needs but only the outlines of
// glyphs, glyph 0, and the parts that composites draw on. Glyph ids stay the same, so content
// streams need no remapping. Returns empty when maxp gives no glyphs or glyf is empty.
QByteArray subsetTrueType(const FontTables &t, const std::vector<quint16> &glyphs)
{
    const int count = be16(t.maxp, 4);
    if (count <= 0 || t.glyf.isEmpty())
        return {};
    std::vector<bool> keep(std::size_t(count), false);
    std::vector<quint16> pending { 0 }; // .notdef stays
    pending.insert(pending.end(), glyphs.begin(), glyphs.end());
    while (!pending.empty()) {
        const quint16 g = pending.back();
        pending.pop_back();
        // Ids past the glyph count are dropped, and the keep check also stops a composite cycle
        // from looping.
        if (g >= count || keep[g])
            continue;
        keep[g] = true;
        const auto [start, end] = glyphSpan(t, g);
        // A negative contour count marks a composite glyph. Empty and simple glyphs stop here.
        if (end <= start + 10 || be16s(t.glyf, start) >= 0)
            continue;
        // A composite: its parts are glyphs of their own.
        qsizetype at = start + 10;
        // Each component record holds flags and a glyph id. Two arguments follow, two bytes each
        // when flag 0x0001 is set and one byte each otherwise. Then comes a scale of 2, 4 or 8
        // bytes under flag 0x0008, 0x0040 or 0x0080. Flag 0x0020 says another component follows.
        while (at + 4 <= qsizetype(end)) {
            const quint16 flags = be16(t.glyf, at);
            pending.push_back(be16(t.glyf, at + 2));
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }
    QByteArray glyf, loca;
    // loca gets one entry per original glyph, so dropped glyphs have zero length. Each kept
    // outline is padded to four bytes.
    for (int g = 0; g < count; ++g) {
        put32(loca, quint32(glyf.size()));
        if (!keep[std::size_t(g)])
            continue;
        const auto [start, end] = glyphSpan(t, quint32(g));
        if (end > start && qsizetype(end) <= t.glyf.size())
            glyf.append(t.glyf.constData() + start, end - start);
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    put32(loca, quint32(glyf.size()));
    QByteArray head = t.head;
    set32(head, 8, 0); // checkSumAdjustment, set below
    head[50] = 0;
    head[51] = 1; // long offsets in loca

    // The table list stays in ascending tag order, which the TrueType directory requires.
    std::vector<std::pair<const char *, QByteArray>> tables;
    if (!t.cvt.isEmpty())
        tables.push_back({ "cvt ", t.cvt });
    if (!t.fpgm.isEmpty())
        tables.push_back({ "fpgm", t.fpgm });
    tables.push_back({ "glyf", glyf });
    tables.push_back({ "head", head });
    tables.push_back({ "hhea", t.hhea });
    tables.push_back({ "hmtx", t.hmtx });
    tables.push_back({ "loca", loca });
    tables.push_back({ "maxp", t.maxp });
    if (!t.prep.isEmpty())
        tables.push_back({ "prep", t.prep });

    // searchRange, entrySelector and rangeShift come from the largest power of two not above the
    // table count. With nine tables they are 128, 3 and 16.
    const auto n = quint16(tables.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, quint16(power * 16));
    put16(out, log);
    put16(out, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte entry per table, and each table
    // starts on a four-byte boundary.
    quint32 offset = 12 + 16 * quint32(n);
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        out.append(tag, 4);
        put32(out, tableSum(data));
        put32(out, offset);
        put32(out, quint32(data.size()));
        if (qstrcmp(tag, "head") == 0)
            headAt = offset;
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    for (const auto &[tag, data] : tables) {
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    // checkSumAdjustment is the constant TrueType fixes, minus the sum of the whole file taken
    // while the field is 0, wrapping modulo 2^32.
    set32(out, headAt + 8, 0xB1B0AFBA - tableSum(out));
    return out;
}

} // namespace report
