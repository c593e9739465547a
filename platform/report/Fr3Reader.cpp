/*
 * Reads a design file into a Report. readDesign refuses gzip data, decodes the bytes with
 * decodeDesign (UTF-16 by its mark, UTF-8, or value by value with a code-page fallback), escapes
 * stray ampersands, and then Reader walks the XML once: report attributes, datasets, variables,
 * and pages of bands of objects. Each element's attributes pass through an Attrs: take() marks
 * what a reader understood, all() keeps everything as read, and rest() returns what was left.
 * Elements no reader handles are serialized again into keptXml, and each part that will not be
 * shown gets a note; readDesign joins these with the code-page messages.
 */
#include "platform/report/Error.h"
#include "platform/report/Fr3.h"
#include "platform/report/Fr3Values.h"
#include "platform/sys/CodePage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <climits>
#include <cmath>

namespace report {

namespace {

// Holds the attributes of one element in document order, each marked once read. An element's
// reader takes everything it knows before calling rest(), so that rest() returns only what nothing
// understood.
class Attrs
{
public:
    explicit Attrs(const QXmlStreamAttributes &attributes)
    {
        for (const auto &a : attributes)
            m_items.append({ a.qualifiedName().toString(), a.value().toString(), false });
    }

    // Lookup is case-insensitive and finds the first match.
    bool has(const QString &name) const { return find(name) >= 0; }

    // A missing attribute gives the fallback and stays unmarked. A present one is marked and
    // returned even when empty, so an empty value does not fall back.
    QString take(const QString &name, const QString &fallback = {})
    {
        const int i = find(name);
        if (i < 0)
            return fallback;
        m_items[i].used = true;
        return m_items[i].value;
    }

    // The value is parsed with designNumber; a missing or unreadable value gives the fallback,
    // though a present attribute still counts as used.
    double number(const QString &name, double fallback)
    {
        double v = 0;
        return designNumber(take(name), v) ? v : fallback;
    }

    int integer(const QString &name, int fallback)
    {
        const QString text = take(name);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok)
            return v;
        // Some writers put whole numbers as "1,0".
        double d = 0;
        // d is accepted only when it lies within int range and is whole; a fraction such as 1.5
        // gives the fallback.
        if (designNumber(text, d) && d >= INT_MIN && d <= INT_MAX && d == std::trunc(d))
            return int(d);
        return fallback;
    }

    // Empty text keeps the fallback. Otherwise only "True" (in any case) or "1" is true, and
    // "False", "0" or any other word is false.
    bool boolean(const QString &name, bool fallback)
    {
        const QString text = take(name).trimmed();
        if (text.isEmpty())
            return fallback;
        return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("1");
    }

    // A value colorFromText cannot read gives the fallback.
    QColor color(const QString &name, const QColor &fallback)
    {
        QColor c;
        return colorFromText(take(name), c) ? c : fallback;
    }

    // Script event handlers (OnBeforePrint="Memo1OnBeforePrint") stay in the file, unrun.
    QStringList events() const
    {
        QStringList out;
        // The handlers are not marked used, so rest() returns them too and they are saved with the
        // element.
        for (const auto &i : m_items)
            if (i.name.startsWith(QLatin1String("On")) && i.name.size() > 2
                && i.name.at(2).isUpper() && !i.value.trimmed().isEmpty())
                out.append(i.name);
        return out;
    }

    // Returns every attribute, taken or not, as the file had it.
    ReadAttributes all() const
    {
        ReadAttributes out;
        for (const auto &i : m_items)
            out.append({ i.name, i.value });
        return out;
    }

    // Returns only the attributes no reader took, so it has to be called after the last take().
    ExtraAttributes rest() const
    {
        ExtraAttributes out;
        for (const auto &i : m_items)
            if (!i.used)
                out.append({ i.name, i.value });
        return out;
    }

private:
    struct Item
    {
        QString name;
        QString value;
        bool used;
    };

