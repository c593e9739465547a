#pragma once
// A report design: pages of bands holding memos, pictures, lines and shapes, the report's
// variables and the names of the datasets it reads. A design is data: its expressions are read
// by the engine, and script text it was given is kept but never run. Positions are pixels at
// 96 dpi (band-relative for objects), paper sizes and margins millimetres.

#include "platform/report/Format.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// Attributes a design file carried that this engine does not use; written back as they came.
using ExtraAttributes = QList<QPair<QString, QString>>;
// Every attribute of an element as the file gave it: the writer puts back the file's own text
// (system colour codes, style names, dataset component names) wherever the value is unchanged.
using ReadAttributes = QList<QPair<QString, QString>>;

struct Font
{
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    int charset = 1;

    bool operator==(const Font &) const = default;
};

struct Frame
{
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8, All = 15 };
    int sides = 0;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;

    bool operator==(const Frame &) const = default;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };

// A look a memo takes while its condition holds ("<Line> mod 2 = 0").
struct Highlight
{
    QString condition;
    bool active = true;
    bool applyFont = true;
    Font font;
    bool applyFill = true;
    QColor fill; // invalid: none
    bool visible = true;

    bool operator==(const Highlight &) const = default;
};

class Band;

class ReportObject
{
public:
    enum class Kind { Memo, Picture, Line, Shape };

    virtual ~ReportObject();
    Kind kind() const { return m_kind; }
    // "TfrxMemoView", ...
    QString className() const;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QString name;
    QRectF geometry; // relative to the band
    bool visible = true;
    ExtraAttributes extra;
    ReadAttributes read;
    // Child elements of kinds this engine does not use, kept as the XML they came in.
    QStringList keptXml;

protected:
    explicit ReportObject(Kind kind)
        : m_kind(kind)
    {
    }
    ReportObject(const ReportObject &) = default;

private:
    Kind m_kind;
};

class Memo : public ReportObject
{
public:
    enum class Stretch { None, ActualHeight, MaxHeight };

    Memo()
        : ReportObject(Kind::Memo)
    {
    }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Memo>(*this); }

    // The memo's own text with its [expressions]; with an empty text and a data field the memo
    // shows the field.
    QString text;
    QString dataSet;
    QString dataField;
    Font font;
    Frame frame;
    QColor fill; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    Stretch stretch = Stretch::None;
    bool allowExpressions = true;
    QString openDelimiter = QStringLiteral("[");
    QString closeDelimiter = QStringLiteral("]");
    DisplayFormat displayFormat;
    // The formats of the second and later [expressions], in order.
    QList<DisplayFormat> moreFormats;
    // The file listed the formats as <Formats> items.
    bool formatList = false;
    // Simple HTML tags in the text (<b>, <i>, <u>, <font color>, <br>) are drawn as such.
    bool allowHtml = false;
    QList<Highlight> highlights;
    bool hideZeros = false;
    bool suppressRepeated = false;
    double gapX = 2;
    double gapY = 1;
    // A text the memo has as "system memo" or for the dot-matrix page: the same look, the same
    // evaluation.
    QString sourceClass; // empty: TfrxMemoView

    // The text the engine evaluates: the own text, or [DataSet."Field"] for a bound field.
    QString effectiveText() const;
};

class Picture : public ReportObject
{
public:
    Picture()
        : ReportObject(Kind::Picture)
    {
    }
    std::unique_ptr<ReportObject> clone() const override
    {
        return std::make_unique<Picture>(*this);
    }

    QString fileLink; // a file, or an [expression] giving a file name
    QString dataSet;
    QString dataField; // a field holding the picture's bytes or its file name
    QByteArray imageData; // an image carried in the design (PNG, JPEG, BMP bytes)
    QByteArray propData; // the file's own encoding of it, written back unchanged
    bool stretched = true;
    bool keepAspectRatio = true;
    bool center = false;
    Frame frame;
};

class Line : public ReportObject
{
public:
    Line()
        : ReportObject(Kind::Line)
    {
    }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Line>(*this); }

    // From the top left to (left + width, top + height); horizontal or vertical unless diagonal.
    bool diagonal = false;
    Frame frame; // width, colour and style of the line
};

class Shape : public ReportObject
{
public:
    enum class Form { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };

    Shape()
        : ReportObject(Kind::Shape)
    {
    }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Shape>(*this); }

    Form form = Form::Rectangle;
    QColor fill; // invalid: transparent
    Frame frame;
    double curve = 0;
};

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Child,
    ColumnHeader,
    ColumnFooter,
    Overlay
};

