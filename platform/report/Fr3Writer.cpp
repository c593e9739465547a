#include "platform/report/Error.h"
#include "platform/report/Fr3.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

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

QString crlf(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

class Writer
{
public:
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
        attr(QStringLiteral("Version"), QStringLiteral("5.0"), report.extra);
        m_xml.writeAttribute(QStringLiteral("ScriptLanguage"), report.scriptLanguage);
        m_xml.writeAttribute(QStringLiteral("ScriptText.Text"),
            crlf(
                report.scriptText.isEmpty() ? QStringLiteral("begin\n\nend.") : report.scriptText));
        extra(report.extra, { QStringLiteral("Version") });

        m_xml.writeStartElement(QStringLiteral("Datasets"));
        for (const QString &name : report.dataSets) {
            m_xml.writeStartElement(QStringLiteral("item"));
            m_xml.writeAttribute(QStringLiteral("DataSet"), name);
            m_xml.writeAttribute(QStringLiteral("DataSetName"), name);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("Variables"));
        for (const Variable &v : report.variables) {
            m_xml.writeStartElement(QStringLiteral("item"));
            m_xml.writeAttribute(QStringLiteral("Name"), v.name);
            if (!v.value.isEmpty() || !v.name.startsWith(QLatin1Char(' ')))
                m_xml.writeAttribute(QStringLiteral("Value"), v.value);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();

        int pageIndex = 0;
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
    // Writes `fallback` unless the file gave its own value in `extra`.
    void attr(const QString &name, const QString &fallback, const ExtraAttributes &extras)
    {
        for (const auto &[n, v] : extras)
            if (n == name) {
                m_xml.writeAttribute(n, v);
                return;
            }
        m_xml.writeAttribute(name, fallback);
    }

    void extra(const ExtraAttributes &extras, const QStringList &skip = {})
    {
        for (const auto &[n, v] : extras)
            if (!skip.contains(n))
                m_xml.writeAttribute(n, v);
    }

    // XML of a part kept as it came.
    void kept(const QString &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            switch (r.tokenType()) {
            case QXmlStreamReader::StartElement:
                m_xml.writeStartElement(r.qualifiedName().toString());
                m_xml.writeAttributes(r.attributes());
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
        m_xml.writeAttribute(QStringLiteral("Name"), o.name);
        m_xml.writeAttribute(QStringLiteral("Left"), number(o.geometry.left()));
        m_xml.writeAttribute(QStringLiteral("Top"), number(o.geometry.top()));
        m_xml.writeAttribute(QStringLiteral("Width"), number(o.geometry.width()));
        m_xml.writeAttribute(QStringLiteral("Height"), number(o.geometry.height()));
        if (!o.visible)
            m_xml.writeAttribute(QStringLiteral("Visible"), boolean(false));
    }

    void font(const Font &f, const QString &prefix)
    {
        m_xml.writeAttribute(prefix + QStringLiteral("Charset"), QString::number(f.charset));
        m_xml.writeAttribute(
            prefix + QStringLiteral("Color"), QString::number(colorToDelphi(f.color)));
        m_xml.writeAttribute(
            prefix + QStringLiteral("Height"), QString::number(-qRound(f.size * 96.0 / 72.0)));
        m_xml.writeAttribute(prefix + QStringLiteral("Name"), f.name);
        const int style
            = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
        m_xml.writeAttribute(prefix + QStringLiteral("Style"), QString::number(style));
    }

    void frame(const Frame &f, bool sides = true)
    {
        if (f.color != QColor(Qt::black))
            m_xml.writeAttribute(
                QStringLiteral("Frame.Color"), QString::number(colorToDelphi(f.color)));
        static const std::pair<Qt::PenStyle, const char *> styles[]
            = { { Qt::DashLine, "fsDash" }, { Qt::DotLine, "fsDot" },
                  { Qt::DashDotLine, "fsDashDot" }, { Qt::DashDotDotLine, "fsDashDotDot" } };
        for (const auto &[style, text] : styles)
            if (f.style == style)
                m_xml.writeAttribute(QStringLiteral("Frame.Style"), QLatin1String(text));
        if (sides && f.sides)
            m_xml.writeAttribute(QStringLiteral("Frame.Typ"), QString::number(f.sides));
        if (f.width != 1)
            m_xml.writeAttribute(QStringLiteral("Frame.Width"), number(f.width));
    }

    void displayFormat(const DisplayFormat &f, const QString &prefix)
    {
        if (!f.decimalSeparator.isNull())
            m_xml.writeAttribute(
                prefix + QStringLiteral("DecimalSeparator"), QString(f.decimalSeparator));
        if (!f.thousandSeparator.isNull())
            m_xml.writeAttribute(
                prefix + QStringLiteral("ThousandSeparator"), QString(f.thousandSeparator));
        if (!f.formatStr.isEmpty())
            m_xml.writeAttribute(prefix + QStringLiteral("FormatStr"), f.formatStr);
        static const char *const kinds[] = { "fkText", "fkNumeric", "fkDateTime", "fkBoolean" };
        if (f.kind != DisplayFormat::Text)
            m_xml.writeAttribute(prefix + QStringLiteral("Kind"), QLatin1String(kinds[f.kind]));
    }

    void highlight(const Highlight &h, const QString &prefix)
    {
        if (!h.active)
            m_xml.writeAttribute(prefix + QStringLiteral("Active"), boolean(false));
        if (!h.applyFont)
            m_xml.writeAttribute(prefix + QStringLiteral("ApplyFont"), boolean(false));
        if (!h.applyFill)
            m_xml.writeAttribute(prefix + QStringLiteral("ApplyFill"), boolean(false));
        if (!h.visible)
            m_xml.writeAttribute(prefix + QStringLiteral("Visible"), boolean(false));
        font(h.font, prefix + QStringLiteral("Font."));
        m_xml.writeAttribute(
            prefix + QStringLiteral("Color"), QString::number(colorToDelphi(h.fill)));
        m_xml.writeAttribute(prefix + QStringLiteral("Condition"), h.condition);
    }

    void writeMemo(const Memo &m)
    {
        m_xml.writeStartElement(m.className());
        geometry(m);
        if (m.autoWidth)
            m_xml.writeAttribute(QStringLiteral("AutoWidth"), boolean(true));
        if (!m.allowExpressions)
            m_xml.writeAttribute(QStringLiteral("AllowExpressions"), boolean(false));
        if (m.fill.isValid())
            m_xml.writeAttribute(QStringLiteral("Color"), QString::number(colorToDelphi(m.fill)));
        if (!m.dataField.isEmpty())
            m_xml.writeAttribute(QStringLiteral("DataField"), m.dataField);
        if (!m.dataSet.isEmpty()) {
            m_xml.writeAttribute(QStringLiteral("DataSet"), m.dataSet);
            m_xml.writeAttribute(QStringLiteral("DataSetName"), m.dataSet);
        }
        displayFormat(m.displayFormat, QStringLiteral("DisplayFormat."));
        if (m.openDelimiter != QLatin1String("[") || m.closeDelimiter != QLatin1String("]"))
            m_xml.writeAttribute(QStringLiteral("ExpressionDelimiters"),
                m.openDelimiter + QLatin1Char(',') + m.closeDelimiter);
        font(m.font, QStringLiteral("Font."));
        frame(m.frame);
        if (m.gapX != 2)
            m_xml.writeAttribute(QStringLiteral("GapX"), number(m.gapX));
        if (m.gapY != 1)
            m_xml.writeAttribute(QStringLiteral("GapY"), number(m.gapY));
        static const char *const hAligns[] = { "haLeft", "haRight", "haCenter", "haBlock" };
        if (m.hAlign != HAlign::Left)
            m_xml.writeAttribute(QStringLiteral("HAlign"), QLatin1String(hAligns[int(m.hAlign)]));
        if (m.hideZeros)
            m_xml.writeAttribute(QStringLiteral("HideZeros"), boolean(true));
        if (m.highlights.size() == 1)
            highlight(m.highlights.first(), QStringLiteral("Highlight."));
        m_xml.writeAttribute(QStringLiteral("ParentFont"), boolean(false));
        static const char *const stretches[] = { "smDontStretch", "smActualHeight", "smMaxHeight" };
        if (m.stretch != Memo::Stretch::None)
            m_xml.writeAttribute(
                QStringLiteral("StretchMode"), QLatin1String(stretches[int(m.stretch)]));
        if (m.suppressRepeated)
            m_xml.writeAttribute(QStringLiteral("SuppressRepeated"), boolean(true));
        static const char *const vAligns[] = { "vaTop", "vaBottom", "vaCenter" };
        if (m.vAlign != VAlign::Top)
            m_xml.writeAttribute(QStringLiteral("VAlign"), QLatin1String(vAligns[int(m.vAlign)]));
        if (!m.wordWrap)
            m_xml.writeAttribute(QStringLiteral("WordWrap"), boolean(false));
        m_xml.writeAttribute(QStringLiteral("Text"), crlf(m.text));
        extra(m.extra);
        if (m.highlights.size() > 1) {
            m_xml.writeStartElement(QStringLiteral("Highlights"));
            for (const Highlight &h : m.highlights) {
                m_xml.writeStartElement(QStringLiteral("item"));
                highlight(h, QString());
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writePicture(const Picture &p)
    {
        m_xml.writeStartElement(QStringLiteral("TfrxPictureView"));
        geometry(p);
        if (p.center)
            m_xml.writeAttribute(QStringLiteral("Center"), boolean(true));
        if (!p.dataField.isEmpty())
            m_xml.writeAttribute(QStringLiteral("DataField"), p.dataField);
        if (!p.dataSet.isEmpty()) {
            m_xml.writeAttribute(QStringLiteral("DataSet"), p.dataSet);
            m_xml.writeAttribute(QStringLiteral("DataSetName"), p.dataSet);
        }
        if (!p.fileLink.isEmpty())
            m_xml.writeAttribute(QStringLiteral("FileLink"), p.fileLink);
        frame(p.frame);
        m_xml.writeAttribute(QStringLiteral("KeepAspectRatio"), boolean(p.keepAspectRatio));
        m_xml.writeAttribute(QStringLiteral("Stretched"), boolean(p.stretched));
        QByteArray prop = p.propData;
        if (prop.isEmpty() && !p.imageData.isEmpty()) {
            // An image of our own goes in as a named class followed by its bytes.
            const QByteArray cls("TPngImage");
            prop = char(cls.size()) + cls + p.imageData;
        }
        if (!prop.isEmpty())
            m_xml.writeAttribute(
                QStringLiteral("Picture.PropData"), QString::fromLatin1(prop.toHex()));
        extra(p.extra);
        m_xml.writeEndElement();
    }

    void writeLine(const Line &l)
    {
        m_xml.writeStartElement(QStringLiteral("TfrxLineView"));
        geometry(l);
        if (l.diagonal)
            m_xml.writeAttribute(QStringLiteral("Diagonal"), boolean(true));
        frame(l.frame, false);
        m_xml.writeAttribute(QStringLiteral("Frame.Typ"),
            QString::number(l.geometry.width() == 0 ? Frame::Left : Frame::Top));
        extra(l.extra);
        m_xml.writeEndElement();
    }

    void writeShape(const Shape &s)
    {
        m_xml.writeStartElement(QStringLiteral("TfrxShapeView"));
        geometry(s);
        if (s.fill.isValid())
            m_xml.writeAttribute(QStringLiteral("Color"), QString::number(colorToDelphi(s.fill)));
        if (s.curve != 0)
            m_xml.writeAttribute(QStringLiteral("Curve"), number(s.curve));
        frame(s.frame, false);
        static const char *const forms[] = { "skRectangle", "skRoundRectangle", "skEllipse",
            "skTriangle", "skDiamond", "skDiagonal1", "skDiagonal2" };
        if (s.form != Shape::Form::Rectangle)
            m_xml.writeAttribute(QStringLiteral("Shape"), QLatin1String(forms[int(s.form)]));
        extra(s.extra);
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
        m_xml.writeStartElement(bandClassName(b.kind));
        m_xml.writeAttribute(QStringLiteral("Name"), b.name);
        m_xml.writeAttribute(QStringLiteral("Height"), number(b.height));
        m_xml.writeAttribute(QStringLiteral("Left"), number(b.left));
        m_xml.writeAttribute(QStringLiteral("Top"), number(b.top));
        m_xml.writeAttribute(QStringLiteral("Width"), number(b.width));
        if (!b.visible)
            m_xml.writeAttribute(QStringLiteral("Visible"), boolean(false));
        if (!b.child.isEmpty())
            m_xml.writeAttribute(QStringLiteral("Child"), b.child);
        if (!b.condition.isEmpty() || b.kind == BandKind::GroupHeader)
            m_xml.writeAttribute(QStringLiteral("Condition"), b.condition);
        if (!b.dataSet.isEmpty()) {
            m_xml.writeAttribute(QStringLiteral("DataSet"), b.dataSet);
            m_xml.writeAttribute(QStringLiteral("DataSetName"), b.dataSet);
        }
        if (b.keepTogether)
            m_xml.writeAttribute(QStringLiteral("KeepTogether"), boolean(true));
        if (b.printIfDetailEmpty)
            m_xml.writeAttribute(QStringLiteral("PrintIfDetailEmpty"), boolean(true));
        if (!b.printOnFirstPage)
            m_xml.writeAttribute(QStringLiteral("PrintOnFirstPage"), boolean(false));
        if (!b.printOnLastPage)
            m_xml.writeAttribute(QStringLiteral("PrintOnLastPage"), boolean(false));
        if (b.reprintOnNewPage)
            m_xml.writeAttribute(QStringLiteral("ReprintOnNewPage"), boolean(true));
        if (isDataBand(b.kind))
            m_xml.writeAttribute(QStringLiteral("RowCount"), QString::number(b.rowCount));
        if (b.startNewPage)
            m_xml.writeAttribute(QStringLiteral("StartNewPage"), boolean(true));
        if (b.stretched)
            m_xml.writeAttribute(QStringLiteral("Stretched"), boolean(true));
        extra(b.extra);
        for (const auto &o : b.objects)
            writeObject(*o);
        for (const QString &xml : b.keptXml)
            kept(xml);
        m_xml.writeEndElement();
    }

    void writePage(const Page &p)
    {
        m_xml.writeStartElement(
            p.dotMatrix ? QStringLiteral("TfrxDMPPage") : QStringLiteral("TfrxReportPage"));
        m_xml.writeAttribute(QStringLiteral("Name"), p.name);
        if (p.landscape)
            m_xml.writeAttribute(QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
        m_xml.writeAttribute(QStringLiteral("PaperWidth"), number(p.paperWidth));
        m_xml.writeAttribute(QStringLiteral("PaperHeight"), number(p.paperHeight));
        m_xml.writeAttribute(QStringLiteral("PaperSize"), QString::number(p.paperSize));
        m_xml.writeAttribute(QStringLiteral("LeftMargin"), number(p.leftMargin));
        m_xml.writeAttribute(QStringLiteral("RightMargin"), number(p.rightMargin));
        m_xml.writeAttribute(QStringLiteral("TopMargin"), number(p.topMargin));
        m_xml.writeAttribute(QStringLiteral("BottomMargin"), number(p.bottomMargin));
        if (!p.titleBeforeHeader)
            m_xml.writeAttribute(QStringLiteral("TitleBeforeHeader"), boolean(false));
        if (p.resetPageNumbers)
            m_xml.writeAttribute(QStringLiteral("ResetPageNumbers"), boolean(true));
        font(p.font, QStringLiteral("Font."));
        extra(p.extra);
        for (const auto &b : p.bands)
            writeBand(*b);
        for (const auto &o : p.objects)
            writeObject(*o);
        for (const QString &xml : p.keptXml)
            kept(xml);
        m_xml.writeEndElement();
    }

    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
};

} // namespace

QByteArray writeDesign(const Report &report)
{
    QByteArray out;
    {
        Writer writer(&out);
        writer.write(report);
    }
    return out;
}

void saveDesign(const Report &report, const QString &path)
{
    const QByteArray bytes = writeDesign(report);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(Error::Design,
            QStringLiteral("Tasarım kaydedilemedi: %1").arg(file.errorString()), path);
}

Report emptyDesign()
{
    Report report;
    auto page = std::make_unique<Page>();
    report.pages.push_back(std::move(page));
    return report;
}

} // namespace report
