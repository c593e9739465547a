/*
 * Turns a Report into design-file XML and saves it. Writer walks the report, then its pages, bands
 * and objects, and writes each element's attributes in a fixed order. begin() points m_read at the
 * attributes that element had when it was read, so the put helpers write the file's own spelling
 * wherever it still means the value, and most defaults are left out unless the file already had
 * them. Parts kept as raw XML are streamed back through the same writer. writeDesign then turns
 * marked bytes into Memo.UTF8 entities, and saveDesign writes the result to disk in a single
 * commit.
 */
#include "platform/report/Error.h"
#include "platform/report/Fr3.h"
#include "platform/report/Fr3Values.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Fixed five decimals, then trailing zeros and a bare point are dropped. So 12.5 becomes
// "12.50000" and then "12.5", and 3.0 becomes "3". A tiny negative such as -0.000001 becomes
// "-0.00000", then "-0", and is finally written as "0".
QString number(double v)
{
    QString s = QString::number(v, 'f', 5);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString boolean(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Multi-line values in the file use CRLF, so each LF in the model text is widened to CRLF here.
QString crlf(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Memo.UTF8 is written as the other program writes it, each UTF-8 byte past ASCII an entity
// (`&#196;&#177;`). The XML writer escapes characters but writes no entity of its own choosing,
// so those bytes go through it as private-use characters and become entities afterwards.
constexpr char16_t byteMark = 0xE000;

// Bytes below 0x80 stay as plain characters. Every other UTF-8 byte b becomes U+E000+b, which
// falls in U+E080..U+E0FF. For example "ı" (U+0131) is the bytes C4 B1, becomes U+E0C4 U+E0B1, and
// byteEntities later turns those into "&#196;&#177;".
QString utf8Marked(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out += quint8(b) < 0x80 ? QChar(char16_t(quint8(b))) : QChar(char16_t(byteMark + quint8(b)));
    return out;
}

// Inside Memo.UTF8 values every character past ASCII is a marked byte (U+E080..U+E0FF, three
// UTF-8 bytes each).
QByteArray byteEntities(const QByteArray &xml)
{
    // The leading space and the trailing quote make the key match only an attribute named exactly
    // Memo.UTF8, not Memo.UTF8W.
    static const QByteArray key(" Memo.UTF8=\"");
    if (!xml.contains(key))
        return xml;
    QByteArray out;
    // Each marked byte is three bytes in the XML and at most six as an entity ("&#255;"), so a
    // quarter of headroom is reserved to limit regrowth.
    out.reserve(xml.size() + xml.size() / 4);
    qsizetype from = 0;
    for (qsizetype at = xml.indexOf(key); at >= 0; at = xml.indexOf(key, from)) {
        const qsizetype begin = at + key.size();
        // The writer escapes quotes inside attribute values, so the first raw quote ends the
        // value. If no quote is found, the scan runs to the end of the data.
        qsizetype end = xml.indexOf('"', begin);
        if (end < 0)
            end = xml.size();
        out += xml.mid(from, begin - from);
        for (qsizetype i = begin; i < end; ++i) {
            const quint8 c = quint8(xml.at(i));
            // A marked character encodes as EE 82 xx or EE 83 xx. Decoding EE 83 84 gives 0xE000 |
            // (0x03 << 6) | 0x04 = 0xE0C4, which is written as "&#196;". Other three-byte
            // sequences starting with EE are copied through unchanged.
            if (c == 0xEE && i + 2 < end) {
                const char16_t unit = char16_t(((c & 0x0F) << 12) | ((quint8(xml.at(i + 1)) & 0x3F) << 6)
                    | (quint8(xml.at(i + 2)) & 0x3F));
                if (unit >= byteMark + 0x80 && unit <= byteMark + 0xFF) {
                    out += "&#" + QByteArray::number(unit - byteMark) + ';';
                    i += 2;
                    continue;
                }
            }
            out += char(c);
        }
        from = end;
    }
    out += xml.mid(from);
    return out;
}

// Writes one whole report into the byte array passed in. The helpers depend on m_read, so an
// element's attributes must be written between its begin() and its first child element.
class Writer
{
public:
    // The buffer writes straight into the caller's array. Two-space auto-indentation sets the
    // layout of the output.
    explicit Writer(QByteArray *out)
        : m_buffer(out)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_xml.setDevice(&m_buffer);
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const Report &report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("TfrxReport"));
        // Version comes from the report's extra attributes when the file gave one, and is then
        // skipped in the extra() call below so it is not written twice.
        attr(QStringLiteral("Version"), QStringLiteral("5.0"), report.extra);
        m_xml.writeAttribute(QStringLiteral("ScriptLanguage"), report.scriptLanguage);
        m_xml.writeAttribute(QStringLiteral("ScriptText.Text"),
            crlf(
                report.scriptText.isEmpty() ? QStringLiteral("begin\n\nend.") : report.scriptText));
        extra(report.extra, { QStringLiteral("Version") });

        // Maps lower-cased dataset names to their component names. dataSet() uses this map too,
        // and a name with no entry stands for its own component.
        m_components = report.dataSetComponents;
        m_xml.writeStartElement(QStringLiteral("Datasets"));
        for (const QString &name : report.dataSets) {
            m_xml.writeStartElement(QStringLiteral("item"));
            m_xml.writeAttribute(
                QStringLiteral("DataSet"), m_components.value(name.toLower(), name));
            m_xml.writeAttribute(QStringLiteral("DataSetName"), name);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("Variables"));
        for (const Variable &v : report.variables) {
            m_xml.writeStartElement(QStringLiteral("item"));
            m_xml.writeAttribute(QStringLiteral("Name"), v.name);
            // Value is left out only when it is empty and the name starts with a space. Every
            // other variable gets the attribute, even when it is empty.
            if (!v.value.isEmpty() || !v.name.startsWith(QLatin1Char(' ')))
                m_xml.writeAttribute(QStringLiteral("Value"), v.value);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();

        int pageIndex = 0;
        // A kept part goes right before the page whose index equals its position. With two pages,
        // position 0 goes before the first page, and positions 2 and above go after the last page,
        // in the loop that follows.
        auto writeKept = [&](int before) {
            for (const auto &[position, xml] : report.keptXml)
                if (position == before)
                    kept(xml);
        };
        for (const auto &page : report.pages) {
            writeKept(pageIndex);
            writePage(*page);
            ++pageIndex;
        }
        for (const auto &[position, xml] : report.keptXml)
            if (position >= pageIndex)
                kept(xml);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // The attributes of the element being written as the file had them.
    void begin(const QString &tag, const ReadAttributes &read)
    {
        m_xml.writeStartElement(tag);
        m_read = &read;
    }

    // Looks names up without regard to case and returns the first match. It returns nothing when
    // no element attributes are set, as happens inside Highlights and Formats items, so everything
    // there is written from the model.
    const QString *had(const QString &name) const
    {
        if (!m_read)
            return nullptr;
        for (const auto &[n, v] : *m_read)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }

    void put(const QString &name, const QString &value) { m_xml.writeAttribute(name, value); }

    // The file's own text wherever it reads as the value to write.
    void putNumber(const QString &name, double value)
    {
        double old = 0;
        // The old text is kept, with any comma made a point, only if it parses to exactly this
        // value. So "10.0" stays "10.0" instead of becoming "10", and "37,5" is written as "37.5".
        if (const QString *text = had(name); text && designNumber(*text, old) && old == value) {
            QString same = text->trimmed();
            same.replace(QLatin1Char(','), QLatin1Char('.'));
            put(name, same);
            return;
        }
        put(name, number(value));
    }

    void putInt(const QString &name, qint64 value)
    {
        double old = 0;
        // The parsed double is compared with the integer, so a text like "3" is kept for 3 while a
        // text that parses to a different number is replaced.
        if (const QString *text = had(name); text && designNumber(*text, old) && old == value) {
            put(name, text->trimmed());
            return;
        }
        put(name, QString::number(value));
    }

    void putBool(const QString &name, bool value)
    {
        if (const QString *text = had(name)) {
            const QString t = text->trimmed();
            // Only "True" in any case, or "1", reads as true, and any other non-empty text reads
            // as false. A matching text is written back untrimmed, so "1" stays "1" and "0" stays
            // "0".
            const bool old = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                || t == QLatin1String("1");
            if (old == value && !t.isEmpty()) {
                put(name, *text);
                return;
            }
        }
        put(name, boolean(value));
    }

    void putColor(const QString &name, const QColor &value)
    {
        QColor old;
        if (const QString *text = had(name); text && colorFromText(*text, old)
            && (old == value || (!old.isValid() && (!value.isValid() || value.alpha() == 0)))) {
            put(name, *text);
            return;
        }
        put(name, QString::number(colorToDelphi(value)));
    }

    // A text the file wrote as one of its own spellings, read back by `same`.
    template <class Same> void putAs(const QString &name, const QString &value, Same same)
    {
        // The old spelling is kept whenever `same` accepts it. An example is "fsBold, fsItalic"
        // kept for style bits 3 instead of the written "3".
        if (const QString *text = had(name); text && same(*text)) {
            put(name, *text);
            return;
        }
        put(name, value);
    }

    // Writes `fallback` unless the file gave its own value in `extra`.
    void attr(const QString &name, const QString &fallback, const ExtraAttributes &extras)
    {
        // Unlike had(), this match is case-sensitive and looks only at the element's extra
        // attributes.
        for (const auto &[n, v] : extras)
            if (n == name) {
                m_xml.writeAttribute(n, v);
                return;
            }
        m_xml.writeAttribute(name, fallback);
    }

    // A number the saving machine wrote with a decimal comma goes back with a point.
    static QString pointed(const QString &value)
    {
        double n = 0;
        // Only a text with a comma, no point, and a valid parse is changed. So "1,5" becomes
        // "1.5", while "1,234.5" and non-numeric text such as "a,b" pass through as they are.
        if (value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('.'))
            && designNumber(value, n)) {
            QString out = value.trimmed();
            out.replace(QLatin1Char(','), QLatin1Char('.'));
            return out;
        }
        return value;
    }

    void extra(const ExtraAttributes &extras, const QStringList &skip = {})
    {
        // Extra attributes are written after the known ones, in their stored order. Any whose name
        // is in `skip` (exact match) is left out.
        for (const auto &[n, v] : extras)
            if (!skip.contains(n))
                m_xml.writeAttribute(n, pointed(v));
    }

    // XML of a part kept as it came.
    void kept(const QString &xml)
    {
        // The fragment is rebuilt token by token, so it takes the surrounding indentation and
        // numeric attributes go through pointed(). Comments, processing instructions and
        // whitespace-only text are dropped by the default case.
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            switch (r.tokenType()) {
            case QXmlStreamReader::StartElement:
                m_xml.writeStartElement(r.qualifiedName().toString());
                for (const QXmlStreamAttribute &a : r.attributes())
                    m_xml.writeAttribute(
                        a.qualifiedName().toString(), pointed(a.value().toString()));
                break;
            case QXmlStreamReader::EndElement:
                m_xml.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (!r.isWhitespace())
                    m_xml.writeCharacters(r.text().toString());
                break;
            default:
                break;
            }
        }
    }

    void geometry(const ReportObject &o)
    {
        put(QStringLiteral("Name"), o.name);
        putNumber(QStringLiteral("Left"), o.geometry.left());
        putNumber(QStringLiteral("Top"), o.geometry.top());
        putNumber(QStringLiteral("Width"), o.geometry.width());
        putNumber(QStringLiteral("Height"), o.geometry.height());
        // Visible defaults to true, so it is written only when false or when the file had it.
        if (!o.visible || had(QStringLiteral("Visible")))
            putBool(QStringLiteral("Visible"), o.visible);
    }

    void font(const Font &f, const QString &prefix)
    {
        putInt(prefix + QStringLiteral("Charset"), f.charset);
        putColor(prefix + QStringLiteral("Color"), f.color);
        // Size is used only for a font the file gave by Size and not by Height. Otherwise Height
        // is written as negative pixels at 96 dpi: 10 pt gives -round(13.33), which is "-13". An
        // old Height is kept if it reads back as the same point size.
        if (had(prefix + QStringLiteral("Size")) && !had(prefix + QStringLiteral("Height"))) {
            putNumber(prefix + QStringLiteral("Size"), f.size);
        } else {
            putAs(prefix + QStringLiteral("Height"), QString::number(-qRound(f.size * 96.0 / 72.0)),
                [&](const QString &old) {
                    double h = 0;
                    return designNumber(old, h) && fontPointsFromHeight(h) == f.size;
                });
        }
        put(prefix + QStringLiteral("Name"), f.name);
        // Packs the flags with the same bit layout that fontStyleBits reads, so bold and italic
        // give 3.
        const int style
            = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
        putAs(prefix + QStringLiteral("Style"), QString::number(style),
            [&](const QString &old) { return fontStyleBits(old) == style; });
    }

    void frame(const Frame &f, bool sides = true)
    {
        // Black is the default frame colour and is written only when the file named a colour.
        if (f.color != QColor(Qt::black) || had(QStringLiteral("Frame.Color")))
            putColor(QStringLiteral("Frame.Color"), f.color);
        static const std::pair<Qt::PenStyle, const char *> styles[]
            = { { Qt::SolidLine, "fsSolid" }, { Qt::DashLine, "fsDash" }, { Qt::DotLine, "fsDot" },
                  { Qt::DashDotLine, "fsDashDot" }, { Qt::DashDotDotLine, "fsDashDotDot" } };
        // The table holds the only styles that get written. A solid line is written only when the
        // file had Frame.Style, and a pen style not in the table writes no attribute at all.
        for (const auto &[style, text] : styles)
            if (f.style == style && (style != Qt::SolidLine || had(QStringLiteral("Frame.Style"))))
                putAs(QStringLiteral("Frame.Style"), QLatin1String(text),
                    [&](const QString &old) { return penStyleFromText(old) == f.style; });
        // Lines and shapes pass sides=false and write Frame.Typ themselves.
        if (sides && (f.sides || had(QStringLiteral("Frame.Typ"))))
            putAs(QStringLiteral("Frame.Typ"), QString::number(f.sides),
                [&](const QString &old) { return frameSides(old) == f.sides; });
        if (f.width != 1 || had(QStringLiteral("Frame.Width")))
            putNumber(QStringLiteral("Frame.Width"), f.width);
    }

    void displayFormat(const DisplayFormat &f, const QString &prefix)
    {
        // A null QChar means no separator was set, so no attribute is written.
        if (!f.decimalSeparator.isNull())
            put(prefix + QStringLiteral("DecimalSeparator"), QString(f.decimalSeparator));
        if (!f.thousandSeparator.isNull())
            put(prefix + QStringLiteral("ThousandSeparator"), QString(f.thousandSeparator));
        if (!f.formatStr.isEmpty() || had(prefix + QStringLiteral("FormatStr")))
            put(prefix + QStringLiteral("FormatStr"), f.formatStr);
        static const char *const kinds[] = { "fkText", "fkNumeric", "fkDateTime", "fkBoolean" };
        // Kinds are written by indexing the table with the enum value, and Text, the default, is
        // left out unless the file had it.
        if (f.kind != DisplayFormat::Text || had(prefix + QStringLiteral("Kind")))
            put(prefix + QStringLiteral("Kind"), QLatin1String(kinds[f.kind]));
    }

    // A dataset as the file named it: its component where the name still stands.
    void dataSet(const QString &name)
    {
        const QString *component = had(QStringLiteral("DataSet"));
        const QString *user = had(QStringLiteral("DataSetName"));
        // The file's component name is kept only when the name still matches, checked against
        // DataSetName if the file had one and against DataSet otherwise. If it does not match, the
        // component comes from the report-level map.
        const bool same = user ? user->compare(name, Qt::CaseInsensitive) == 0
                               : component && component->compare(name, Qt::CaseInsensitive) == 0;
        if (same && component)
            put(QStringLiteral("DataSet"), *component);
        else
            put(QStringLiteral("DataSet"), m_components.value(name.toLower(), name));
        put(QStringLiteral("DataSetName"), name);
    }

    void highlight(const Highlight &h, const QString &prefix)
    {
        // These four flags default to true, so each is written only when false or present in the
        // file.
        if (!h.active || had(prefix + QStringLiteral("Active")))
            putBool(prefix + QStringLiteral("Active"), h.active);
        if (!h.applyFont || had(prefix + QStringLiteral("ApplyFont")))
            putBool(prefix + QStringLiteral("ApplyFont"), h.applyFont);
        if (!h.applyFill || had(prefix + QStringLiteral("ApplyFill")))
            putBool(prefix + QStringLiteral("ApplyFill"), h.applyFill);
        if (!h.visible || had(prefix + QStringLiteral("Visible")))
            putBool(prefix + QStringLiteral("Visible"), h.visible);
        font(h.font, prefix + QStringLiteral("Font."));
        // The fill goes under Fill.BackColor if the file used that name. Color is written when
        // Fill.BackColor is absent, or when the file had Color too. With no attributes set, as in
        // list items, only Color is written.
        if (had(prefix + QStringLiteral("Fill.BackColor")))
            putColor(prefix + QStringLiteral("Fill.BackColor"), h.fill);
        if (!had(prefix + QStringLiteral("Fill.BackColor"))
            || had(prefix + QStringLiteral("Color")))
            putColor(prefix + QStringLiteral("Color"), h.fill);
        put(prefix + QStringLiteral("Condition"), h.condition);
    }

    void writeKeptChildren(const ReportObject &o)
    {
        for (const QString &xml : o.keptXml)
            kept(xml);
    }

    void writeMemo(const Memo &m)
    {
        begin(m.className(), m.read);
        geometry(m);
        if (m.autoWidth || had(QStringLiteral("AutoWidth")))
            putBool(QStringLiteral("AutoWidth"), m.autoWidth);
        if (!m.allowExpressions || had(QStringLiteral("AllowExpressions")))
            putBool(QStringLiteral("AllowExpressions"), m.allowExpressions);
        if (m.allowHtml || had(QStringLiteral("AllowHTMLTags")))
            putBool(QStringLiteral("AllowHTMLTags"), m.allowHtml);
        // When the file had both names, Fill.BackColor carries the fill and Color gets an invalid
        // colour. putColor then keeps the file's "no colour" text for it.
        const bool backColor = had(QStringLiteral("Fill.BackColor"));
        if (backColor)
            putColor(QStringLiteral("Fill.BackColor"), m.fill);
        if ((m.fill.isValid() && !backColor) || had(QStringLiteral("Color")))
            putColor(QStringLiteral("Color"), backColor ? QColor() : m.fill);
        if (!m.dataField.isEmpty() || had(QStringLiteral("DataField")))
            put(QStringLiteral("DataField"), m.dataField);
        if (!m.dataSet.isEmpty())
            dataSet(m.dataSet);
        // With a format list, the main format is written as the first Formats item below instead
        // of as DisplayFormat.* attributes.
        if (!m.formatList)
            displayFormat(m.displayFormat, QStringLiteral("DisplayFormat."));
        if (m.openDelimiter != QLatin1String("[") || m.closeDelimiter != QLatin1String("]")
            || had(QStringLiteral("ExpressionDelimiters")))
            put(QStringLiteral("ExpressionDelimiters"),
                m.openDelimiter + QLatin1Char(',') + m.closeDelimiter);
        font(m.font, QStringLiteral("Font."));
        frame(m.frame);
        if (m.gapX != 2 || had(QStringLiteral("GapX")))
            putNumber(QStringLiteral("GapX"), m.gapX);
        if (m.gapY != 1 || had(QStringLiteral("GapY")))
            putNumber(QStringLiteral("GapY"), m.gapY);
        static const char *const hAligns[] = { "haLeft", "haRight", "haCenter", "haBlock" };
        if (m.hAlign != HAlign::Left || had(QStringLiteral("HAlign")))
            put(QStringLiteral("HAlign"), QLatin1String(hAligns[int(m.hAlign)]));
        if (m.hideZeros || had(QStringLiteral("HideZeros")))
            putBool(QStringLiteral("HideZeros"), m.hideZeros);
        // More than one highlight goes into a Highlights child list. A single one is written
        // inline as Highlight.* attributes.
        const bool listed = m.highlights.size() > 1 || hadChild(m, "Highlights");
        if (m.highlights.size() == 1 && !listed)
            highlight(m.highlights.first(), QStringLiteral("Highlight."));
        // The file's ParentFont text is copied as it stood. Without one, the attribute is written
        // as False.
        if (const QString *parent = had(QStringLiteral("ParentFont")))
            put(QStringLiteral("ParentFont"), *parent);
        else
            put(QStringLiteral("ParentFont"), boolean(false));
        static const char *const stretches[] = { "smDontStretch", "smActualHeight", "smMaxHeight" };
        if (m.stretch != Memo::Stretch::None || had(QStringLiteral("StretchMode")))
            put(QStringLiteral("StretchMode"), QLatin1String(stretches[int(m.stretch)]));
        if (m.suppressRepeated || had(QStringLiteral("SuppressRepeated")))
            putBool(QStringLiteral("SuppressRepeated"), m.suppressRepeated);
        static const char *const vAligns[] = { "vaTop", "vaBottom", "vaCenter" };
        if (m.vAlign != VAlign::Top || had(QStringLiteral("VAlign")))
            put(QStringLiteral("VAlign"), QLatin1String(vAligns[int(m.vAlign)]));
        if (!m.wordWrap || had(QStringLiteral("WordWrap")))
            putBool(QStringLiteral("WordWrap"), m.wordWrap);
        // The text under the name the file gave it.
        if (had(QStringLiteral("Memo.UTF8W")) && !had(QStringLiteral("Text")))
            put(QStringLiteral("Memo.UTF8W"), crlf(m.text));
        else if (had(QStringLiteral("Memo.UTF8")) && !had(QStringLiteral("Text")))
            put(QStringLiteral("Memo.UTF8"), utf8Marked(crlf(m.text)));
        else if (had(QStringLiteral("Memo.Text")) && !had(QStringLiteral("Text")))
            put(QStringLiteral("Memo.Text"), crlf(m.text));
        else
            put(QStringLiteral("Text"), crlf(m.text));
        // All attributes, extras included, must come before the Highlights, Formats and kept child
        // elements, because the XML writer cannot add attributes once a child has started.
        extra(m.extra);
        if (listed) {
            m_xml.writeStartElement(QStringLiteral("Highlights"));
            for (const Highlight &h : m.highlights) {
                m_xml.writeStartElement(QStringLiteral("item"));
                // Items have no stored attributes, so had() returns nothing and each value is
                // written from the model with the default rules.
                m_read = nullptr;
                highlight(h, QString());
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        if (m.formatList || !m.moreFormats.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("Formats"));
            // Clearing m_read here makes every format item, the first one included, be written
            // from the model.
            m_read = nullptr;
            m_xml.writeStartElement(QStringLiteral("item"));
            displayFormat(m.displayFormat, QString());
            m_xml.writeEndElement();
            for (const DisplayFormat &f : m.moreFormats) {
                m_xml.writeStartElement(QStringLiteral("item"));
                displayFormat(f, QString());
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        writeKeptChildren(m);
        m_xml.writeEndElement();
    }

    static bool hadChild(const ReportObject &, const char *)
    {
        // Highlight lists are read into the memo, not kept.
        return false;
    }

    void writePicture(const Picture &p)
    {
        begin(QStringLiteral("TfrxPictureView"), p.read);
        geometry(p);
        if (p.center || had(QStringLiteral("Center")))
            putBool(QStringLiteral("Center"), p.center);
        if (!p.dataField.isEmpty() || had(QStringLiteral("DataField")))
            put(QStringLiteral("DataField"), p.dataField);
        if (!p.dataSet.isEmpty())
            dataSet(p.dataSet);
        if (!p.fileLink.isEmpty() || had(QStringLiteral("FileLink")))
            put(QStringLiteral("FileLink"), p.fileLink);
        frame(p.frame);
        // Both picture flags are written every time, whatever their values.
        putBool(QStringLiteral("KeepAspectRatio"), p.keepAspectRatio);
        putBool(QStringLiteral("Stretched"), p.stretched);
        QByteArray prop = p.propData;
        // The stored blob is reused while it still decodes to the current image. When it no longer
        // matches, or is missing, it is rebuilt from the image bytes. An undecodable image gives
        // an empty blob, and then no attribute is written.
        if ((prop.isEmpty() || imageFromPropData(prop) != p.imageData) && !p.imageData.isEmpty())
            prop = propDataForImage(p.imageData);
        if (!prop.isEmpty())
            putAs(QStringLiteral("Picture.PropData"), QString::fromLatin1(prop.toHex().toUpper()),
                [&](const QString &old) { return QByteArray::fromHex(old.toLatin1()) == prop; });
        extra(p.extra);
        writeKeptChildren(p);
        m_xml.writeEndElement();
    }

    void writeLine(const Line &l)
    {
        begin(QStringLiteral("TfrxLineView"), l.read);
        geometry(l);
        if (l.diagonal || had(QStringLiteral("Diagonal")))
            putBool(QStringLiteral("Diagonal"), l.diagonal);
        frame(l.frame, false);
        // A zero-width line is vertical and gets Left; any other line gets Top. Any non-zero
        // Frame.Typ from the file is kept as it stood.
        const int sides = l.geometry.width() == 0 ? Frame::Left : Frame::Top;
        putAs(QStringLiteral("Frame.Typ"), QString::number(sides),
            [&](const QString &old) { return frameSides(old) != 0; });
        extra(l.extra);
        writeKeptChildren(l);
        m_xml.writeEndElement();
    }

    void writeShape(const Shape &s)
    {
        begin(QStringLiteral("TfrxShapeView"), s.read);
        geometry(s);
        const bool backColor = had(QStringLiteral("Fill.BackColor"));
        if (backColor)
            putColor(QStringLiteral("Fill.BackColor"), s.fill);
        if ((s.fill.isValid() && !backColor) || had(QStringLiteral("Color")))
            putColor(QStringLiteral("Color"), backColor ? QColor() : s.fill);
        if (s.curve != 0 || had(QStringLiteral("Curve")))
            putNumber(QStringLiteral("Curve"), s.curve);
        frame(s.frame, false);
        // Shapes do not model frame sides, so the file's Frame.Typ is copied verbatim when it had
        // one.
        if (had(QStringLiteral("Frame.Typ")))
            put(QStringLiteral("Frame.Typ"), *had(QStringLiteral("Frame.Typ")));
        static const char *const forms[] = { "skRectangle", "skRoundRectangle", "skEllipse",
            "skTriangle", "skDiamond", "skDiagonal1", "skDiagonal2" };
        if (s.form != Shape::Form::Rectangle || had(QStringLiteral("Shape")))
            put(QStringLiteral("Shape"), QLatin1String(forms[int(s.form)]));
        extra(s.extra);
        writeKeptChildren(s);
        m_xml.writeEndElement();
    }

    void writeObject(const ReportObject &o)
    {
        switch (o.kind()) {
        case ReportObject::Kind::Memo:
            writeMemo(static_cast<const Memo &>(o));
            break;
        case ReportObject::Kind::Picture:
            writePicture(static_cast<const Picture &>(o));
            break;
        case ReportObject::Kind::Line:
            writeLine(static_cast<const Line &>(o));
            break;
        case ReportObject::Kind::Shape:
            writeShape(static_cast<const Shape &>(o));
            break;
        }
    }

    void writeBand(const Band &b)
    {
        // Band geometry is always written, unlike object flags, which follow the
        // default-or-present rule of the flag lambda.
        begin(bandClassName(b.kind), b.read);
        put(QStringLiteral("Name"), b.name);
        putNumber(QStringLiteral("Height"), b.height);
        putNumber(QStringLiteral("Left"), b.left);
        putNumber(QStringLiteral("Top"), b.top);
        putNumber(QStringLiteral("Width"), b.width);
        auto flag = [&](const char *name, bool value, bool fallback) {
            const QString n = QLatin1String(name);
            if (value != fallback || had(n))
                putBool(n, value);
        };
        flag("Visible", b.visible, true);
        if (!b.child.isEmpty() || had(QStringLiteral("Child")))
            put(QStringLiteral("Child"), b.child);
        // Group headers always write Condition, even when it is empty.
        if (!b.condition.isEmpty() || b.kind == BandKind::GroupHeader
            || had(QStringLiteral("Condition")))
            put(QStringLiteral("Condition"), b.condition);
        if (!b.dataSet.isEmpty())
            dataSet(b.dataSet);
        flag("KeepTogether", b.keepTogether, false);
        flag("PrintIfDetailEmpty", b.printIfDetailEmpty, false);
        flag("PrintOnFirstPage", b.printOnFirstPage, true);
        flag("PrintOnLastPage", b.printOnLastPage, true);
        flag("ReprintOnNewPage", b.reprintOnNewPage, false);
        // Data bands always write RowCount. Other band kinds write it only when the file had it.
        if (isDataBand(b.kind) || had(QStringLiteral("RowCount")))
            putInt(QStringLiteral("RowCount"), b.rowCount);
        flag("StartNewPage", b.startNewPage, false);
        flag("Stretched", b.stretched, false);
        extra(b.extra);
        for (const auto &o : b.objects)
            writeObject(*o);
        for (const QString &xml : b.keptXml)
            kept(xml);
        m_xml.writeEndElement();
    }

    void writePage(const Page &p)
    {
        begin(
            p.dotMatrix ? QStringLiteral("TfrxDMPPage") : QStringLiteral("TfrxReportPage"), p.read);
        put(QStringLiteral("Name"), p.name);
        if (p.landscape || had(QStringLiteral("Orientation")))
            put(QStringLiteral("Orientation"),
                p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        putNumber(QStringLiteral("PaperWidth"), p.paperWidth);
        putNumber(QStringLiteral("PaperHeight"), p.paperHeight);
        putInt(QStringLiteral("PaperSize"), p.paperSize);
        putNumber(QStringLiteral("LeftMargin"), p.leftMargin);
        putNumber(QStringLiteral("RightMargin"), p.rightMargin);
        putNumber(QStringLiteral("TopMargin"), p.topMargin);
        putNumber(QStringLiteral("BottomMargin"), p.bottomMargin);
        if (!p.titleBeforeHeader || had(QStringLiteral("TitleBeforeHeader")))
            putBool(QStringLiteral("TitleBeforeHeader"), p.titleBeforeHeader);
        if (p.resetPageNumbers || had(QStringLiteral("ResetPageNumbers")))
            putBool(QStringLiteral("ResetPageNumbers"), p.resetPageNumbers);
        font(p.font, QStringLiteral("Font."));
        extra(p.extra);
        for (const auto &b : p.bands)
            writeBand(*b);
        // Each band's begin() moves m_read, so the page's own attributes are pointed at again
        // after the bands.
        m_read = &p.read;
        for (const auto &o : p.objects)
            writeObject(*o);
        for (const QString &xml : p.keptXml)
            kept(xml);
        m_xml.writeEndElement();
    }

    const ReadAttributes *m_read = nullptr;
    QHash<QString, QString> m_components;
    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
};

} // namespace

// Builds the Picture.PropData blob: the length-prefixed name "Data", a type byte 0x0A and a 32-bit
// little-endian length. That length covers a value made of the length-prefixed class name, a
// 32-bit size for JPEG and BMP only, and the image bytes. A 1000-byte JPEG gives a value of 1 + 10
// + 4 + 1000 = 1015 bytes and a blob of 1025 bytes.
QByteArray propDataForImage(const QByteArray &image)
{
    auto le32 = [](quint32 v) {
        QByteArray out(4, 0);
        // Least significant byte first, so 1000 is written as E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            out[i] = char((v >> (8 * i)) & 0xFF);
        return out;
    };
    QByteArray bytes = image;
    QByteArray cls;
    bool sized = true;
    // The format is chosen from the leading signature bytes. PNG carries no size field of its own
    // in the blob.
    if (bytes.startsWith("\x89PNG")) {
        cls = "TPNGObject";
        sized = false;
    } else if (bytes.startsWith("\xFF\xD8")) {
        cls = "TJPEGImage";
    } else if (bytes.startsWith("BM")) {
        cls = "TBitmap";
    } else {
        // Other kinds go in as PNG, which every reader of the layout knows.
        QImage decoded;
        // Data that QImage cannot decode gives an empty blob.
        if (!decoded.loadFromData(image))
            return {};
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        decoded.save(&buffer, "PNG");
        cls = "TPNGObject";
        sized = false;
    }
    QByteArray value = char(cls.size()) + cls;
    if (sized)
        value += le32(quint32(bytes.size()));
    value += bytes;
    // The literal is split because "\x04Data" would read "Da" as more hex digits of the escape.
    // The explicit length of 5 keeps all five bytes.
    return QByteArray("\x04"
                      "Data",
               5)
        + char(0x0A) + le32(quint32(value.size())) + value;
}

QByteArray writeDesign(const Report &report)
{
    // The writer and its buffer are finished inside the block before byteEntities post-processes
    // the bytes.
    QByteArray out;
    {
        Writer writer(&out);
        writer.write(report);
    }
    return byteEntities(out);
}

void saveDesign(const Report &report, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit throws an Error of kind Design with the path and
    // leaves any existing file as it was.
    const QByteArray bytes = writeDesign(report);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(Error::Design,
            QStringLiteral("Tasarım kaydedilemedi: %1").arg(file.errorString()), path);
}

Report emptyDesign()
{
    // An empty design is one default page and nothing else. write() supplies the default script
    // and version when saving it.
    Report report;
    auto page = std::make_unique<Page>();
    report.pages.push_back(std::move(page));
    return report;
}

} // namespace report