    int find(const QString &name) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QList<Item> m_items;
};

// Reads the font attributes under `prefix` on top of `font`, keeping its values where an attribute
// is absent.
Font readFont(Attrs &a, const QString &prefix, Font font)
{
    if (a.has(prefix + QStringLiteral("Name")))
        font.name = a.take(prefix + QStringLiteral("Name"));
    // Height is converted to points first, and an explicit Size overrides it when both are
    // present. An unreadable Height counts as -13, which gives 10 points.
    if (a.has(prefix + QStringLiteral("Height")))
        font.size = fontPointsFromHeight(a.number(prefix + QStringLiteral("Height"), -13));
    if (a.has(prefix + QStringLiteral("Size")))
        font.size = a.number(prefix + QStringLiteral("Size"), font.size);
    // The clamp also applies to a size inherited from `font`.
    font.size = std::clamp(font.size, 1.0, 1000.0);
    if (a.has(prefix + QStringLiteral("Style"))) {
        // The bits are 1 bold, 2 italic, 4 underline and 8 strike-out, as fontStyleBits builds
        // them.
        const int bits = fontStyleBits(a.take(prefix + QStringLiteral("Style")));
        font.bold = bits & 1;
        font.italic = bits & 2;
        font.underline = bits & 4;
        font.strikeOut = bits & 8;
    }
    font.color = a.color(prefix + QStringLiteral("Color"), font.color);
    // An invalid color, whether read or inherited, becomes black.
    if (!font.color.isValid())
        font.color = Qt::black;
    font.charset = a.integer(prefix + QStringLiteral("Charset"), font.charset);
    return font;
}

// Width is held to 0–100 with a default of 1; a missing or unknown style gives a solid line.
Frame readFrame(Attrs &a)
{
    Frame f;
    f.sides = frameSides(a.take(QStringLiteral("Frame.Typ")));
    f.width = std::clamp(a.number(QStringLiteral("Frame.Width"), 1), 0.0, 100.0);
    f.color = a.color(QStringLiteral("Frame.Color"), Qt::black);
    if (!f.color.isValid())
        f.color = Qt::black;
    f.style = penStyleFromText(a.take(QStringLiteral("Frame.Style")));
    return f;
}

// Positions and sizes past any paper (a broken or hostile file) are held to it.
constexpr double maxExtent = 100000;

double position(double v)
{
    return std::clamp(v, -maxExtent, maxExtent);
}

double extent(double v)
{
    return std::clamp(v, 0.0, maxExtent);
}

// Left and Top may be negative within maxExtent, while Width and Height are held to 0..maxExtent.
QRectF readGeometry(Attrs &a)
{
    return QRectF(position(a.number(QStringLiteral("Left"), 0)),
        position(a.number(QStringLiteral("Top"), 0)), extent(a.number(QStringLiteral("Width"), 0)),
        extent(a.number(QStringLiteral("Height"), 0)));
}

// Both attributes are taken, so neither is left in extra; DataSetName wins when it is present.
QString dataSetOf(Attrs &a)
{
    const QString user = a.take(QStringLiteral("DataSetName"));
    const QString component = a.take(QStringLiteral("DataSet"));
    return user.isEmpty() ? component : user;
}

// Fill.BackColor wins over the plain Color, and both are marked used. When neither is present or
// readable, the result is an invalid QColor.
QColor readFill(Attrs &a, const QString &prefix)
{
    QColor c = a.color(prefix + QStringLiteral("Color"), QColor());
    const QColor back = a.color(prefix + QStringLiteral("Fill.BackColor"), QColor());
    return back.isValid() ? back : c;
}

// Names are matched exactly; anything else, empty included, gives Text.
DisplayFormat::Kind formatKind(const QString &text)
{
    if (text == QLatin1String("fkNumeric"))
        return DisplayFormat::Numeric;
    if (text == QLatin1String("fkDateTime"))
        return DisplayFormat::DateTime;
    if (text == QLatin1String("fkBoolean"))
        return DisplayFormat::Boolean;
    return DisplayFormat::Text;
}

// Only the first character of each separator attribute is kept. An empty attribute leaves that
// separator null, which formatValue replaces with the station's.
DisplayFormat readDisplayFormat(Attrs &a, const QString &prefix)
{
    DisplayFormat f;
    f.kind = formatKind(a.take(prefix + QStringLiteral("Kind")));
    f.formatStr = a.take(prefix + QStringLiteral("FormatStr"));
    const QString dec = a.take(prefix + QStringLiteral("DecimalSeparator"));
    const QString thou = a.take(prefix + QStringLiteral("ThousandSeparator"));
    if (!dec.isEmpty())
        f.decimalSeparator = dec.at(0);
    if (!thou.isEmpty())
        f.thousandSeparator = thou.at(0);
    // A pattern without its kind stays so: the engine formats a value by the pattern's letters.
    return f;
}

// The highlight font starts from the memo's font in red. Active counts as true when absent; the
// apply flags and Visible default to true.
Highlight readHighlight(Attrs &a, const QString &prefix, const Font &memoFont)
{
    Highlight h;
    h.condition = a.take(prefix + QStringLiteral("Condition"));
    Font base = memoFont;
    base.color = Qt::red;
    h.font = readFont(a, prefix + QStringLiteral("Font."), base);
    h.fill = readFill(a, prefix);
    const QString active = a.take(prefix + QStringLiteral("Active"));
    h.active
        = active.isEmpty() ? true : active.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    h.applyFont = a.boolean(prefix + QStringLiteral("ApplyFont"), true);
    h.applyFill = a.boolean(prefix + QStringLiteral("ApplyFill"), true);
    h.visible = a.boolean(prefix + QStringLiteral("Visible"), true);
    return h;
}

// Memo.UTF8 holds UTF-8 bytes as characters (`&#196;&#177;`) in the other program's files, plain
// letters in some others': each run of byte-sized characters that is valid UTF-8 is decoded,
// everything else stays as it is.
QString utf8Memo(const QString &value)
{
    // Characters below 0x80 or above 0xFF pass through one at a time. A run of characters in
    // 0x80–0xFF is turned back into the bytes they stand for and decoded as UTF-8: U+00C3 U+00A9
    // become bytes C3 A9, then "é".
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        const char16_t c = value.at(i).unicode();
        if (c < 0x80 || c > 0xFF) {
            out.append(value.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < value.size() && value.at(end).unicode() >= 0x80 && value.at(end).unicode() <= 0xFF)
            ++end;
        const QByteArray bytes = value.mid(i, end - i).toLatin1();
        // A fresh stateless decoder for each run keeps an error in one run from affecting the
        // next; a run that fails to decode is kept as its original characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(bytes);
        out += utf8.hasError() ? value.mid(i, end - i) : decoded;
        i = end;
    }
    return out;
}

// Only the first of these attributes present is taken; any others stay unused and end up in extra.
QString memoText(Attrs &a)
{
    for (const char *name : { "Text", "Memo.UTF8W", "Memo.Text" })
        if (a.has(QLatin1String(name)))
            return a.take(QLatin1String(name));
    if (a.has(QStringLiteral("Memo.UTF8")))
        return utf8Memo(a.take(QStringLiteral("Memo.UTF8")));
    return {};
}

// CRLF pairs are replaced first, so each pair becomes one newline rather than two.
QString normalizeLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

double fontPointsFromHeight(double h)
{
    // Negative heights are the character height in pixels at 96 dpi, positive ones the cell
    // (a little more); the size is whole points, as the file's platform keeps it.
    double points = std::min(std::abs(h), 10000.0) * 72.0 / 96.0;
    if (h > 0)
        points *= 0.85;
    // Example: -13 gives 13 × 72 / 96 = 9.75, rounded to 10; +16 gives 12 × 0.85 = 10.2, rounded
    // to 10. The input is capped at 10000 and the result is at least 1.
    return std::max(1.0, std::round(points));
}

// A number keeps its low four bits. Otherwise each style name is looked for anywhere in the text,
// so "[fsBold,fsItalic]" gives 3.
int fontStyleBits(const QString &style)
{
    bool ok = false;
    int bits = style.trimmed().toInt(&ok);
    if (ok)
        return bits & 15;
    bits = 0;
    if (style.contains(QLatin1String("fsBold")))
        bits |= 1;
    if (style.contains(QLatin1String("fsItalic")))
        bits |= 2;
    if (style.contains(QLatin1String("fsUnderline")))
        bits |= 4;
    if (style.contains(QLatin1String("fsStrikeOut")))
        bits |= 8;
    return bits;
}

// A number is masked with Frame::All. Otherwise each side name is looked for anywhere in the text.
int frameSides(const QString &raw)
{
    const QString typ = raw.trimmed();
    bool ok = false;
    int sides = typ.toInt(&ok);
    if (ok)
        return sides & Frame::All;
    sides = 0;
    if (typ.contains(QLatin1String("ftLeft")))
        sides |= Frame::Left;
    if (typ.contains(QLatin1String("ftRight")))
        sides |= Frame::Right;
    if (typ.contains(QLatin1String("ftTop")))
        sides |= Frame::Top;
    if (typ.contains(QLatin1String("ftBottom")))
        sides |= Frame::Bottom;
    return sides;
}

// fsAltDot is drawn as a plain dotted line; unknown or empty styles give a solid line.
Qt::PenStyle penStyleFromText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (text == QLatin1String("fsDot") || text == QLatin1String("fsAltDot"))
        return Qt::DotLine;
    if (text == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (text == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

namespace {

// Reads 32 bits little-endian. Out of range it returns 0xFFFFFFFF, which callers treat as no size.
quint32 le32(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0xFFFFFFFF;
    return quint32(quint8(data.at(at))) | (quint32(quint8(data.at(at + 1))) << 8)
        | (quint32(quint8(data.at(at + 2))) << 16) | (quint32(quint8(data.at(at + 3))) << 24);
}

// Checks the leading signature bytes of PNG, BMP, JPEG and GIF data.
bool looksLikeImage(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG") || bytes.startsWith("BM") || bytes.startsWith("\xFF\xD8")
        || bytes.startsWith("GIF8");
}

} // namespace

// A picture's PropData is the stream of a binary property: its name ("Data"), the value type,
// a four-byte length, then the picture class name and the picture; a bitmap or JPEG is preceded
// by its own four-byte size. Older files begin at the class name.
QByteArray imageFromPropData(const QByteArray &data, QString *className)
{
    // Byte 0 is the name's length (4), bytes 1–4 the name, byte 5 the type and bytes 6–9 the
    // length. A length larger than what follows takes everything after byte 10.
    QByteArray payload = data;
    if (data.size() > 10 && quint8(data.at(0)) == 4 && data.mid(1, 4) == "Data") {
        const quint32 length = le32(data, 6);
        payload = data.mid(10, length <= quint32(data.size() - 10) ? qsizetype(length) : -1);
    }
    if (payload.isEmpty())
        return {};
    // The payload starts with a one-byte class-name length and the name. className is set before
    // any picture is found, so a failure can still name the class.
    const int nameLength = quint8(payload.at(0));
    if (className)
        *className = QString::fromLatin1(payload.mid(1, nameLength));
    const QByteArray rest = payload.mid(1 + nameLength);
    const quint32 size = le32(rest, 0);
    // The candidates are tried in order: the block after a plausible four-byte size, the rest as
    // is, then the rest past four bytes. The first one with a known signature that QImage can also
    // load wins.
    QList<QByteArray> candidates;
    if (size != 0xFFFFFFFF && size > 0 && size <= quint32(rest.size() - 4))
        candidates.append(rest.mid(4, size));
    candidates.append(rest);
    candidates.append(rest.mid(4));
    for (const QByteArray &candidate : candidates) {
        if (!looksLikeImage(candidate))
            continue;
        QImage probe;
        if (probe.loadFromData(candidate))
            return candidate;
    }
    return {};
}

namespace {

// Reads one design from decoded XML text in a single pass. Each read* method starts on an
// element's start token and leaves the reader on its end token, which the readNextStartElement
// loops rely on; elements no reader understands are captured instead.
class Reader
{
public:
    Reader(const QString &xml, const QString &source)
        : m_xml(xml)
        , m_source(source)
    {
    }

    Report read()
    {
        Report report;
        // Cleared so a design without ScriptText has no script text, whatever a fresh Report
        // holds.
        report.scriptText.clear();
        // A premature end with no root element means empty input and gets the plain message; any
        // other XML error is reported with its line and column.
        if (!m_xml.readNextStartElement()) {
            if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                failXml();
            fail(QStringLiteral("Tasarım dosyası boş ya da XML değil"));
        }
        // The root's name is compared case-insensitively, whereas the child tags below are matched
        // exactly.
        if (m_xml.name().compare(QLatin1String("TfrxReport"), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("Tasarım değil: kök öğe %1").arg(m_xml.name().toString()));
        Attrs a(m_xml.attributes());
        report.scriptLanguage = a.take(QStringLiteral("ScriptLanguage"), report.scriptLanguage);
        report.scriptText = normalizeLines(a.take(QStringLiteral("ScriptText.Text")));
        noteEvents(a, QStringLiteral("TfrxReport"));
        report.extra = a.rest();
        int pagesRead = 0;
        while (m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            if (tag == QLatin1String("Datasets")) {
                readDatasets(report);
            } else if (tag == QLatin1String("Variables")) {
                readVariables(report);
            } else if (tag == QLatin1String("TfrxReportPage")
                || tag == QLatin1String("TfrxDMPPage")) {
                report.pages.push_back(readPage(tag == QLatin1String("TfrxDMPPage")));
                ++pagesRead;
            } else {
                if (tag == QLatin1String("TfrxDialogPage"))
                    note(QStringLiteral("iletişim sayfası %1")
                             .arg(m_xml.attributes().value(QLatin1String("Name")).toString()));
                const bool dataPage = tag == QLatin1String("TfrxDataPage");
                // Any other top-level element is kept as XML together with the count of pages read
                // before it, so it can be written back in its place among the pages.
                const QString xml = capture(dataPage);
                report.keptXml.append({ pagesRead, xml });
            }
        }
        // readNextStartElement also stops on errors, so an error only shows after the loop.
        if (m_xml.hasError())
            failXml();
        // The script note goes before the notes made while reading, and the event note after them.
        if (!isEmptyScript(report.scriptText))
            m_notes.prepend(QStringLiteral("betik (%1)").arg(report.scriptLanguage));
        if (!m_events.isEmpty())
            m_notes.append(
                QStringLiteral("betik olayları: %1").arg(m_events.join(QStringLiteral(", "))));
        return report;
    }

    // Empty when nothing was noted; otherwise a heading followed by one dashed line per note.
    QString notShown() const
    {
        if (m_notes.isEmpty())
            return {};
        return QStringLiteral("Tasarımın şu bölümleri gösterilmeyecek:\n- ")
            + m_notes.join(QStringLiteral("\n- "));
    }

private:
    [[noreturn]] void fail(const QString &message)
    {
        throw Error(Error::Design, message, m_source);
    }

    [[noreturn]] void failXml()
    {
        fail(QStringLiteral("XML okunamadı: satır %1, sütun %2: %3")
                 .arg(m_xml.lineNumber())
                 .arg(m_xml.columnNumber())
                 .arg(m_xml.errorString()));
    }

    void note(const QString &text) { m_notes.append(text); }

    void noteEvents(const Attrs &a, const QString &owner)
    {
        for (const QString &e : a.events())
            m_events.append(owner + QLatin1Char('.') + e);
    }

    // Whitespace is removed before comparing, so "begin end." in any layout counts as no script.
    static bool isEmptyScript(QString text)
    {
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text.isEmpty() || text.compare(QLatin1String("beginend."), Qt::CaseInsensitive) == 0;
    }

    // The element at the reader, as XML text, read to its end. Components on the data page are
    // named in the message.
    QString capture(bool noteChildren)
    {
        // Starts on the element's start token and stops on its matching end token, so the caller's
        // loop carries on with the next sibling. Whitespace-only text, comments and other token
        // kinds are dropped.
        QString out;
        QXmlStreamWriter w(&out);
        int depth = 0;
        do {
            switch (m_xml.tokenType()) {
            case QXmlStreamReader::StartElement:
                // At this point depth 1 means a direct child of the captured element.
                if (noteChildren && depth == 1)
                    note(QStringLiteral("veri bileşeni %1 (%2)")
                             .arg(m_xml.attributes().value(QLatin1String("Name")).toString(),
                                 m_xml.name().toString()));
                w.writeStartElement(m_xml.qualifiedName().toString());
                w.writeAttributes(m_xml.attributes());
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                w.writeEndElement();
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    w.writeCharacters(m_xml.text().toString());
                break;
            default:
                break;
            }
            if (depth == 0)
                break;
            m_xml.readNext();
        } while (!m_xml.atEnd());
        return out;
    }

    // Entries with neither name are skipped. Names are kept unique case-insensitively, and the
    // component map is keyed in lower case.
    void readDatasets(Report &report)
    {
        while (m_xml.readNextStartElement()) {
            Attrs a(m_xml.attributes());
            const QString component = a.take(QStringLiteral("DataSet"));
            const QString user = a.take(QStringLiteral("DataSetName"));
            const QString name = user.isEmpty() ? component : user;
            if (!name.isEmpty() && !report.dataSets.contains(name, Qt::CaseInsensitive))
                report.dataSets.append(name);
            if (!name.isEmpty() && !component.isEmpty())
                report.dataSetComponents.insert(name.toLower(), component);
            m_xml.skipCurrentElement();
        }
    }

    void readVariables(Report &report)
    {
        QString category;
        while (m_xml.readNextStartElement()) {
            Attrs a(m_xml.attributes());
            Variable v;
            v.name = a.take(QStringLiteral("Name"));
            v.value = a.take(QStringLiteral("Value"));
            // A name with a leading blank opens a category.
            if (v.name.startsWith(QLatin1Char(' ')))
                category = v.name.trimmed();
            // A category entry is stored as well, in its own category. Each later variable takes
            // the last category seen, and variables before any category get an empty one.
            v.category = category;
            report.variables.push_back(v);
            m_xml.skipCurrentElement();
        }
    }

    std::unique_ptr<Page> readPage(bool dotMatrix)
    {
        auto page = std::make_unique<Page>();
        page->dotMatrix = dotMatrix;
        Attrs a(m_xml.attributes());
        // All attributes are recorded as the file had them before any take().
        page->read = a.all();
        page->name = a.take(QStringLiteral("Name"), page->name);
        // Paper size and margins are clamped; missing values default to 210 and 297 for the paper,
        // 10 for each margin and 9 for PaperSize.
        page->paperWidth = std::clamp(a.number(QStringLiteral("PaperWidth"), 210), 10.0, 5000.0);
        page->paperHeight = std::clamp(a.number(QStringLiteral("PaperHeight"), 297), 10.0, 5000.0);
        page->paperSize = a.integer(QStringLiteral("PaperSize"), 9);
        page->landscape = a.take(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        page->leftMargin = std::clamp(a.number(QStringLiteral("LeftMargin"), 10), 0.0, 1000.0);
        page->rightMargin = std::clamp(a.number(QStringLiteral("RightMargin"), 10), 0.0, 1000.0);
        page->topMargin = std::clamp(a.number(QStringLiteral("TopMargin"), 10), 0.0, 1000.0);
        page->bottomMargin = std::clamp(a.number(QStringLiteral("BottomMargin"), 10), 0.0, 1000.0);
        page->titleBeforeHeader = a.boolean(QStringLiteral("TitleBeforeHeader"), true);
        page->resetPageNumbers = a.boolean(QStringLiteral("ResetPageNumbers"), false);
        page->font = readFont(a, QStringLiteral("Font."), Font());
        noteEvents(a, page->name);
        page->extra = a.rest();
        // A child is a band when bandKindFromClass knows its class, otherwise an object drawn with
        // the page font, otherwise it is captured into the page's keptXml.
        while (m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            BandKind kind;
            if (bandKindFromClass(tag, kind)) {
                page->bands.push_back(readBand(kind, *page));
                continue;
            }
            auto object = readObject(tag, page->font);
            if (object)
                page->objects.push_back(std::move(object));
            else
                page->keptXml.append(capture(false));
        }
        return page;
    }

    std::unique_ptr<Band> readBand(BandKind kind, const Page &page)
    {
        auto band = std::make_unique<Band>(kind);
        Attrs a(m_xml.attributes());
        band->read = a.all();
        band->name = a.take(QStringLiteral("Name"));
        band->left = position(a.number(QStringLiteral("Left"), 0));
        band->top = position(a.number(QStringLiteral("Top"), 0));
        // A band without a Width spans the page's printable width.
        band->width = extent(a.number(QStringLiteral("Width"), page.printableWidthPx()));
        band->height = extent(a.number(QStringLiteral("Height"), 20));
        band->visible = a.boolean(QStringLiteral("Visible"), true);
        band->stretched = a.boolean(QStringLiteral("Stretched"), false);
        band->startNewPage = a.boolean(QStringLiteral("StartNewPage"), false);
        band->keepTogether = a.boolean(QStringLiteral("KeepTogether"), false);
        band->dataSet = dataSetOf(a);
        band->rowCount = a.integer(QStringLiteral("RowCount"), 0);
        band->printIfDetailEmpty = a.boolean(QStringLiteral("PrintIfDetailEmpty"), false);
        band->condition = a.take(QStringLiteral("Condition"));
        band->reprintOnNewPage = a.boolean(QStringLiteral("ReprintOnNewPage"), false);
        band->printOnFirstPage = a.boolean(QStringLiteral("PrintOnFirstPage"), true);
        band->printOnLastPage = a.boolean(QStringLiteral("PrintOnLastPage"), true);
        band->child = a.take(QStringLiteral("Child"));
        noteEvents(a, band->name);
        band->extra = a.rest();
        // Page headers and footers are printed in place, outside the flow a sub-report grows in.
        m_flowBand = kind != BandKind::PageHeader && kind != BandKind::PageFooter
            && kind != BandKind::ColumnHeader && kind != BandKind::ColumnFooter
            && kind != BandKind::Overlay;
        while (m_xml.readNextStartElement()) {
            auto object = readObject(m_xml.name().toString(), page.font);
            if (object)
                band->objects.push_back(std::move(object));
            else
                band->keptXml.append(capture(false));
        }
        // Reset after the band, so objects placed directly on the page are not treated as being in
        // the flow.
        m_flowBand = false;
        return band;
    }

    // Null (and the element left for capture, named in the message) for a kind not shown.
    std::unique_ptr<ReportObject> readObject(const QString &tag, const Font &pageFont)
    {
        // Known kinds read their element to its end. For any other kind nothing is consumed and
        // the caller must capture the element, or the reader would be left inside it.
        std::unique_ptr<ReportObject> object;
        if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView")
            || tag == QLatin1String("TfrxDMPMemoView")) {
            object = readMemo(tag, pageFont);
        } else if (tag == QLatin1String("TfrxPictureView")) {
            object = readPicture();
        } else if (tag == QLatin1String("TfrxLineView") || tag == QLatin1String("TfrxDMPHLineView")
            || tag == QLatin1String("TfrxDMPVLineView")) {
            object = readLine(tag);
        } else if (tag == QLatin1String("TfrxShapeView")) {
            object = readShape();
        } else {
            const QString name = m_xml.attributes().value(QLatin1String("Name")).toString();
            QString what = QStringLiteral("tanınmayan nesne");
            if (tag == QLatin1String("TfrxOLEView"))
                what = QStringLiteral("OLE nesnesi");
            else if (tag == QLatin1String("TfrxRichView"))
                what = QStringLiteral("RTF nesnesi");
            else if (tag == QLatin1String("TfrxSubreport"))
                what = QStringLiteral("alt rapor");
            const QString page = m_xml.attributes().value(QLatin1String("Page")).toString();
            // Bar codes, and sub-reports in the bands of the page's flow, are kept as they came
            // and drawn by the engine.
            if (tag == QLatin1String("TfrxSubreport") && !page.isEmpty()) {
                // A sub-report naming a page is noted only when it sits outside the flow bands;
                // one without a Page attribute is noted like any unknown object.
                if (!m_flowBand)
                    note(QStringLiteral("alt rapor %1 (%2 sayfası ayrıca basılmaz)").arg(name, page));
            } else if (tag != QLatin1String("TfrxBarCodeView")
                && tag != QLatin1String("TfrxBarcode2DView")) {
                note(QStringLiteral("%1 %2 (%3)").arg(what, name, tag));
            }
            return nullptr;
        }
        return object;
    }

    // Child elements of an object that carry more of it (highlights, formats); others are
    // skipped.
    template <class F> void readChildren(F &&handle)
    {
        // A handler returns true once it has read the element to its end; returning false gets the
        // element skipped.
        while (m_xml.readNextStartElement()) {
            const QString tag = m_xml.name().toString();
            if (!handle(tag))
                m_xml.skipCurrentElement();
        }
    }

    std::unique_ptr<ReportObject> readMemo(const QString &tag, const Font &pageFont)
    {
        auto memo = std::make_unique<Memo>();
        // Only memos of the other two classes record their class.
        if (tag != QLatin1String("TfrxMemoView"))
            memo->sourceClass = tag;
        Attrs a(m_xml.attributes());
        memo->read = a.all();
        memo->name = a.take(QStringLiteral("Name"));
        memo->geometry = readGeometry(a);
        memo->visible = a.boolean(QStringLiteral("Visible"), true);
        memo->text = normalizeLines(memoText(a));
        memo->dataSet = dataSetOf(a);
        memo->dataField = a.take(QStringLiteral("DataField"));
        memo->font = readFont(a, QStringLiteral("Font."), pageFont);
        // The memo's own font is always written out, so it no longer follows its parent's.
        a.take(QStringLiteral("ParentFont"));
        // The frame is read from its Frame.* attributes; a missing frame width defaults to 1.
        memo->frame = readFrame(a);
        memo->fill = readFill(a, QString());
        const QString h = a.take(QStringLiteral("HAlign"));
        memo->hAlign = h == QLatin1String("haRight") ? HAlign::Right
            : h == QLatin1String("haCenter")         ? HAlign::Center
            : h == QLatin1String("haBlock")          ? HAlign::Block
                                                     : HAlign::Left;
        const QString v = a.take(QStringLiteral("VAlign"));
        memo->vAlign = v == QLatin1String("vaBottom") ? VAlign::Bottom
            : v == QLatin1String("vaCenter")          ? VAlign::Center
                                                      : VAlign::Top;
        memo->wordWrap = a.boolean(QStringLiteral("WordWrap"), true);
        memo->autoWidth = a.boolean(QStringLiteral("AutoWidth"), false);
        const QString stretch = a.take(QStringLiteral("StretchMode"));
        memo->stretch = stretch == QLatin1String("smActualHeight") ? Memo::Stretch::ActualHeight
            : stretch == QLatin1String("smMaxHeight")              ? Memo::Stretch::MaxHeight
                                                                   : Memo::Stretch::None;
        memo->allowExpressions = a.boolean(QStringLiteral("AllowExpressions"), true);
        const QString delimiters = a.take(QStringLiteral("ExpressionDelimiters"));
        // The split is at the first comma, which must be neither the first nor the last character:
        // "[,]" gives "[" and "]", "<%,%>" gives "<%" and "%>". Otherwise the memo's own
        // delimiters stay.
        const int comma = delimiters.indexOf(QLatin1Char(','));
        if (comma > 0 && comma < delimiters.size() - 1) {
            memo->openDelimiter = delimiters.left(comma);
            memo->closeDelimiter = delimiters.mid(comma + 1);
        }
        memo->displayFormat = readDisplayFormat(a, QStringLiteral("DisplayFormat."));
        // The single highlight stored as attributes comes first. Highlights with blank conditions
        // are dropped, here and in the Highlights child below.
        if (a.has(QStringLiteral("Highlight.Condition"))) {
            Highlight hl = readHighlight(a, QStringLiteral("Highlight."), memo->font);
            if (!hl.condition.trimmed().isEmpty())
                memo->highlights.append(hl);
        }
        memo->hideZeros = a.boolean(QStringLiteral("HideZeros"), false);
        memo->suppressRepeated = a.boolean(QStringLiteral("SuppressRepeated"), false);
        memo->gapX = std::clamp(a.number(QStringLiteral("GapX"), 2), 0.0, 1000.0);
        memo->gapY = std::clamp(a.number(QStringLiteral("GapY"), 1), 0.0, 1000.0);
        memo->allowHtml = a.boolean(QStringLiteral("AllowHTMLTags"), false);
        if (memo->allowHtml) {
            // Tags beyond the simple ones are dropped from the text.
            static const QRegularExpression tag(QStringLiteral("</?\\s*([A-Za-z][A-Za-z0-9]*)"));
            static const QStringList simple { QStringLiteral("b"), QStringLiteral("i"),
                QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"),
                QStringLiteral("strong"), QStringLiteral("em"), QStringLiteral("font"),
                QStringLiteral("br") };
            QStringList dropped;
            // Tag names are lower-cased and listed once each, in the order they first appear.
            for (const auto &m : tag.globalMatch(memo->text)) {
                const QString name = m.captured(1).toLower();
                if (!simple.contains(name) && !dropped.contains(name))
                    dropped.append(name);
            }
            if (!dropped.isEmpty())
                note(QStringLiteral("HTML etiketleri <%1> (%2; yalnız b, i, u, s, font, br "
                                    "gösterilir)")
                         .arg(dropped.join(QStringLiteral(">, <")), memo->name));
        }
        noteEvents(a, memo->name);
        // rest() is taken before the children are read; each child element gets its own Attrs.
        memo->extra = a.rest();
        readChildren([&](const QString &child) {
            if (child == QLatin1String("Highlights")) {
                while (m_xml.readNextStartElement()) {
                    Attrs ha(m_xml.attributes());
                    Highlight hl = readHighlight(ha, QString(), memo->font);
                    if (!hl.condition.trimmed().isEmpty())
                        memo->highlights.append(hl);
                    m_xml.skipCurrentElement();
                }
                return true;
            }
            if (child == QLatin1String("Formats")) {
                bool first = true;
                // The first format replaces the one read from the memo's attributes; later ones go
                // to moreFormats.
                memo->formatList = true;
                while (m_xml.readNextStartElement()) {
                    Attrs fa(m_xml.attributes());
                    if (first)
                        memo->displayFormat = readDisplayFormat(fa, QString());
                    else
                        memo->moreFormats.append(readDisplayFormat(fa, QString()));
                    first = false;
                    m_xml.skipCurrentElement();
                }
                return true;
            }
            // Any other child is kept as XML. This handler always returns true, so no child of a
            // memo is skipped.
            memo->keptXml.append(capture(false));
            return true;
        });
        return memo;
    }

    std::unique_ptr<ReportObject> readPicture()
    {
        auto picture = std::make_unique<Picture>();
        Attrs a(m_xml.attributes());
        picture->read = a.all();
        picture->name = a.take(QStringLiteral("Name"));
        picture->geometry = readGeometry(a);
        picture->visible = a.boolean(QStringLiteral("Visible"), true);
        picture->fileLink = a.take(QStringLiteral("FileLink"));
        picture->dataSet = dataSetOf(a);
        picture->dataField = a.take(QStringLiteral("DataField"));
        picture->stretched = a.boolean(QStringLiteral("Stretched"), true);
        picture->keepAspectRatio = a.boolean(QStringLiteral("KeepAspectRatio"), true);
        picture->center = a.boolean(QStringLiteral("Center"), false);
        picture->frame = readFrame(a);
        const QString prop = a.take(QStringLiteral("Picture.PropData"));
        if (!prop.isEmpty()) {
            // The stored stream is hex text; its bytes are kept in propData whatever the picture
            // inside turns out to be.
            picture->propData = QByteArray::fromHex(prop.toLatin1());
            QString className;
            picture->imageData = imageFromPropData(picture->propData, &className);
            if (picture->imageData.isEmpty())
                note(QStringLiteral("resim %1 (%2 biçimi okunamadı)")
                         .arg(picture->name,
                             className.isEmpty() ? QStringLiteral("resim") : className));
        }
        noteEvents(a, picture->name);
        picture->extra = a.rest();
        // Child elements of a picture are skipped, not kept.
        m_xml.skipCurrentElement();
        return picture;
    }

    std::unique_ptr<ReportObject> readLine(const QString &tag)
    {
        auto line = std::make_unique<Line>();
        Attrs a(m_xml.attributes());
        line->read = a.all();
        line->name = a.take(QStringLiteral("Name"));
        line->geometry = readGeometry(a);
        line->visible = a.boolean(QStringLiteral("Visible"), true);
        line->diagonal = a.boolean(QStringLiteral("Diagonal"), false);
        line->frame = readFrame(a);
        // Dot-matrix lines are forced flat, horizontal or vertical, by zeroing one dimension.
        if (tag == QLatin1String("TfrxDMPHLineView"))
            line->geometry.setHeight(0);
        else if (tag == QLatin1String("TfrxDMPVLineView"))
            line->geometry.setWidth(0);
        noteEvents(a, line->name);
        line->extra = a.rest();
        m_xml.skipCurrentElement();
        return line;
    }

    std::unique_ptr<ReportObject> readShape()
    {
        auto shape = std::make_unique<Shape>();
        Attrs a(m_xml.attributes());
        shape->read = a.all();
        shape->name = a.take(QStringLiteral("Name"));
        shape->geometry = readGeometry(a);
        shape->visible = a.boolean(QStringLiteral("Visible"), true);
        const QString form = a.take(QStringLiteral("Shape"));
        static const std::pair<const char *, Shape::Form> forms[]
            = { { "skRoundRectangle", Shape::Form::RoundRectangle },
                  { "skEllipse", Shape::Form::Ellipse }, { "skTriangle", Shape::Form::Triangle },
                  { "skDiamond", Shape::Form::Diamond }, { "skDiagonal1", Shape::Form::Diagonal1 },
                  { "skDiagonal2", Shape::Form::Diagonal2 } };
        // Names are matched exactly; no match leaves Shape's own default form.
        for (const auto &[text, value] : forms)
            if (form == QLatin1String(text))
                shape->form = value;
        shape->fill = readFill(a, QString());
        shape->frame = readFrame(a);
        shape->curve = a.number(QStringLiteral("Curve"), 0);
        noteEvents(a, shape->name);
        shape->extra = a.rest();
        m_xml.skipCurrentElement();
        return shape;
    }

    QXmlStreamReader m_xml;
    QString m_source;
    // Holds the texts for notShown, in the order they were found.
    QStringList m_notes;
    // Holds handlers as "owner.event"; read() joins them into one note at the end.
    QStringList m_events;
    // True only while the children of a flow band are being read.
    bool m_flowBand = false;
};

} // namespace

namespace {

// True when the whole byte run decodes as UTF-8 without an error.
bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes); // decoded only when taken
    return !utf8.hasError();
}

bool ascii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
}

// The code page a file's values fall back to: the one its declaration names, else the Cyrillic
// one for a file whose other texts are Cyrillic, else the Turkish one.
QByteArray fallbackCodePage(const QByteArray &bytes, const QString &utf8Texts)
{
    // Only the first 200 bytes are searched for an encoding in the XML declaration. A UTF-8 name
    // is ignored, since UTF-8 decoding has already failed, and so is a code page the sys layer
    // does not know.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]{1,40})[\"']"));
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(bytes.left(200)));
    if (m.hasMatch()) {
        const QByteArray name = m.captured(1).toLatin1();
        if (name.compare("utf-8", Qt::CaseInsensitive) != 0
            && name.compare("utf8", Qt::CaseInsensitive) != 0
            && sys::codePageKnown(name.constData()))
            return name;
    }
    // Counts characters in U+0400–U+04FF against other non-ASCII characters in the values that
    // were valid UTF-8. A tie, including no such text at all, gives CP1254.
    int cyrillic = 0, latin = 0;
    for (const QChar c : utf8Texts) {
        if (c.unicode() >= 0x400 && c.unicode() <= 0x4FF)
            ++cyrillic;
        else if (c.unicode() >= 0x80)
            ++latin;
    }
    return cyrillic > latin ? QByteArray("CP1251") : QByteArray("CP1254");
}

// The attribute (and its element) whose value starts at `at`, for the message.
QString valueOwner(const QByteArray &bytes, qsizetype at)
{
    // Walks back from the value past the quote, '=' and spaces, then over the attribute's letters,
    // digits, dots and underscores. The element is the name after the last '<' before that.
    // `Font.Name="x"` in a TfrxMemoView gives "Font.Name (TfrxMemoView)"; a value not preceded by
    // a quote is element text.
    qsizetype i = at - 1; // the opening quote
    if (i < 0 || (bytes.at(i) != '"' && bytes.at(i) != '\''))
        return QStringLiteral("metin");
    --i;
    while (i >= 0 && (bytes.at(i) == '=' || bytes.at(i) == ' '))
        --i;
    qsizetype end = i + 1;
    while (i >= 0 && (std::isalnum(quint8(bytes.at(i))) || bytes.at(i) == '.' || bytes.at(i) == '_'))
        --i;
    const QString attribute = QString::fromLatin1(bytes.mid(i + 1, end - i - 1));
    const qsizetype open = bytes.lastIndexOf('<', i);
    QString element;
    if (open >= 0) {
        qsizetype e = open + 1;
        while (e < bytes.size() && std::isalnum(quint8(bytes.at(e))))
            ++e;
        element = QString::fromLatin1(bytes.mid(open + 1, e - open - 1));
    }
    return element.isEmpty() ? attribute : QStringLiteral("%1 (%2)").arg(attribute, element);
}

// An `&` that starts no entity is the character itself, as the other program reads and writes
// it (`Caption="&Rapor"`); comments, CDATA and processing instructions are left as they are.
QString escapeBareAmpersands(const QString &xml)
{
    // Without any ampersand there is nothing to change.
    if (!xml.contains(QLatin1Char('&')))
        return xml;
    // \G together with AnchorAtOffsetMatchOption makes an entity match only when it starts at the
    // ampersand itself.
    static const QRegularExpression entity(QStringLiteral(
        "\\G&(?:amp|lt|gt|quot|apos|#[0-9]{1,7}|#x[0-9A-Fa-f]{1,6});"));
    QString out;
    out.reserve(xml.size() + 64);
    qsizetype i = 0;
    const qsizetype n = xml.size();
    while (i < n) {
        const QChar c = xml.at(i);
        if (c == QLatin1Char('<')) {
            struct Skip
            {
                const char *open;
                const char *close;
            };
            static const Skip skips[]
                = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };
            bool skipped = false;
            for (const Skip &s : skips) {
                if (QStringView(xml).mid(i).startsWith(QLatin1String(s.open))) {
                    qsizetype end = xml.indexOf(QLatin1String(s.close), i);
                    // An unterminated comment, CDATA section or instruction runs to the end of the
                    // text.
                    end = end < 0 ? n : end + qsizetype(std::strlen(s.close));
                    out += QStringView(xml).mid(i, end - i);
                    i = end;
                    skipped = true;
                    break;
                }
            }
            if (skipped)
                continue;
        } else if (c == QLatin1Char('&')) {
            if (!entity.match(xml, i, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption)
                     .hasMatch()) {
                // "&Rapor" becomes "&amp;Rapor", while "&amp;" and "&#231;" are left as they are.
                out += QLatin1String("&amp;");
                ++i;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString decodeDesign(const QByteArray &bytes, QStringList *fallbacks)
{
    // A byte order mark in either order means UTF-16, and the decoder takes the byte order from
    // the mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // A file that is entirely valid UTF-8 is taken as is, less a leading byte order mark.
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Older designers write the texts as UTF-8 and a printer name or another value in the
    // system's code page: each value is UTF-8 when it is valid UTF-8, else in the fallback code
    // page. Markup is ASCII, so quotes and angle brackets bound the values.
    std::vector<std::pair<qsizetype, qsizetype>> segments;
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Splits the bytes at quotes and angle brackets. Each delimiter becomes its own one-byte
    // segment and the runs between are values or markup, so a stray byte affects only its own run.
    // The UTF-8 mark bytes are left out.
    for (qsizetype i = start; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes.at(i) == '"' || bytes.at(i) == '\'' || bytes.at(i) == '<'
            || bytes.at(i) == '>') {
            if (i > start)
                segments.emplace_back(start, i - start);
            if (i < bytes.size())
                segments.emplace_back(i, 1);
            start = i + 1;
        }
    }
    QString utf8Texts;
    std::vector<char> kinds(segments.size(), 'a'); // a: ASCII, u: UTF-8, c: code page
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const QByteArray piece = bytes.mid(segments[s].first, segments[s].second);
        // ASCII segments decode the same either way. The others are sorted into valid UTF-8 and
        // code-page text, and the UTF-8 ones feed the Cyrillic count.
        if (ascii(piece))
            continue;
        if (validUtf8(piece)) {
            kinds[s] = 'u';
            utf8Texts += QString::fromUtf8(piece);
        } else {
            kinds[s] = 'c';
        }
    }
    const QByteArray codePage = fallbackCodePage(bytes, utf8Texts);
    // Owners are reported only when the file also has valid non-ASCII UTF-8; a file written wholly
    // in a code page decodes without a message.
    const bool mixed = !utf8Texts.isEmpty();
    QString out;
    out.reserve(bytes.size());
    QStringList owners;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const QByteArray piece = bytes.mid(segments[s].first, segments[s].second);
        if (kinds[s] == 'a') {
            out += QString::fromLatin1(piece);
        } else if (kinds[s] == 'u') {
            out += QString::fromUtf8(piece);
        } else {
            try {
                out += sys::decode(piece, codePage.constData());
            } catch (const sys::CodePageError &) {
                // If the sys layer refuses the code page, decodeUtf8OrWindows1254 decodes the
                // piece instead.
                out += sys::decodeUtf8OrWindows1254(piece);
            }
            const QString owner = valueOwner(bytes, segments[s].first);
            if (mixed && !owners.contains(owner))
                owners.append(owner);
        }
    }
    if (fallbacks && !owners.isEmpty())
        fallbacks->append(QStringLiteral("UTF-8 olmayan değerler %1 kod sayfasıyla okundu: %2")
                              .arg(QString::fromLatin1(codePage), owners.join(QStringLiteral(", "))));
    return out;
}

Report readDesign(const QByteArray &xml, QString *notShown, const QString &source)
{
    // Bytes 1F 8B start a gzip stream, so compressed designs are refused before any decoding.
    if (xml.startsWith("\x1f\x8b"))
        throw Error(Error::Design, QStringLiteral("Sıkıştırılmış tasarım açılamaz"), source);
    QStringList fallbacks;
    Reader reader(escapeBareAmpersands(decodeDesign(xml, &fallbacks)), source);
    Report report = reader.read();
    // The Reader's notes come first, then the code-page messages after a blank line.
    if (notShown) {
        *notShown = reader.notShown();
        if (!fallbacks.isEmpty())
            *notShown += (notShown->isEmpty() ? QString() : QStringLiteral("\n\n"))
                + fallbacks.join(QLatin1Char('\n'));
    }
    return report;
}

Report loadDesign(const QString &path, QString *notShown)
{
    // The whole file is read into memory. If it cannot be opened, the error carries the path as
    // its source.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::Design,
            QStringLiteral("Tasarım dosyası açılamadı: %1").arg(file.errorString()), path);
    return readDesign(file.readAll(), notShown, path);
}

} // namespace report