// "TfrxMasterData", ...; kindFromClass returns false for a class that is no band.
QString bandClassName(BandKind kind);
bool bandKindFromClass(const QString &className, BandKind &kind);
bool isDataBand(BandKind kind);

class Band
{
public:
    Band() = default;
    explicit Band(BandKind kind, const QString &name = {})
        : kind(kind)
        , name(name)
    {
    }
    Band(const Band &other);
    Band &operator=(const Band &other);

    BandKind kind = BandKind::MasterData;
    QString name;
    double left = 0;
    double top = 0; // orders the bands of a page and ties headers, groups and footers to data
    double width = 0;
    double height = 20;
    bool visible = true;
    bool stretched = false;
    bool startNewPage = false;
    bool keepTogether = false;
    // Data bands.
    QString dataSet; // the report dataset's name ("frDB")
    int rowCount = 0; // rows printed without a dataset
    bool printIfDetailEmpty = false;
    // Group headers: the value whose change starts a new group.
    QString condition;
    // Headers and group headers.
    bool reprintOnNewPage = false;
    // Page header and footer.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    // The name of the child band printed right after this one.
    QString child;

    std::vector<std::unique_ptr<ReportObject>> objects;
    ExtraAttributes extra;
    // Objects of kinds this engine does not show, kept as the XML they came in.
    QStringList keptXml;
    ReadAttributes read;

    ReportObject *findObject(const QString &name) const;
    template <class T> T *add(const QString &objectName)
    {
        auto object = std::make_unique<T>();
        object->name = objectName;
        T *raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    }
};

class Page
{
public:
    Page() = default;
    Page(const Page &other);
    Page &operator=(const Page &other);

    QString name = QStringLiteral("Page1");
    double paperWidth = 210; // mm, as printed (a landscape A4 is 297 wide)
    double paperHeight = 297;
    int paperSize = 9; // the platform's paper number (9: A4), kept for the file
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    bool dotMatrix = false;
    bool titleBeforeHeader = true;
    bool resetPageNumbers = false;
    Font font;
    std::vector<std::unique_ptr<Band>> bands;
    // Objects placed on the page outside every band: kept and shown in the designer, not printed.
    std::vector<std::unique_ptr<ReportObject>> objects;
    ExtraAttributes extra;
    QStringList keptXml;
    ReadAttributes read;

    // Turning the page swaps its width and height.
    void setLandscape(bool landscape);
    // Page and printable width in pixels.
    double widthPx() const;
    double heightPx() const;
    double printableWidthPx() const;

    Band *findBand(const QString &name) const;
    Band *addBand(BandKind kind, const QString &name, double top, double height);
};

struct Variable
{
    QString name;
    // An expression ('text', 1, <frDB."X">); empty for a category line.
    QString value;
    QString category;
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &other);
    Report &operator=(const Report &other);

    std::vector<std::unique_ptr<Page>> pages;
    // Report dataset names the design reads ("frDB", "frDB2", ...).
    QStringList dataSets;
    // The component a dataset name came with in the file ("frDB" -> "frxDBDataset1"), by
    // lower-case name; written back for the names that still stand.
    QHash<QString, QString> dataSetComponents;
    std::vector<Variable> variables;
    QString scriptLanguage = QStringLiteral("PascalScript");
    // Kept and written back; never run.
    QString scriptText;
    ExtraAttributes extra;
    // Whole parts of the file this engine does not show (style sheet, data components, dialog
    // pages), each with the number of report pages that came before it in the file.
    QList<QPair<int, QString>> keptXml;

    // Found on any page, in any band.
    ReportObject *findObject(const QString &name) const;
    Band *findBand(const QString &name) const;
    const Variable *findVariable(const QString &name) const;
    // Sets (or adds) a variable's expression.
    void setVariable(const QString &name, const QString &expression);
    // A name no object or band of the design has yet: prefix + the first free number.
    QString uniqueName(const QString &prefix) const;
    void clear();
};

// Delphi's TColor numbers (BGR, clNone, system colours as their usual light-desktop colours)
// and back.
QColor colorFromDelphi(qint64 value);
// A colour as designs write it: a number, "$BBGGRR" or a name (clRed, clBtnFace, clNone);
// false for a text that is none of these. `color` is invalid for clNone.
bool colorFromText(const QString &text, QColor &color);
// A number as designs write it, with a point or a comma before the decimals (as the saving
// machine's settings had it); never with a thousands separator. False for no finite number.
bool designNumber(const QString &text, double &value);
qint64 colorToDelphi(const QColor &color);

} // namespace report
