/*
 * Turns a band design into a prepared report: pages of text, rectangle, line, shape and picture
 * primitives with shared font, format, image and text tables. Engine::Private first compiles the
 * design into plans: memo templates, highlight and group conditions, bar codes and sub-reports
 * read from kept XML, and a tree of data nodes built from band kinds and their vertical order.
 * Every expression is bound to handles, aggregate slots and functions through the Scope interface
 * that Private implements. The run then walks each page plan: startPage and finishPage frame the
 * pages, runNode steps a data band's cursor through its groups, details and footers, and printBand
 * lays out and emits each band, breaking the page when it does not fit. A page count shown outside
 * memo texts makes two passes, of which only the second is stored; one shown only in memo texts is
 * filled in after a single pass by fillTotals.
 */
#include "platform/report/Engine.h"

#include "platform/report/Design.h"
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Fr3Values.h"
#include "platform/report/Functions.h"
#include "platform/sys/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <unordered_map>
#include <zint.h>

namespace report {

namespace {

// Pixels per millimetre at 96 pixels to the inch (25.4 mm), about 3.78. It turns page margins,
// given in millimetres, into the pixel units that band and object geometry use.
constexpr double pxPerMm = 96.0 / 25.4;

// Thrown by report() and checkStop() once stop() has been called. run() catches it, marks the
// result stopped and leaves the pass loop, so it does not reach the caller of prepare().
struct Stopped
{
};

// The engine's view of one named dataset. cursorFor makes one for each lower-case name, and every
// field handle, data node and picture naming that dataset shares it, so setting its source reaches
// all of them at once.
struct Cursor
{
    QString name;
    // Null until setDataSource gives a source. Until then, field handles throw a data error,
    // record counts give 0, and a data node with no fixed row count prints nothing.
    DataSource *source = nullptr;
    // The last record before the cursor moved on: group and data footers show it.
    std::vector<QVariant> previous;
    // Set by snapshot(), cleared by runNode when a node starts and by resetRun. usePrevious is
    // switched on by runNode only while group and data footers print.
    bool hasPrevious = false;
    bool usePrevious = false;
    // Raised by setDataSource and after each detail binder call. Handles and pictures compare it
    // with the generation their cached field index was found under, and look the field up again
    // when the two differ.
    int generation = 0;
    // Rows runNode has stepped past in this run. A RecordCount handle falls back to it when the
    // source cannot give its count, so the count grows while the rows are read.
    int walked = 0;

    // Called by runNode before the source moves on, when the node has groups or a footer. When the
    // next row changes a group, its footers read this copy rather than the new row.
    void snapshot()
    {
        const int n = source->fieldCount();
        previous.resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            previous[std::size_t(i)] = source->value(i);
        hasPrevious = true;
    }

    // With usePrevious set, an index beyond the snapshot gives an empty variant. Past the end of
    // the data, it gives an empty variant instead of reading the source.
    QVariant value(int index) const
    {
        if (usePrevious)
            return std::size_t(index) < previous.size() ? previous[std::size_t(index)] : QVariant();
        if (source->eof())
            return {};
        return source->value(index);
    }
};

// What one bound name stands for. resolveName and resolveField add one for each occurrence in an
// expression and return its index. Expression hands that index back to value(), where the type
// picks the branch, index points into hostValues or variables, and cursor, fieldIndex and
// generation cache a Field handle's column.
struct Handle
{
    enum Type : int;
    Handle() = default;
    Handle(Type type, const QString &name, const QString &field = {}, int index = -1)
        : type(type)
        , name(name)
        , field(field)
        , index(index)
    {
    }
    // Page, TotalPages, Line, LineInGroup, Date and Time come from fixed system names.
    // HostVariable and DesignVariable come from the engine's and the design's variables, and
    // ScriptName always evaluates to an empty variant.
    enum Type : int {
        Page,
        TotalPages,
        Line,
        LineInGroup,
        Date,
        Time,
        HostVariable,
        DesignVariable,
        Provider,
        Field,
        RecordCount,
        ScriptName
    };
    Type type = Page;
    QString name;
    QString field;
    int index = -1;
    Cursor *cursor = nullptr;
    // fieldIndex -1 and generation -1 make the first evaluation of a Field handle look its column
    // up.
    int fieldIndex = -1;
    int generation = -1;
};

// One segment of a template: a literal text, or a parsed expression with its place among the
// template's expressions.
struct Piece
{
    QString literal;
    Expression expression;
    bool isExpression = false;
    // Shows the page count, filled in when the run knows it.
    bool totals = false;
    // The expression's place among the memo's expressions (its format).
    int index = 0;
    // A format written inside the brackets ("[x #n%2.2n]") wins over the memo's.
    bool ownFormat = false;
    // Used only when ownFormat is set; otherwise formatOf picks the memo's format by index.
    DisplayFormat format;
};

// The compiled state of one visible object: its template pieces, its highlight conditions with
// their fonts, and its font and format indexes into the result's tables. It also holds caches that
// layoutBand, evaluateMemo and emitBand keep from row to row, since one object prints row after
// row; resetRun clears last, lastPage and measuredText between passes.
struct ObjectPlan
{
    const ReportObject *object = nullptr;
    std::vector<Piece> pieces;
    // Parsed conditions paired with the design's highlights, in design order. evaluateMemo applies
    // only the first condition that holds, and highlightFonts holds each one's font index at the
    // same position.
    std::vector<std::pair<Expression, const Highlight *>> highlights;
    std::vector<quint16> highlightFonts;
    // font is an index into result.fonts. format is 0 for no numeric format, otherwise 1 plus an
    // index into result.formats, as formatFor returns it.
    quint16 font = 0;
    quint16 format = 0;
    // True only when the band is stretched and the memo's stretch mode is not None; layoutBand
    // measures and grows only these memos.
    bool stretches = false;
    // Text and page number of the last row shown, for suppressRepeated: the same text on the same
    // page is blanked.
    QString last;
    int lastPage = -1;
    bool deferred = false; // a piece shows the page count
    // The last text shown, kept once for the rows that show it again, and its measures.
    QString shown;
    QString measured;
    TextRef measuredText; // `measured` in the report's text store, once stored
    bool measuredHasNumber = false; // measuredText keeps measuredNumber
    double measuredNumber = 0;
    quint16 measuredFont = 0;
    // -1 until a one-line text has been measured; it also stays -1 for a text holding a line
    // break, which is shown without a width.
    double measuredWidth = -1;
    bool measuredOneLine = true;
    // Cache key of textHeight: the text, font and box width of the last height measured, with
    // heightValue as the result.
    QString heightText;
    quint16 heightFont = 0;
    double heightWidth = -1;
    double heightValue = 0;
    // Pictures.
    Cursor *pictureCursor = nullptr;
    int pictureField = -1;
    int pictureGeneration = -1;
    int staticImage = -2; // -2: not looked at yet
};

struct DataNode;
struct PagePlan;

// An object this engine keeps as the XML it came in but draws (bar codes, sub-reports): its
// element name and attributes.
struct KeptObject
{
    // The element name, such as TfrxBarCodeView, TfrxBarcode2DView or TfrxSubreport; empty when
    // the XML could not be read, which matches none of the tags the engine looks for.
    QString tag;
    QHash<QString, QString> attributes; // by lower-case name

    // The lookup is case-insensitive because keys were lower-cased when stored; a missing
    // attribute gives the fallback.
    QString value(const char *name, const QString &fallback = {}) const
    {
        return attributes.value(QString::fromLatin1(name).toLower(), fallback);
    }
    // A decimal comma is read as a point, so "12,5" gives 12.5. Unreadable, infinite or NaN values
    // give the fallback.
    double number(const char *name, double fallback) const
    {
        bool ok = false;
        const double v = value(name).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok && std::isfinite(v) ? v : fallback;
    }
    // Only "True", in any case, is true, and any other non-empty text is false. An empty or
    // missing attribute gives the fallback.
    bool boolean(const char *name, bool fallback) const
    {
        const QString v = value(name).trimmed();
        return v.isEmpty() ? fallback : v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    // Left and Top are held within ±100000, Width and Height within 0..100000, so a broken
    // attribute cannot give a negative size or an endless box.
    QRectF geometry() const
    {
        auto held = [](double v) { return std::clamp(v, -100000.0, 100000.0); };
        return QRectF(held(number("Left", 0)), held(number("Top", 0)),
            std::clamp(number("Width", 0), 0.0, 100000.0),
            std::clamp(number("Height", 0), 0.0, 100000.0));
    }
};

// Only the first start element is read, its attributes stored by lower-case qualified name. Child
// elements and text are ignored.
KeptObject keptObject(const QString &xml)
{
    KeptObject out;
    QXmlStreamReader r(xml);
    if (r.readNextStartElement()) {
        out.tag = r.name().toString();
        for (const auto &a : r.attributes())
            out.attributes.insert(a.qualifiedName().toString().toLower(), a.value().toString());
    }
    return out;
}

struct SubreportPlan
{
    // Where the sub-report stands inside its band, in the band's coordinates; page points to the
    // plan in subPages whose bands it prints.
    QRectF geometry;
    PagePlan *page = nullptr;
};

struct BarcodePlan
{
    // The object's Name, used in error messages and in the text shown when encoding fails.
    QString name;
    QRectF geometry;
    int symbology = 0; // 0: a kind zint is not asked for
    QString typeName;
    bool twoD = false;
    bool showText = true;
    // 0, 90, 180 or 270: planBarcode turns any other angle into 0.
    int rotation = 0;
    std::vector<Piece> pieces; // the value
    quint16 font = 0;
    QRgb color = 0;
    Frame frame;
};

// The compiled form of one band. objects and barcodes are drawn by emitBand; dataNode is the data
// band whose rows its aggregates and Line counters follow.
struct BandPlan
{
    const Band *band = nullptr;
    std::vector<ObjectPlan> objects;
    bool stretches = false;
    // The next band of this band's child chain; printChildren follows at most 32 links.
    BandPlan *child = nullptr;
    DataNode *dataNode = nullptr; // the data band it belongs to
    // Aggregate slots whose expressions stand in this band. resetSlots zeroes them after the band
    // prints as a footer, unless a slot runs on.
    std::vector<int> ownedSlots;
    Expression condition; // group headers
    // The group condition's value for the group now open; runNode compares each row's value with
    // it to find a changed group.
    QVariant groupValue;
    std::vector<SubreportPlan> subreports;
    std::vector<BarcodePlan> barcodes;
};

// One data band in the tree of a page: level 1 for master, 2 for detail, 3 for subdetail. details
// run once for each of its rows, and header, groups and footers are printed around them by
// runNode.
struct DataNode
{
    BandPlan *plan = nullptr;
    int level = 1;
    Cursor *cursor = nullptr;
    BandPlan *header = nullptr;
    BandPlan *footer = nullptr;
    std::vector<BandPlan *> groups; // outer to inner
    std::vector<BandPlan *> groupFooters; // same index as groups; null when none
    std::vector<DataNode *> details;
    DataNode *parent = nullptr;
    // Slots that accumulate adds to after each printed row of this node. resolveAggregate puts
    // them here by the band that the aggregate names, or by the band it is bound in.
    std::vector<int> aggregates; // aggregates over this band's rows
    // Values of Line and Line#: line counts the node's printed rows, lineInGroup restarts whenever
    // a group header prints.
    int line = 0;
    int lineInGroup = 0;
};

// One page of the design, compiled. The page-level band pointers hold the last band of each kind
// found in the flow; masters are the roots of the data tree; nodes owns every DataNode of the
// page.
struct PagePlan
{
    const Page *page = nullptr;
    BandPlan *title = nullptr;
    BandPlan *summary = nullptr;
    BandPlan *pageHeader = nullptr;
    BandPlan *pageFooter = nullptr;
    BandPlan *columnHeader = nullptr;
    BandPlan *columnFooter = nullptr;
    BandPlan *overlay = nullptr;
    // Objects placed on the page outside every band: behind the bands of each page.
    BandPlan *pageObjects = nullptr;
    std::vector<DataNode *> masters;
    std::vector<std::unique_ptr<DataNode>> nodes;
};

// One aggregate's running state. flags with agRunning keep it from being reset after footers; min
// and max stay invalid until a first non-null value arrives.
struct Slot
{
    AggregateKind kind = AggregateKind::Sum;
    std::shared_ptr<const Expression> argument;
    int flags = 0;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;

    void reset()
    {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
};

// A design variable. It is parsed and bound only when first evaluated; evaluating is set while its
// value is being computed, so a cycle through it is caught.
struct DesignVariable
{
    const Variable *variable = nullptr;
    Expression expression;
    bool parsed = false;
    bool evaluating = false;
};

// One object placed in a band being laid out.
struct Placed
{
    // The object's plan, whose caches evaluateMemo and emitBand update.
    ObjectPlan *plan = nullptr;
    QRectF rect;
    QString text;
    quint16 font = 0;
    QRgb color = 0;
    QRgb fill = 0;
    // Set only for a memo whose text is a single expression giving a numeric value; the number is
    // stored with the text and its format index.
    bool hasNumber = false;
    double number = 0;
    bool shifted = false;
    bool html = false;
    // Texts of the pieces when one shows the page count (empty for those pieces).
    std::vector<QString> pieceTexts;
};

// A text waiting for the page count.
struct Deferred
{
    // page indexes result.pages, item indexes the text primitive on that page, and pageNo is the
    // page number the text was laid out under, so fillTotals evaluates Page as it was then.
    std::size_t page = 0;
    std::size_t item = 0;
    ObjectPlan *plan = nullptr;
    int pageNo = 0;
    std::vector<QString> pieceTexts;
};

// Shown in place of a page-count piece until fillTotals writes the real text.
const QString ellipsis = QString(QChar(0x2026));

// Keeps the error's kind, makes objectName its source, and appends a different, non-empty earlier
// source in brackets. For example, an error from source "Total" raised while printing "Memo1"
// reads "message [Total]" with source Memo1.
Error objectError(const Error &e, const QString &objectName)
{
    QString message = e.message();
    if (!e.source().isEmpty() && e.source() != objectName)
        message += QStringLiteral(" [%1]").arg(e.source());
    return Error(e.kind(), message, objectName);
}

// Text values never count as zero, so hideZeros leaves a "0" typed as text in place. Other values
// count only when toNumber reads them as 0.
bool isZero(const QVariant &v)
{
    double n = 0;
    return v.typeId() != QMetaType::QString && toNumber(v, n) && n == 0;
}

// Only the numeric meta types count. A number held as a string gives a memo no stored number and
// no numeric format.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// An invalid colour becomes 0, whose alpha is 0; emitBand reads that alpha as no fill.
QRgb rgbOf(const QColor &c)
{
    return c.isValid() ? c.rgba() : 0;
}

// The design's bar code kinds as zint names them.
int symbologyOf(const QString &type)
{
    static const std::pair<const char *, int> kinds[] = { { "bcCode_2_5_interleaved", BARCODE_C25INTER },
        { "bcCode_2_5_industrial", BARCODE_C25IND }, { "bcCode_2_5_matrix", BARCODE_C25STANDARD },
        { "bcCode39", BARCODE_CODE39 }, { "bcCode39Extended", BARCODE_EXCODE39 },
        { "bcCode128", BARCODE_CODE128 }, { "bcCode128A", BARCODE_CODE128 },
        { "bcCode128B", BARCODE_CODE128 }, { "bcCode128C", BARCODE_CODE128 },
        { "bcCode93", BARCODE_CODE93 }, { "bcCode93Extended", BARCODE_CODE93 },
        { "bcCodeMSI", BARCODE_MSI_PLESSEY }, { "bcCodePostNet", BARCODE_POSTNET },
        { "bcCodeCodabar", BARCODE_CODABAR }, { "bcCodeEAN8", BARCODE_EANX },
        { "bcCodeEAN13", BARCODE_EANX }, { "bcCodeUPC_A", BARCODE_UPCA },
        { "bcCodeUPC_E0", BARCODE_UPCE }, { "bcCodeUPC_E1", BARCODE_UPCE },
        { "bcCodeEAN128", BARCODE_GS1_128 }, { "bcCodeEAN128A", BARCODE_GS1_128 },
        { "bcCodeEAN128B", BARCODE_GS1_128 }, { "bcCodeEAN128C", BARCODE_GS1_128 },
        { "bcCodeITF14", BARCODE_ITF14 }, { "bcCodeQR", BARCODE_QRCODE },
        { "bcCodeDataMatrix", BARCODE_DATAMATRIX }, { "bcCodePDF417", BARCODE_PDF417 },
        { "bcCodeAztec", BARCODE_AZTEC }, { "bcCodeMaxiCode", BARCODE_MAXICODE } };
    for (const auto &[name, value] : kinds)
        if (type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return 0;
}

// What a pattern given without its kind formats, read from its own letters: digit placeholders
// or a value spec make a number pattern, date and time letters a date one.
DisplayFormat::Kind patternKind(const QString &pattern)
{
    bool quoted = false;
    bool dateLetters = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('%'))
            return DisplayFormat::Numeric;
        if (QStringLiteral("dmyhnszt").contains(c.toLower()))
            dateLetters = true;
    }
    return dateLetters ? DisplayFormat::DateTime : DisplayFormat::Text;
}

bool isMomentType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// A value's text by its format. A pattern without a kind formats a date, time or number by its
// letters; any other value (a text) shows as it is.
QString shownValue(const QVariant &v, const DisplayFormat &format)
{
    if (format.kind != DisplayFormat::Text || format.formatStr.isEmpty())
        return formatValue(v, format);
    const DisplayFormat::Kind kind = patternKind(format.formatStr);
    const bool number = isNumeric(v);
    if ((kind == DisplayFormat::DateTime && (isMomentType(v) || number))
        || (kind == DisplayFormat::Numeric && number)) {
        DisplayFormat f = format;
        f.kind = kind;
        return formatValue(v, f);
    }
    return defaultText(v);
}

// " #n", " #d", " #b" inside brackets is the expression's own format, as the other program
// reads it: the letter is its kind, the rest its pattern ("%2,2n": a decimal comma).
bool takeInlineFormat(QString &expression, DisplayFormat &format)
{
    QChar quote;
    // i + 2 stays inside the string, so the letter after '#' can always be read.
    for (int i = 0; i + 2 < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(' ') || expression.at(i + 1) != QLatin1Char('#'))
            continue;
        const QChar letter = expression.at(i + 2).toLower();
        DisplayFormat f;
        if (letter == QLatin1Char('n'))
            f.kind = DisplayFormat::Numeric;
        else if (letter == QLatin1Char('d'))
            f.kind = DisplayFormat::DateTime;
        else if (letter == QLatin1Char('b'))
            f.kind = DisplayFormat::Boolean;
        else
            continue;
        f.formatStr = expression.mid(i + 3).trimmed();
        if (f.kind == DisplayFormat::Numeric) {
            static const QRegularExpression spec(QStringLiteral("^(%-?\\d*)([.,])(\\d*[A-Za-z])"));
            const QRegularExpressionMatch m = spec.match(f.formatStr);
            if (m.hasMatch()) {
                const bool comma = m.captured(2) == QLatin1String(",");
                f.decimalSeparator = comma ? QLatin1Char(',') : QLatin1Char('.');
                f.thousandSeparator = comma ? QLatin1Char('.') : QLatin1Char(',');
                f.formatStr = m.captured(1) + QLatin1Char('.') + m.captured(3)
                    + f.formatStr.mid(m.capturedLength());
            }
        }
        // The bracketed text keeps only what stands before the format, trimmed.
        expression = expression.left(i).trimmed();
        format = f;
        return true;
    }
    return false;
}

// Names a report's script declares (`var cidade: variant;`, `var total = 0;`): the script is not
// run, so they show empty rather than refusing the report.
QStringList scriptNames(const QString &script)
{
    QStringList names;
    if (script.trimmed().isEmpty())
        return names;
    QString text = script;
    // Comments and strings say nothing about declarations.
    static const QRegularExpression noise(QStringLiteral(
        "\\{[^}]*\\}|\\(\\*.*?\\*\\)|//[^\\n]*|/\\*.*?\\*/|'[^'\\n]*'|\"[^\"\\n]*\""),
        QRegularExpression::DotMatchesEverythingOption);
    // The replacement is a space, so a keyword inside a comment cannot open or close a section,
    // and the words on either side stay apart.
    text.replace(noise, QStringLiteral(" "));
    static const QRegularExpression section(QStringLiteral(
        "\\bvar\\b(.*?)(?=\\b(?:begin|procedure|function|const|type|var|implementation)\\b|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression declaration(QStringLiteral(
        "([A-Za-z_]\\w*(?:\\s*,\\s*[A-Za-z_]\\w*)*)\\s*(?::[^;=]*)?(?:=[^;]*)?(?:;|$)"));
    for (const auto &m : section.globalMatch(text))
        for (const auto &d : declaration.globalMatch(m.captured(1)))
            for (const QString &name : d.captured(1).split(QLatin1Char(',')))
                if (!name.trimmed().isEmpty() && !names.contains(name.trimmed(), Qt::CaseInsensitive))
                    names.append(name.trimmed());
    return names;
}

} // namespace

// The engine's compiled design and run state. As a Scope, it turns names, fields, aggregates and
// functions into indexes while compiling, and answers those indexes while evaluating.
struct Engine::Private : public Scope
{
    explicit Private(const Report &design)
        : design(design)
    {
    }

    // Held by reference, so the Report given to the Engine must outlive it.
    const Report &design;
    // Each Cursor sits behind a unique_ptr in a map, so pointers kept by handles, nodes and
    // pictures stay valid as more names are added.
    std::map<QString, std::unique_ptr<Cursor>> cursors; // by lower-case name
    // Keyed by lower-case dataset name; a binder is called with the master's source before the
    // detail's rows are read.
    std::map<QString, DetailBinder> binders;
    const FunctionRegistry *functions = nullptr;
    // Handles store positions in this list, so setVariable replaces values in place and appends
    // new names at the end.
    QList<QPair<QString, QVariant>> hostValues;
    Engine::ValueProvider provider;
    std::function<void(const Progress &)> progress;
    // Atomic, so stop() may set it from another thread while run() polls it.
    std::atomic<bool> stopRequested { false };
    Limits limits;

    // Compiled design.
    std::vector<Handle> handles;
    std::vector<DesignVariable> variables;
    std::vector<Slot> aggregates;
    std::vector<std::unique_ptr<BandPlan>> bandPlans;
    std::vector<PagePlan> pagePlans;
    // Pages that sub-reports show in their place, by lower-case page name.
    std::vector<std::unique_ptr<PagePlan>> subPages;
    int subreportDepth = 0;
    // The horizontal shift of the sub-report being printed; emitBand adds it to every band's left
    // edge, and nested sub-reports add theirs on top.
    double xOffset = 0; // of the sub-report being printed
    // From a design band, or from a page-object band made by makePagePlan, to its plan. It is used
    // for child chains and for placing sub-reports.
    std::unordered_map<const Band *, BandPlan *> planOf;
    // The band that stands for a page's own objects, one for each page that has them.
    std::vector<std::unique_ptr<Band>> pageObjectBands;
    // The band plan being bound. Aggregates resolved while it is set accumulate on its data node
    // and reset with it; while it is null, resolveAggregate returns -1.
    BandPlan *bindingOwner = nullptr;
    QStringList scriptDeclared;
    // Set by any mention of the page count; with deferTotals cleared it makes run() take two
    // passes.
    bool usesTotalPages = false;
    // The page count is shown only in memo texts: one pass, those texts filled in at the end.
    bool totalsInTexts = false;
    // compile() starts it true and every page-count use outside a memo's text clears it. At the
    // end of compile it stays true only when the count also appears in memo texts.
    bool deferTotals = false;
    std::vector<Deferred> deferred;

    // Run state.
    PreparedReport result;
    QHash<QString, int> fontIndex;
    // A failed load is cached as -1 too, so a missing file is looked for only once per compile.
    QHash<QString, int> imageByPath;
    QHash<QByteArray, int> imageByData;
    std::vector<std::unique_ptr<QFontMetricsF>> metrics;
    // One line's width by font and text: a column's dates, amounts and notes repeat row after
    // row, and shaping a text costs far more than finding it.
    struct Measure
    {
        double width = 0;
        // The text as kept in this run's report (so a value met again is kept once), with
        // the number it was kept with.
        TextRef text;
        int run = -1;
        bool hasNumber = false;
        double number = 0;
    };
    // One width cache for each font index, grown on demand like metrics.
    std::vector<QHash<QString, Measure>> widths;
    // Compared with Measure::run, so a text reference cached in an earlier run, which belongs to
    // that run's report, is not reused.
    int runNumber = 0;
    QImage measureDevice;
    // False on the first of two passes: layoutBand then evaluates only stretching bands, and
    // emitBand and startPage store nothing.
    bool store = true;
    int pass = 1;
    int passes = 1;
    // The page number shown by Page. It runs on across page plans unless a page resets it, and
    // startPage raises it.
    int pageNo = 0;
    // Pages started in this pass, counted against limits.maxPages.
    int pagesThisPass = 0;
    int totalPages = 0;
    int rows = 0;
    int lastProgressRows = 0;
    // The top of the next band in the flow, in pixels from the paper's top edge.
    double y = 0;
    // False on a fresh page until a flow band prints; printBand breaks the page only when it is
    // true, so a band taller than the page is printed rather than looping.
    bool pageHasData = false;
    bool firstPageOfRun = false;
    // Set by runPage when the title must come before the page header; startPage then leaves the
    // header to runPage.
    bool headerAfterTitle = false;
    const PagePlan *current = nullptr;
    // The data node whose row is printing, read by Line and Line#; runNode and printSubreports
    // restore it on the way out.
    DataNode *currentNode = nullptr;
    // Headers and group headers marked to repeat; startPage prints them again on every new page
    // until their node or group ends.
    std::vector<BandPlan *> reprint;
    // Fixed once at the start of run(), so Date and Time show the same moment on every page.
    QDateTime now;
    // Scratch list filled by layoutBand and read by the emitBand call that follows it.
    std::vector<Placed> placed;

    // --- Scope -------------------------------------------------------------------------------

    Cursor *cursorFor(const QString &name)
    {
        // Looked up by lower-case name. The first spelling asked for is kept as the cursor's name
        // for error messages and binder lookups.
        auto &slot = cursors[name.toLower()];
        if (!slot) {
            slot = std::make_unique<Cursor>();
            slot->name = name;
        }
        return slot.get();
    }

    // No duplicates are merged: each occurrence of a name gets its own handle, with its own cached
    // field index.
    int addHandle(Handle h)
    {
        handles.push_back(std::move(h));
        return int(handles.size()) - 1;
    }

    const Band *findBand(const QString &name) const { return design.findBand(name); }

    // Tried in order: host variables, system names, design variables, Band.DataSet.RecordCount,
    // DataSet.RecordCount, the value provider, then names the script declares. The first match
    // wins, so a host variable named Page hides the page number. -1 means the name is unknown.
    int resolveName(const QString &name) override
    {
        for (int i = 0; i < hostValues.size(); ++i)
            if (hostValues[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return addHandle({ Handle::HostVariable, name, {}, i });
        // "Line#" is the row within the current group, while "Page#" and "TotalPages#" mean the
        // same as the names without '#'.
        static const std::pair<const char *, Handle::Type> system[] = { { "Page", Handle::Page },
            { "Page#", Handle::Page }, { "TotalPages", Handle::TotalPages },
            { "TotalPages#", Handle::TotalPages }, { "Line", Handle::Line },
            { "Line#", Handle::LineInGroup }, { "Date", Handle::Date }, { "Time", Handle::Time } };
        for (const auto &[text, type] : system)
            if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return addHandle({ type, name });
        for (std::size_t i = 0; i < variables.size(); ++i)
            if (variables[i].variable->name.compare(name, Qt::CaseInsensitive) == 0)
                return addHandle({ Handle::DesignVariable, name, {}, int(i) });
        // For "MasterData1.DataSet.RecordCount" the band is looked up and its dataset's cursor is
        // used. Only data bands that name a dataset qualify.
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() == 3
            && parts[1].compare(QLatin1String("DataSet"), Qt::CaseInsensitive) == 0
            && parts[2].compare(QLatin1String("RecordCount"), Qt::CaseInsensitive) == 0) {
            const Band *band = findBand(parts[0]);
            if (band && isDataBand(band->kind) && !band->dataSet.isEmpty()) {
                Handle h { Handle::RecordCount, name };
                h.cursor = cursorFor(band->dataSet);
                return addHandle(h);
            }
        }
        // "Orders.RecordCount" resolves only when the design lists the dataset or a cursor by that
        // name already exists.
        if (parts.size() == 2
            && parts[1].compare(QLatin1String("RecordCount"), Qt::CaseInsensitive) == 0
            && (design.dataSets.contains(parts[0], Qt::CaseInsensitive)
                || cursors.count(parts[0].toLower()))) {
            Handle h { Handle::RecordCount, name };
            h.cursor = cursorFor(parts[0]);
            return addHandle(h);
        }
        // The provider is asked at bind time only whether it knows the name. The value it gives
        // then is dropped, and the provider is asked again at each evaluation.
        QVariant probe;
        if (provider && provider(name, probe))
            return addHandle({ Handle::Provider, name });
        if (scriptDeclared.contains(name, Qt::CaseInsensitive))
            return addHandle({ Handle::ScriptName, name });
        return -1;
    }

    // A field always resolves here; whether the dataset is bound and has the field is checked only
    // when the value is first read.
    int resolveField(const QString &dataSet, const QString &field) override
    {
        Handle h { Handle::Field, dataSet, field };
        h.cursor = cursorFor(dataSet);
        return addHandle(h);
    }

    // The host's registry is asked first, so a host function overrides a standard one of the same
    // name.
    const Function *resolveFunction(const QString &name) override
    {
        if (functions)
            if (const Function *f = functions->find(name))
                return f;
        return FunctionRegistry::standard().find(name);
    }

    // Searches main pages first, then sub-report pages, by case-insensitive band name, and returns
    // the first match. compile() binds only after every page is planned, so all nodes can be
    // found.
    DataNode *findNode(const QString &bandName) const
    {
        for (const PagePlan &p : pagePlans)
            for (const auto &n : p.nodes)
                if (n->plan->band->name.compare(bandName, Qt::CaseInsensitive) == 0)
                    return n.get();
        for (const auto &p : subPages)
            for (const auto &n : p->nodes)
                if (n->plan->band->name.compare(bandName, Qt::CaseInsensitive) == 0)
                    return n.get();
        return nullptr;
    }

    // Each call makes a new slot. Its index goes to the target node, which accumulates it on each
    // printed row, and to the band being bound, which resets it after it prints. An empty band
    // name targets that band's own data node; a band name that matches no data band gives -1.
    int resolveAggregate(const AggregateCall &call) override
    {
        if (!bindingOwner)
            return -1;
        DataNode *target = call.band.isEmpty() ? bindingOwner->dataNode : findNode(call.band);
        if (!target)
            return -1;
        Slot s;
        s.kind = call.kind;
        s.argument = call.argument;
        s.flags = call.flags;
        aggregates.push_back(s);
        const int index = int(aggregates.size()) - 1;
        target->aggregates.push_back(index);
        bindingOwner->ownedSlots.push_back(index);
        return index;
    }

    // On first use the value is parsed and bound with bindingOwner cleared, so aggregates inside a
    // variable do not attach to whichever band asked for it first. The evaluating flag is cleared
    // on success and on any exception, so a failed evaluation is not later taken for a cycle.
    QVariant variableValue(int index)
    {
        DesignVariable &v = variables[std::size_t(index)];
        if (!v.parsed) {
            v.parsed = true;
            if (!v.variable->value.trimmed().isEmpty()) {
                v.expression = Expression::parse(v.variable->value);
                BandPlan *owner = bindingOwner;
                bindingOwner = nullptr;
                v.expression.bind(*this);
                bindingOwner = owner;
            }
        }
        // Reached when a variable's own evaluation asks for it again, directly or through other
        // variables.
        if (v.evaluating)
            throw Error(Error::Expression,
                QStringLiteral("Değişken kendi değerinde geçiyor: %1").arg(v.variable->name));
        v.evaluating = true;
        try {
            QVariant value = v.expression.evaluate(*this);
            v.evaluating = false;
            return value;
        } catch (...) {
            v.evaluating = false;
            throw;
        }
    }

    // Answers a handle's value during evaluation. A Field handle looks its column up again after a
    // source change and throws a data error when the dataset is unbound or lacks the field. A
    // RecordCount uses the source's count, or the rows walked when the source gives a negative
    // count.
    QVariant value(int handle) override
    {
        Handle &h = handles[std::size_t(handle)];
        switch (h.type) {
        case Handle::Page:
            return qint64(pageNo);
        case Handle::TotalPages:
            // On the first of two passes the count is not known yet, so the page number so far
            // stands in for it. Otherwise the value is totalPages, the page count of the last
            // completed pass (0 while a single pass is still running).
            return qint64(passes > 1 && pass == 1 ? pageNo : totalPages);
        case Handle::Line:
            return qint64(currentNode ? currentNode->line : 0);
        case Handle::LineInGroup:
            return qint64(currentNode ? currentNode->lineInGroup : 0);
        case Handle::Date:
            return now.date();
        case Handle::Time:
            return now.time();
        case Handle::HostVariable:
            return hostValues[h.index].second;
        case Handle::DesignVariable:
            return variableValue(h.index);
        case Handle::Provider: {
            QVariant v;
            provider(h.name, v);
            return v;
        }
        case Handle::Field: {
            Cursor *c = h.cursor;
            if (!c->source)
                throw Error(Error::Data, QStringLiteral("%1 veri kümesi bağlı değil").arg(h.name));
            if (h.generation != c->generation || h.fieldIndex < 0) {
                h.fieldIndex = c->source->fieldIndex(h.field);
                h.generation = c->generation;
                if (h.fieldIndex < 0)
                    throw Error(Error::Data,
                        QStringLiteral("%1 veri kümesinde %2 alanı yok").arg(c->name, h.field));
            }
            return c->value(h.fieldIndex);
        }
        case Handle::RecordCount: {
            Cursor *c = h.cursor;
            if (!c->source)
                return qint64(0);
            const int count = c->source->recordCount();
            return qint64(count >= 0 ? count : c->walked);
        }
        case Handle::ScriptName:
            return {};
        }
        return {};
    }

    // Avg of no rows is 0.0; Min and Max stay invalid until a value has been seen; Count counts
    // every row accumulate saw.
    QVariant aggregateValue(int index) override
    {
        const Slot &s = aggregates[std::size_t(index)];
        switch (s.kind) {
        case AggregateKind::Sum:
            return s.sum;
        case AggregateKind::Count:
            return s.count;
        case AggregateKind::Avg:
            return s.count ? s.sum / double(s.count) : 0.0;
        case AggregateKind::Min:
            return s.min;
        case AggregateKind::Max:
            return s.max;
        }
        return {};
    }

    // --- Compilation -------------------------------------------------------------------------

    quint16 fontFor(const Font &font)
    {
        const QString key = QStringLiteral("%1|%2|%3%4%5%6|%7")
                                .arg(font.name)
                                .arg(font.size)
                                .arg(int(font.bold))
                                .arg(int(font.italic))
                                .arg(int(font.underline))
                                .arg(int(font.strikeOut))
                                .arg(font.color.rgba());
        auto it = fontIndex.find(key);
        if (it != fontIndex.end())
            return quint16(*it);
        result.fonts.push_back(font);
        const int index = int(result.fonts.size()) - 1;
        fontIndex.insert(key, index);
        return quint16(index);
    }

    // Only numeric formats with a pattern get an index; a Text-kind pattern whose letters read as
    // a number is promoted to Numeric first. The index is 1-based with 0 meaning none: the first
    // such format returns 1, and the same format met again also returns 1.
    quint16 formatFor(DisplayFormat format)
    {
        if (format.kind == DisplayFormat::Text && patternKind(format.formatStr) == DisplayFormat::Numeric)
            format.kind = DisplayFormat::Numeric;
        if (format.kind != DisplayFormat::Numeric || format.formatStr.isEmpty())
            return 0;
        for (std::size_t i = 0; i < result.formats.size(); ++i)
            if (result.formats[i] == format)
                return quint16(i + 1);
        result.formats.push_back(format);
        return quint16(result.formats.size());
    }

    // A text cut to the bound of one memo, saying so.
    QString bounded(const QString &text) const
    {
        if (limits.maxTextChars <= 0 || text.size() <= limits.maxTextChars)
            return text;
        return text.left(limits.maxTextChars) + cutNote();
    }

    QString cutNote() const
    {
        return QString::fromUtf8("… (metin %1 karakterde kesildi)").arg(limits.maxTextChars);
    }

    static bool mentionsTotals(const Expression &e)
    {
        return e.mentions(QStringLiteral("TotalPages#"))
            || e.mentions(QStringLiteral("TotalPages"));
    }

    // Without expressions, the whole text is one literal. With them, each bracketed part is
    // parsed, its inline format taken first, and index counts expression pieces only. inText is
    // false for pictures and bar codes; a page count there cannot be filled in later, so it clears
    // deferTotals and forces two passes.
    std::vector<Piece> parseTemplate(const QString &text, const QString &open, const QString &close,
        bool expressions, const QString &objectName, bool inText = true)
    {
        std::vector<Piece> pieces;
        if (!expressions) {
            Piece p;
            p.literal = bounded(text);
            pieces.push_back(std::move(p));
            return pieces;
        }
        int index = 0;
        for (const TextPiece &t : splitTemplate(bounded(text), open, close)) {
            Piece p;
            if (t.expression) {
                p.isExpression = true;
                // For "[A] and [B]", A gets index 0 and uses the memo's display format, while B
                // gets index 1 and uses moreFormats[0].
                p.index = index++;
                QString expression = t.text;
                p.ownFormat = takeInlineFormat(expression, p.format);
                try {
                    p.expression = Expression::parse(expression);
                } catch (const Error &e) {
                    throw objectError(e, objectName);
                }
                if (mentionsTotals(p.expression)) {
                    usesTotalPages = true;
                    p.totals = inText;
                    if (inText)
                        totalsInTexts = true;
                    else
                        deferTotals = false;
                }
            } else {
                p.literal = t.text;
            }
            pieces.push_back(std::move(p));
        }
        return pieces;
    }

    // A memo gets its pieces, font, numeric format and highlights. A picture gets a cursor when it
    // is bound to a dataset field, or a template when its file link holds brackets; otherwise its
    // static image is resolved at first draw. Other kinds keep an empty plan and are drawn from
    // their geometry alone.
    ObjectPlan planObject(const ReportObject &object, const Band &band)
    {
        ObjectPlan plan;
        plan.object = &object;
        if (object.kind() == ReportObject::Kind::Memo) {
            const auto &memo = static_cast<const Memo &>(object);
            plan.pieces = parseTemplate(memo.effectiveText(), memo.openDelimiter,
                memo.closeDelimiter, memo.allowExpressions, memo.name);
            for (const Piece &piece : plan.pieces)
                plan.deferred = plan.deferred || piece.totals;
            plan.font = fontFor(memo.font);
            // A memo whose whole text is one bracket with its own format stores its number with
            // that format rather than the memo's.
            plan.format = formatFor(plan.pieces.size() == 1 && plan.pieces[0].ownFormat
                    ? plan.pieces[0].format
                    : memo.displayFormat);
            for (const Highlight &h : memo.highlights) {
                // Inactive highlights and empty conditions are left out, so positions in
                // highlights and highlightFonts stay paired.
                if (!h.active || h.condition.trimmed().isEmpty())
                    continue;
                try {
                    plan.highlights.emplace_back(Expression::parse(h.condition), &h);
                } catch (const Error &e) {
                    throw objectError(e, memo.name);
                }
                // A highlight condition is not a memo text, so a page count in it cannot be filled
                // in later and forces two passes.
                if (mentionsTotals(plan.highlights.back().first))
                    usesTotalPages = true, deferTotals = false;
                Font f = h.applyFont ? h.font : memo.font;
                plan.highlightFonts.push_back(fontFor(f));
            }
            plan.stretches = band.stretched && memo.stretch != Memo::Stretch::None;
        } else if (object.kind() == ReportObject::Kind::Picture) {
            const auto &picture = static_cast<const Picture &>(object);
            if (!picture.dataField.isEmpty() && !picture.dataSet.isEmpty())
                plan.pictureCursor = cursorFor(picture.dataSet);
            else if (picture.fileLink.contains(QLatin1Char('[')))
                plan.pieces = parseTemplate(picture.fileLink, QStringLiteral("["),
                    QStringLiteral("]"), true, picture.name, false);
        }
        return plan;
    }

    // Reads a bar code from its kept attributes. The kind follows from the tag (2D or not), then
    // BarType with a default per kind. Text under the bars is on by default only for 1D codes. The
    // font starts from the page's font and takes Font.Name and Font.Height when present, its size
    // held within 1..1000.
    BarcodePlan planBarcode(const KeptObject &k, const Font &pageFont)
    {
        BarcodePlan b;
        b.name = k.value("Name");
        b.geometry = k.geometry();
        b.twoD = k.tag == QLatin1String("TfrxBarcode2DView");
        b.typeName = k.value("BarType", b.twoD ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode39"));
        b.symbology = symbologyOf(b.typeName);
        b.showText = k.boolean("ShowText", !b.twoD);
        b.rotation = int(k.number("Rotation", 0));
        if (b.rotation != 90 && b.rotation != 180 && b.rotation != 270)
            b.rotation = 0;
        // An attribute is present only when it was in the XML, so a design without Font.Height
        // keeps the page font's size.
        Font font = pageFont;
        if (k.attributes.contains(QStringLiteral("font.name")))
            font.name = k.value("Font.Name");
        if (k.attributes.contains(QStringLiteral("font.height")))
            font.size = fontPointsFromHeight(k.number("Font.Height", -13));
        font.size = std::clamp(font.size, 1.0, 1000.0);
        QColor color;
        font.color = colorFromText(k.value("Font.Color"), color) && color.isValid() ? color : QColor(Qt::black);
        b.font = fontFor(font);
        b.color = rgbOf(font.color);
        b.frame.sides = frameSides(k.value("Frame.Typ"));
        b.frame.width = std::clamp(k.number("Frame.Width", 1), 0.0, 100.0);
        b.frame.color = colorFromText(k.value("Frame.Color"), color) && color.isValid() ? color : QColor(Qt::black);
        // The value: a field, else an expression, else the text (with [expressions] in it).
        const QString dataSet = k.value("DataSetName").isEmpty() ? k.value("DataSet") : k.value("DataSetName");
        const QString field = k.value("DataField");
        const QString expression = k.value("Expression").trimmed();
        if (!field.isEmpty() && !dataSet.isEmpty())
            b.pieces = parseTemplate(QStringLiteral("[%1.\"%2\"]").arg(dataSet, field),
                QStringLiteral("["), QStringLiteral("]"), true, b.name, false);
        else if (!expression.isEmpty())
            b.pieces = parseTemplate(QLatin1Char('[') + expression + QLatin1Char(']'),
                QStringLiteral("["), QStringLiteral("]"), true, b.name, false);
        else
            b.pieces = parseTemplate(k.value("Text"), QStringLiteral("["), QStringLiteral("]"), true,
                b.name, false);
        return b;
    }

    // Plans the band's visible objects and its visible bar codes; other kept XML is left here for
    // compile(), which handles sub-reports. A group header without a condition is a design error.
    // The plan is recorded in planOf and owned by bandPlans.
    BandPlan *planBand(const Band &band, const Font &pageFont = Font())
    {
        auto plan = std::make_unique<BandPlan>();
        plan->band = &band;
        for (const auto &o : band.objects) {
            if (!o->visible)
                continue;
            plan->objects.push_back(planObject(*o, band));
            plan->stretches = plan->stretches || plan->objects.back().stretches;
        }
        for (const QString &xml : band.keptXml) {
            const KeptObject k = keptObject(xml);
            if (!k.boolean("Visible", true))
                continue;
            if (k.tag == QLatin1String("TfrxBarCodeView") || k.tag == QLatin1String("TfrxBarcode2DView"))
                plan->barcodes.push_back(planBarcode(k, pageFont));
        }
        if (band.kind == BandKind::GroupHeader) {
            const QString condition = band.condition.trimmed();
            if (condition.isEmpty())
                throw Error(Error::Design, QStringLiteral("Grup koşulu boş"), band.name);
            try {
                // A condition may be written in brackets, as a memo would show it.
                QString text = condition;
                // "[Orders.Customer]" is read as "Orders.Customer".
                if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                    text = text.mid(1, text.size() - 2);
                plan->condition = Expression::parse(text);
            } catch (const Error &e) {
                throw objectError(e, band.name);
            }
            if (mentionsTotals(plan->condition))
                usesTotalPages = true, deferTotals = false;
        }
        BandPlan *raw = plan.get();
        planOf[&band] = raw;
        bandPlans.push_back(std::move(plan));
        return raw;
    }

    // Only data band kinds reach this, so any kind other than master or detail is subdetail, level
    // 3.
    static int levelOf(BandKind kind)
    {
        return kind == BandKind::MasterData ? 1 : kind == BandKind::DetailData ? 2 : 3;
    }

    void planPage(const Page &page) { pagePlans.push_back(makePagePlan(page)); }

    // Every band is planned, but Child bands and bands named as another's child stay out of the
    // flow, which is sorted by top. The sort is stable, so equal tops keep design order. Data
    // bands become nodes, headers and group headers wait for the next data band, and footers
    // attach upward from the last one. For page-level kinds, the last band of each kind wins.
    PagePlan makePagePlan(const Page &page)
    {
        PagePlan pp;
        pp.page = &page;
        QSet<QString> childNames;
        for (const auto &b : page.bands)
            if (!b->child.isEmpty())
                childNames.insert(b->child.toLower());
        std::vector<const Band *> flow;
        for (const auto &b : page.bands) {
            BandPlan *plan = planBand(*b, page.font);
            (void)plan;
            if (b->kind != BandKind::Child && !childNames.contains(b->name.toLower()))
                flow.push_back(b.get());
        }
        std::stable_sort(
            flow.begin(), flow.end(), [](const Band *a, const Band *b) { return a->top < b->top; });

        // Indexed 1..3 by level. When a node appears, deeper levels are cleared, so with Master1,
        // Detail1, Master2, Detail2 the second detail goes under Master2, not Master1.
        DataNode *lastAtLevel[4] = { nullptr, nullptr, nullptr, nullptr };
        DataNode *lastData = nullptr;
        BandPlan *pendingHeader = nullptr;
        std::vector<BandPlan *> pendingGroups;
        std::vector<BandPlan *> pageLevel;
        for (const Band *b : flow) {
            BandPlan *plan = planOf[b];
            switch (b->kind) {
            case BandKind::MasterData:
            case BandKind::DetailData:
            case BandKind::SubdetailData: {
                auto node = std::make_unique<DataNode>();
                node->plan = plan;
                node->level = levelOf(b->kind);
                node->cursor = b->dataSet.isEmpty() ? nullptr : cursorFor(b->dataSet);
                node->header = pendingHeader;
                node->groups = pendingGroups;
                node->groupFooters.assign(pendingGroups.size(), nullptr);
                pendingHeader = nullptr;
                pendingGroups.clear();
                DataNode *parent = nullptr;
                // The nearest earlier node of any lower level is the parent. A detail with no
                // master above it becomes a root and runs on its own.
                for (int level = node->level - 1; level >= 1 && !parent; --level)
                    parent = lastAtLevel[level];
                DataNode *raw = node.get();
                raw->parent = parent;
                if (parent)
                    parent->details.push_back(raw);
                else
                    pp.masters.push_back(raw);
                lastAtLevel[node->level] = raw;
                for (int level = node->level + 1; level <= 3; ++level)
                    lastAtLevel[level] = nullptr;
                lastData = raw;
                plan->dataNode = raw;
                if (raw->header)
                    raw->header->dataNode = raw;
                for (BandPlan *g : raw->groups)
                    g->dataNode = raw;
                pp.nodes.push_back(std::move(node));
                break;
            }
            case BandKind::Header:
                pendingHeader = plan;
                break;
            case BandKind::GroupHeader:
                pendingGroups.push_back(plan);
                break;
            case BandKind::Footer:
                // Below a detail that has its footer, a footer closes the band above it.
                for (DataNode *n = lastData; n; n = n->parent) {
                    if (!n->footer) {
                        n->footer = plan;
                        plan->dataNode = n;
                        break;
                    }
                }
                break;
            case BandKind::GroupFooter: {
                // Footers close groups from the innermost out; below a detail band they close
                // the groups of the band above it (a master grouped by customer).
                bool placed = false;
                // The innermost group without a footer on the last data node takes it, then the
                // groups of its ancestors. A footer finding no open group is attached to no node,
                // so runNode never reaches it.
                for (DataNode *n = lastData; n && !placed; n = n->parent) {
                    for (int i = int(n->groups.size()) - 1; i >= 0; --i) {
                        if (!n->groupFooters[std::size_t(i)]) {
                            n->groupFooters[std::size_t(i)] = plan;
                            plan->dataNode = n;
                            placed = true;
                            break;
                        }
                    }
                }
                break;
            }
            case BandKind::ReportTitle:
                pp.title = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::ReportSummary:
                pp.summary = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::PageHeader:
                pp.pageHeader = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::PageFooter:
                pp.pageFooter = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::ColumnHeader:
                pp.columnHeader = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::ColumnFooter:
                pp.columnFooter = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::Overlay:
                pp.overlay = plan;
                pageLevel.push_back(plan);
                break;
            case BandKind::Child:
                break;
            }
        }
        std::vector<BarcodePlan> pageBarcodes;
        for (const QString &xml : page.keptXml) {
            const KeptObject k = keptObject(xml);
            if (k.boolean("Visible", true)
                && (k.tag == QLatin1String("TfrxBarCodeView")
                    || k.tag == QLatin1String("TfrxBarcode2DView")))
                pageBarcodes.push_back(planBarcode(k, page.font));
        }
        // The page's own objects and bar codes go into a zero-height Overlay band named after the
        // page. The band is owned by pageObjectBands, so the plan's pointer to it stays valid, and
        // startPage prints it at the top margin without moving the flow.
        if (!page.objects.empty() || !pageBarcodes.empty()) {
            auto band = std::make_unique<Band>(BandKind::Overlay, page.name);
            band->height = 0;
            auto plan = std::make_unique<BandPlan>();
            plan->band = band.get();
            for (const auto &o : page.objects)
                if (o->visible)
                    plan->objects.push_back(planObject(*o, *band));
            plan->barcodes = std::move(pageBarcodes);
            pp.pageObjects = plan.get();
            pageLevel.push_back(plan.get());
            planOf[band.get()] = plan.get();
            bandPlans.push_back(std::move(plan));
            pageObjectBands.push_back(std::move(band));
        }
        // Page-level bands take the first master as their data node, so an aggregate in a page
        // footer without a band name counts the first master's rows.
        DataNode *firstMaster = pp.masters.empty() ? nullptr : pp.masters.front();
        for (BandPlan *plan : pageLevel)
            plan->dataNode = firstMaster;
        // Children follow their parents; a chain ends where a name repeats.
        for (const auto &b : page.bands) {
            if (b->child.isEmpty())
                continue;
            BandPlan *parent = planOf[b.get()];
            const Band *childBand = page.findBand(b->child);
            // A child naming itself, or a band that does not exist, leaves the parent without a
            // child.
            if (childBand && childBand != b.get())
                parent->child = planOf[childBand];
        }
        // Bands in a chain that have no data node inherit their parent's. The seen set stops at a
        // repeated band, and a chain of more than 32 distinct bands is dropped from its head.
        for (const auto &b : page.bands) {
            BandPlan *plan = planOf[b.get()];
            QSet<BandPlan *> seen;
            for (BandPlan *c = plan->child; c && !seen.contains(c); c = c->child) {
                seen.insert(c);
                if (!c->dataNode)
                    c->dataNode = plan->dataNode;
            }
            if (plan->child && seen.size() > 32)
                plan->child = nullptr;
        }
        return pp;
    }

    // Binds the group condition, each memo's pieces and highlights, and each bar code's pieces
    // with bindingOwner set to this band, so aggregates attach to it. On a failure, the owner is
    // cleared and the error is renamed after the band or object where it arose.
    void bindPlan(BandPlan &plan)
    {
        bindingOwner = &plan;
        try {
            if (!plan.condition.isEmpty())
                plan.condition.bind(*this);
        } catch (const Error &e) {
            bindingOwner = nullptr;
            throw objectError(e, plan.band->name);
        }
        for (ObjectPlan &o : plan.objects) {
            try {
                for (Piece &p : o.pieces)
                    if (p.isExpression)
                        p.expression.bind(*this);
                for (auto &h : o.highlights)
                    h.first.bind(*this);
            } catch (const Error &e) {
                bindingOwner = nullptr;
                throw objectError(e, o.object->name);
            }
        }
        for (BarcodePlan &b : plan.barcodes) {
            try {
                for (Piece &p : b.pieces)
                    if (p.isExpression)
                        p.expression.bind(*this);
            } catch (const Error &e) {
                bindingOwner = nullptr;
                throw objectError(e, b.name);
            }
        }
        bindingOwner = nullptr;
    }

    // Rebuilds everything from the design on each run: handles, slots, plans, variables, font and
    // image tables, measure caches and the result. Cursors, binders, host values and the provider
    // are kept.
    void compile()
    {
        handles.clear();
        aggregates.clear();
        bandPlans.clear();
        pagePlans.clear();
        planOf.clear();
        pageObjectBands.clear();
        variables.clear();
        usesTotalPages = false;
        totalsInTexts = false;
        // Cleared by any use of the page count outside a memo's text.
        deferTotals = true;
        deferred.clear();
        result = PreparedReport();
        fontIndex.clear();
        imageByPath.clear();
        imageByData.clear();
        metrics.clear();
        widths.clear();
        scriptDeclared = scriptNames(design.scriptText);
        for (const Variable &v : design.variables) {
            // Variables whose name starts with a space, or is blank, are not made available to
            // expressions.
            if (v.name.startsWith(QLatin1Char(' ')) || v.name.trimmed().isEmpty())
                continue;
            DesignVariable dv;
            dv.variable = &v;
            // A variable's value is a text until first evaluated, so a page count in it is found
            // by a plain substring test and forces two passes.
            if (v.value.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive))
                usesTotalPages = true, deferTotals = false;
            variables.push_back(std::move(dv));
        }
        // A page that a sub-report shows is printed in the sub-report's place, not as a page of
        // its own.
        struct SubreportAt
        {
            const Band *band;
            QRectF geometry;
            QString page;
        };
        // Each TfrxSubreport in a band's kept XML withholds the page it names from the normal run.
        // Only those in flow bands, and visible, get a place to print.
        std::vector<SubreportAt> subreportsAt;
        QSet<QString> subreportPages;
        for (const auto &page : design.pages)
            for (const auto &band : page->bands)
                for (const QString &xml : band->keptXml) {
                    // A cheap prefix test before parsing. The exact tag check below then rejects
                    // longer tags that share the prefix.
                    if (!xml.startsWith(QLatin1String("<TfrxSubreport")))
                        continue;
                    const KeptObject k = keptObject(xml);
                    const QString target = k.value("Page").trimmed();
                    const bool inFlow = band->kind != BandKind::PageHeader
                        && band->kind != BandKind::PageFooter
                        && band->kind != BandKind::ColumnHeader
                        && band->kind != BandKind::ColumnFooter && band->kind != BandKind::Overlay;
                    if (k.tag != QLatin1String("TfrxSubreport") || target.isEmpty())
                        continue;
                    // The page stays off the run wherever its sub-report stands.
                    subreportPages.insert(target.toLower());
                    if (!inFlow || !k.boolean("Visible", true))
                        continue;
                    subreportsAt.push_back({ band.get(), k.geometry(), target.toLower() });
                }
        subPages.clear();
        std::map<QString, PagePlan *> subPageByName;
        for (const auto &page : design.pages) {
            // A design of one page always runs it as a page of its own, even when a sub-report
            // names it.
            if (!subreportPages.contains(page->name.toLower()) || design.pages.size() == 1) {
                planPage(*page);
            } else {
                subPages.push_back(std::make_unique<PagePlan>(makePagePlan(*page)));
                subPageByName[page->name.toLower()] = subPages.back().get();
            }
        }
        // A sub-report naming a page the design lacks is dropped here.
        for (const SubreportAt &at : subreportsAt) {
            const auto found = subPageByName.find(at.page);
            const auto plan = planOf.find(at.band);
            if (found != subPageByName.end() && plan != planOf.end())
                plan->second->subreports.push_back({ at.geometry, found->second });
        }
        // Sorted by top, so printSubreports prints a band's sub-reports from the top down.
        for (auto &plan : bandPlans)
            std::stable_sort(plan->subreports.begin(), plan->subreports.end(),
                [](const SubreportPlan &a, const SubreportPlan &b) {
                    return a.geometry.top() < b.geometry.top();
                });
        // Binding comes after all planning, so aggregates naming a band on another page or in a
        // sub-report page find its node.
        for (auto &plan : bandPlans)
            bindPlan(*plan);
        // When the page count is not deferred, its text pieces are marked as ordinary expressions
        // again, so the second of two passes evaluates them in place.
        deferTotals = deferTotals && totalsInTexts;
        if (!deferTotals)
            for (auto &plan : bandPlans)
                for (ObjectPlan &o : plan->objects) {
                    o.deferred = false;
                    for (Piece &piece : o.pieces)
                        piece.totals = false;
                }
    }

    // --- Measuring ---------------------------------------------------------------------------

    const QFontMetricsF &metricsFor(quint16 font)
    {
        if (metrics.size() < result.fonts.size())
            metrics.resize(result.fonts.size());
        auto &slot = metrics[font];
        if (!slot) {
            if (measureDevice.isNull()) {
                measureDevice = QImage(4, 4, QImage::Format_RGB32);
                measureDevice.setDotsPerMeterX(3780);
                measureDevice.setDotsPerMeterY(3780);
            }
            const Font &spec = result.fonts[font];
            QFont f(spec.name);
            f.setPointSizeF(std::max(1.0, spec.size) * 96.0 / measureDevice.logicalDpiY());
            f.setBold(spec.bold);
            f.setItalic(spec.italic);
            f.setUnderline(spec.underline);
            f.setStrikeOut(spec.strikeOut);
            slot = std::make_unique<QFontMetricsF>(f, &measureDevice);
        }
        return *slot;
    }

    // The width of one line of `text` in `font`, as QFontMetricsF gives it. A text met before
    // comes back sharing the characters kept then, so a column's repeated values are held once.
    double lineWidth(quint16 font, QString &text) { return measure(font, text).width; }

    // On a hit, text is replaced by the cached key, so equal texts from different rows share one
    // QString buffer. A miss measures with horizontalAdvance; the cache for that font is emptied
    // whole once it holds 50000 texts.
    Measure &measure(quint16 font, QString &text)
    {
        if (widths.size() < result.fonts.size())
            widths.resize(result.fonts.size());
        QHash<QString, Measure> &known = widths[font];
        const auto found = known.find(text);
        if (found != known.end()) {
            text = found.key();
            return *found;
        }
        Measure m;
        m.width = metricsFor(font).horizontalAdvance(text);
        // Bounded, so texts that never repeat (codes, names) cannot grow it without end.
        if (known.size() >= 50000)
            known.clear();
        return *known.insert(text, m);
    }

    // Measured once for each text a memo shows, not again for each row that shows it.
    double textHeight(const Placed &p, const Memo &memo)
    {
        ObjectPlan &o = *p.plan;
        const double width = std::max(1.0, p.rect.width() - 2 * memo.gapX);
        if (o.heightFont == p.font && o.heightWidth == width && o.heightText == p.text
            && o.heightWidth >= 0)
            return o.heightValue;
        const QFontMetricsF &fm = metricsFor(p.font);
        int flags = memo.wordWrap ? Qt::TextWordWrap : 0;
        const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6),
            flags | Qt::AlignLeft | Qt::AlignTop, p.text.isEmpty() ? QStringLiteral(" ") : p.text);
        o.heightText = p.text;
        o.heightFont = p.font;
        o.heightWidth = width;
        o.heightValue = std::min(r.height() + 2 * memo.gapY, 1e6);
        return o.heightValue;
    }

    // --- Evaluation --------------------------------------------------------------------------

    static const DisplayFormat &formatOf(const Memo &memo, int index)
    {
        if (index >= 1 && index <= memo.moreFormats.size())
            return memo.moreFormats[index - 1];
        return memo.displayFormat;
    }

    QVariant evaluateIn(const Expression &e, const QString &objectName)
    {
        try {
            return e.evaluate(*this);
        } catch (const Error &err) {
            throw objectError(err, objectName);
        }
    }

    // Builds the memo's text from its pieces. A single expression giving a number records it;
    // hideZeros drops zero values; page-count pieces show a placeholder; concatenation stops once
    // past maxTextChars. A text equal to the one shown last reuses its buffer. The first highlight
    // that holds then sets font, colour and fill, and suppressRepeated blanks a text repeated on
    // the same page.
    void evaluateMemo(Placed &p)
    {
        ObjectPlan &o = *p.plan;
        const auto &memo = static_cast<const Memo &>(*o.object);
        const bool single = o.pieces.size() == 1 && o.pieces[0].isExpression;
        QString text;
        if (o.deferred)
            p.pieceTexts.assign(o.pieces.size(), QString());
        // A one-literal memo needs no building; the row text shares the plan's literal.
        if (o.pieces.size() == 1 && !o.pieces[0].isExpression)
            text = o.pieces[0].literal; // shared, not copied
        else
            for (std::size_t i = 0; i < o.pieces.size(); ++i) {
                const Piece &piece = o.pieces[i];
                if (!piece.isExpression) {
                    text += piece.literal;
                    continue;
                }
                if (piece.totals) {
                    text += ellipsis;
                    continue;
                }
                const QVariant v = evaluateIn(piece.expression, memo.name);
                if (single && isNumeric(v)) {
                    p.hasNumber = true;
                    p.number = v.toDouble();
                }
                if (memo.hideZeros && isZero(v))
                    continue;
                const QString shown
                    = shownValue(v, piece.ownFormat ? piece.format : formatOf(memo, piece.index));
                if (o.deferred)
                    p.pieceTexts[i] = shown;
                text += shown;
                if (limits.maxTextChars > 0 && text.size() > limits.maxTextChars)
                    break;
            }
        text = bounded(text);
        if (text == o.shown)
            text = o.shown;
        else
            o.shown = text;
        p.html = memo.allowHtml;
        p.font = o.font;
        p.color = rgbOf(memo.font.color);
        p.fill = rgbOf(memo.fill);
        for (std::size_t i = 0; i < o.highlights.size(); ++i) {
            const auto &[condition, highlight] = o.highlights[i];
            bool on = false;
            try {
                on = condition.test(*this);
            } catch (const Error &err) {
                throw objectError(err, memo.name);
            }
            if (!on)
                continue;
            // A highlight marked invisible blanks both the text and the fill for this row.
            if (!highlight->visible) {
                text.clear();
                p.fill = 0;
            }
            if (highlight->applyFont) {
                p.font = o.highlightFonts[i];
                p.color = rgbOf(highlight->font.color);
            }
            if (highlight->applyFill && highlight->fill.isValid())
                p.fill = rgbOf(highlight->fill);
            break;
        }
        if (memo.suppressRepeated) {
            // A page break resets the comparison, so the first row of each page shows its value
            // again.
            if (o.lastPage == pageNo && text == o.last) {
                text.clear();
            } else {
                o.last = text;
                o.lastPage = pageNo;
            }
        }
        p.text = text;
    }

    // Lays the band's objects out: texts evaluated (all of them when the band is kept, only
    // stretching ones when measuring) and stretched objects grown, those below moved down.
    double layoutBand(BandPlan &plan)
    {
        placed.clear();
        const Band &band = *plan.band;
        const bool evaluate = store || plan.stretches;
        double height = band.height;
        if (!evaluate)
            return height;
        placed.reserve(plan.objects.size());
        for (ObjectPlan &o : plan.objects) {
            Placed p;
            p.plan = &o;
            p.rect = o.object->geometry;
            if (o.object->kind() == ReportObject::Kind::Memo)
                evaluateMemo(p);
            placed.push_back(std::move(p));
        }
        if (!plan.stretches)
            return height;
        struct Growth
        {
            QRectF original;
            double delta;
        };
        std::vector<Growth> growths;
        for (Placed &p : placed) {
            if (!p.plan->stretches)
                continue;
            const auto &memo = static_cast<const Memo &>(*p.plan->object);
            if (memo.stretch != Memo::Stretch::ActualHeight)
                continue;
            const double h = textHeight(p, memo);
            growths.push_back({ p.rect, h - p.rect.height() });
            p.rect.setHeight(h);
        }
        // Objects under a grown object move down with it.
        for (Placed &p : placed) {
            double shift = 0;
            for (const Growth &g : growths) {
                if (g.original == p.plan->object->geometry)
                    continue;
                // "Below" allows half a pixel of overlap. A memo at top 0 and height 20 that grows
                // to 50 (delta 30) moves a line at top 20, sharing its columns, down to 50.
                const bool below = g.original.bottom() <= p.rect.top() + 0.5;
                const bool overlaps
                    = g.original.left() < p.rect.right() && p.rect.left() < g.original.right();
                if (below && overlaps)
                    shift = std::max(shift, g.delta);
            }
            if (shift > 0)
                p.rect.translate(0, shift);
        }
        double bottom = 0;
        for (const Placed &p : placed)
            bottom = std::max(bottom, p.rect.bottom());
        // The band never gets shorter than its design height, even when every object shrank.
        height = std::max(band.height, bottom);
        for (Placed &p : placed) {
            if (p.plan->stretches
                && static_cast<const Memo &>(*p.plan->object).stretch == Memo::Stretch::MaxHeight)
                p.rect.setHeight(height - p.rect.top());
        }
        return height;
    }

    // --- Output ------------------------------------------------------------------------------

    PreparedPage &page() { return result.pages.back(); }

    // With withRect, a Rect primitive carries the fill, and its outline only when all four sides
    // are framed. Partial sides are drawn as separate lines; a full frame without withRect draws
    // nothing here. emitBand relies on this split, so a fully framed memo is outlined once.
    void addFrame(const Frame &frame, const QRectF &r, bool withRect, QRgb fill)
    {
        const QRgb color = rgbOf(frame.color);
        if (withRect) {
            Primitive rect;
            rect.kind = Primitive::Rect;
            rect.flags = quint8(frame.style);
            rect.x = float(r.x());
            rect.y = float(r.y());
            rect.w = float(r.width());
            rect.h = float(r.height());
            rect.fill = fill;
            if (frame.sides == Frame::All) {
                rect.color = color;
                rect.penWidth = float(frame.width);
            }
            page().items.push_back(std::move(rect));
        }
        if (frame.sides == 0 || frame.sides == Frame::All)
            return;
        auto line = [&](QPointF a, QPointF b) {
            Primitive l;
            l.kind = Primitive::Line;
            l.flags = quint8(frame.style);
            l.color = color;
            l.penWidth = float(frame.width);
            l.x = float(a.x());
            l.y = float(a.y());
            l.w = float(b.x() - a.x());
            l.h = float(b.y() - a.y());
            page().items.push_back(std::move(l));
        };
        if (frame.sides & Frame::Top)
            line(r.topLeft(), r.topRight());
        if (frame.sides & Frame::Bottom)
            line(r.bottomLeft(), r.bottomRight());
        if (frame.sides & Frame::Left)
            line(r.topLeft(), r.bottomLeft());
        if (frame.sides & Frame::Right)
            line(r.topRight(), r.bottomRight());
    }

    // Only existing regular files are loaded. Success and failure are both cached by the exact
    // path text until the next compile.
    int imageFromPath(const QString &path)
    {
        if (path.isEmpty())
            return -1;
        auto it = imageByPath.find(path);
        if (it != imageByPath.end())
            return *it;
        QImage image;
        int index = -1;
        // A picture that is not there shows nothing: designs name logos that a site may lack.
        // Only plain files are read: a pipe or a device named by a design would never end.
        const QFileInfo info(path);
        if (info.isFile() && image.load(path)) {
            result.images.push_back(image);
            index = int(result.images.size()) - 1;
        }
        imageByPath.insert(path, index);
        return index;
    }

    // Keyed by the bytes themselves, so the same image stored in many rows is decoded and stored
    // once.
    int imageFromBytes(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return -1;
        auto it = imageByData.find(bytes);
        if (it != imageByData.end())
            return *it;
        QImage image;
        int index = -1;
        if (image.loadFromData(bytes)) {
            result.images.push_back(image);
            index = int(result.images.size()) - 1;
        }
        imageByData.insert(bytes, index);
        return index;
    }

    // Picks the picture's source. A bound field gives bytes, which are decoded, or a text, which
    // is read as a path. A bracketed file link is evaluated each time. Otherwise the static data
    // or file link is resolved once and kept in staticImage. -1 draws nothing but the frame.
    int pictureImage(ObjectPlan &o)
    {
        const auto &picture = static_cast<const Picture &>(*o.object);
        if (o.pictureCursor) {
            Cursor *c = o.pictureCursor;
            if (!c->source)
                return -1;
            // A missing field is a data error naming the picture, raised once per source change
            // rather than on every row.
            if (o.pictureGeneration != c->generation) {
                o.pictureField = c->source->fieldIndex(picture.dataField);
                o.pictureGeneration = c->generation;
                if (o.pictureField < 0)
                    throw Error(Error::Data,
                        QStringLiteral("%1 veri kümesinde %2 alanı yok")
                            .arg(c->name, picture.dataField),
                        picture.name);
            }
            const QVariant v = c->value(o.pictureField);
            if (v.typeId() == QMetaType::QByteArray)
                return imageFromBytes(v.toByteArray());
            return imageFromPath(v.toString().trimmed());
        }
        if (!o.pieces.empty()) {
            QString path;
            for (const Piece &piece : o.pieces)
                path += piece.isExpression ? defaultText(evaluateIn(piece.expression, picture.name))
                                           : piece.literal;
            return imageFromPath(path.trimmed());
        }
        if (o.staticImage == -2) {
            o.staticImage = !picture.imageData.isEmpty() ? imageFromBytes(picture.imageData) : -1;
            if (o.staticImage < 0 && !picture.fileLink.isEmpty())
                o.staticImage = imageFromPath(picture.fileLink);
        }
        return o.staticImage;
    }

    // A stretched picture with keepAspectRatio is scaled to fit its box, optionally centred;
    // stretched without it, it fills the box; unstretched, it keeps its pixel size at the box's
    // corner or centre. For example, a 200×100 image in a 100×100 box with keepAspectRatio and
    // center becomes 100×50, starting 25 pixels down. The frame follows the box, not the image.
    void emitPicture(ObjectPlan &o, const QRectF &r)
    {
        const auto &picture = static_cast<const Picture &>(*o.object);
        const int index = pictureImage(o);
        if (index >= 0) {
            const QImage &image = result.images[std::size_t(index)];
            QRectF target = r;
            QSizeF natural(image.width(), image.height());
            if (picture.stretched) {
                if (picture.keepAspectRatio && natural.width() > 0 && natural.height() > 0) {
                    const QSizeF fitted = natural.scaled(r.size(), Qt::KeepAspectRatio);
                    target.setSize(fitted);
                    if (picture.center)
                        target.moveCenter(r.center());
                }
            } else {
                target.setSize(natural);
                if (picture.center)
                    target.moveCenter(r.center());
            }
            Primitive p;
            p.kind = Primitive::Picture;
            p.image = index;
            p.x = float(target.x());
            p.y = float(target.y());
            p.w = float(target.width());
            p.h = float(target.height());
            page().items.push_back(std::move(p));
        }
        if (picture.frame.sides)
            addFrame(picture.frame, r, picture.frame.sides == Frame::All, 0);
    }

    // Only stored runs emit. Positions are shifted by the page's left margin, the band's left and
    // any sub-report offset. A PreparedBand records where the band's items start; its count is set
    // at the end, so it also covers frames, text and bar codes.
    void emitBand(BandPlan &plan, double top, double height)
    {
        if (!store)
            return;
        const Band &band = *plan.band;
        const double left = current->page->leftMargin * pxPerMm + band.left + xOffset;
        PreparedPage &pg = page();
        PreparedBand record;
        record.kind = band.kind;
        record.top = float(top);
        record.height = float(height);
        record.first = quint32(pg.items.size());
        pg.bands.push_back(record);
        for (Placed &p : placed) {
            const QRectF r = p.rect.translated(left, top);
            const ReportObject &object = *p.plan->object;
            switch (object.kind()) {
            case ReportObject::Kind::Memo: {
                const auto &memo = static_cast<const Memo &>(object);
                // A fill, or a full frame, is drawn as one rectangle under the text; partial sides
                // come after the text as lines.
                const bool rect = qAlpha(p.fill) != 0 || memo.frame.sides == Frame::All;
                if (rect)
                    addFrame(memo.frame, r, true, p.fill);
                if (!p.text.isEmpty()) {
                    Primitive t;
                    t.kind = Primitive::Text;
                    t.font = p.font;
                    t.color = p.color;
                    t.x = float(r.x() + memo.gapX);
                    t.y = float(r.y() + memo.gapY);
                    t.w = float(std::max(0.0, r.width() - 2 * memo.gapX));
                    t.h = float(std::max(0.0, r.height() - 2 * memo.gapY));
                    quint8 flags = 0;
                    switch (memo.hAlign) {
                    case HAlign::Right:
                        flags |= Primitive::AlignRight;
                        break;
                    case HAlign::Center:
                        flags |= Primitive::AlignCenter;
                        break;
                    case HAlign::Block:
                        flags |= Primitive::AlignBlock;
                        break;
                    case HAlign::Left:
                        break;
                    }
                    if (memo.vAlign == VAlign::Bottom)
                        flags |= Primitive::VAlignBottom;
                    else if (memo.vAlign == VAlign::Center)
                        flags |= Primitive::VAlignCenter;
                    // parseSimpleHtml leaves the plain text in p.text. Only when it finds spans
                    // are they stored in result.richTexts, with the primitive's image field
                    // holding their index.
                    if (p.html) {
                        QString plain;
                        RichText rich = parseSimpleHtml(p.text, &plain);
                        p.text = plain;
                        if (!rich.spans.empty()) {
                            t.image = qint32(result.richTexts.size());
                            result.richTexts.push_back(std::move(rich));
                            flags |= Primitive::Html;
                        }
                    }
                    if (!(flags & Primitive::Html))
                        cutToBox(p.text, t, memo);
                    ObjectPlan &o = *p.plan;
                    // The cheap test compares buffer pointers, which match when evaluateMemo or
                    // measure shared the buffer; a full compare follows. A text that was
                    // multi-line last time leaves measuredWidth at -1 and is always treated as
                    // new.
                    const bool same = o.measuredFont == p.font && o.measuredWidth >= -0.5
                        && ((o.measured.constData() == p.text.constData()
                                && o.measured.size() == p.text.size())
                            || o.measured == p.text);
                    Measure *known = nullptr;
                    if (same) {
                        p.text = o.measured;
                    } else {
                        o.measuredFont = p.font;
                        o.measuredOneLine = !p.text.contains(QLatin1Char('\n'));
                        if (o.measuredOneLine)
                            known = &measure(p.font, p.text);
                        o.measuredWidth = known ? known->width : -1;
                        o.measured = p.text;
                        o.measuredText = {};
                        // A cached text reference is reused only when it was stored in this run's
                        // text store.
                        if (known && known->run == runNumber) {
                            o.measuredText = known->text;
                            o.measuredHasNumber = known->hasNumber;
                            o.measuredNumber = known->number;
                        }
                    }
                    const bool oneLine = o.measuredOneLine;
                    double width = o.measuredWidth;
                    // A line that fits needs no wrapping; one that does not wraps as designed.
                    if (memo.wordWrap && (!oneLine || width > t.w + 0.5))
                        flags |= Primitive::WordWrap;
                    // autoWidth widens the box to the measured width plus one pixel and turns
                    // wrapping off, so the line is never broken.
                    if (memo.autoWidth && oneLine && width >= 0) {
                        t.w = float(width + 1);
                        flags &= ~Primitive::WordWrap;
                    }
                    // -1 for text with line breaks, which have no single width.
                    t.textWidth = float(width);
                    if (p.hasNumber) {
                        flags |= Primitive::HasNumber;
                        t.format = p.plan->format;
                    }
                    t.flags = flags;
                    // The same text is kept once, with its number when it shows one.
                    if (o.measuredText.isEmpty() || o.measuredHasNumber != p.hasNumber
                        || (p.hasNumber && o.measuredNumber != p.number)) {
                        o.measuredText = result.texts->add(p.text, p.hasNumber ? &p.number : nullptr);
                        o.measuredHasNumber = p.hasNumber;
                        o.measuredNumber = p.number;
                        if (known)
                            *known = { known->width, o.measuredText, runNumber, p.hasNumber,
                                p.number };
                    }
                    t.text = o.measuredText;
                    // The item index is the one this primitive gets at the push just below;
                    // fillTotals rewrites that primitive's text.
                    if (p.plan->deferred && !p.pieceTexts.empty())
                        deferred.push_back({ result.pages.size() - 1, pg.items.size(), p.plan,
                            pageNo, std::move(p.pieceTexts) });
                    pg.items.push_back(std::move(t));
                }
                if (!rect || memo.frame.sides != Frame::All)
                    addFrame(memo.frame, r, false, 0);
                break;
            }
            case ReportObject::Kind::Picture:
                emitPicture(*p.plan, r);
                break;
            case ReportObject::Kind::Line: {
                const auto &line = static_cast<const report::Line &>(object);
                Primitive l;
                l.kind = Primitive::Line;
                l.flags = quint8(line.frame.style);
                l.color = rgbOf(line.frame.color);
                l.penWidth = float(line.frame.width);
                l.x = float(r.x());
                l.y = float(r.y());
                l.w = float(r.width());
                l.h = float(r.height());
                // A line that is not diagonal but has both a width and a height is drawn level
                // along its top: a 100×20 box gives a 100-pixel line at its top edge.
                if (!line.diagonal && l.w != 0 && l.h != 0)
                    l.h = 0;
                pg.items.push_back(std::move(l));
                break;
            }
            case ReportObject::Kind::Shape: {
                const auto &shape = static_cast<const Shape &>(object);
                Primitive s;
                s.kind = Primitive::Shape;
                s.flags = quint8(shape.form);
                s.color = rgbOf(shape.frame.color);
                s.penWidth = float(shape.frame.width);
                s.fill = rgbOf(shape.fill);
                s.x = float(r.x());
                s.y = float(r.y());
                s.w = float(r.width());
                s.h = float(r.height());
                pg.items.push_back(std::move(s));
                break;
            }
            }
        }
        // Bar codes are placed after the band's objects, from their own geometry relative to the
        // band.
        for (BarcodePlan &b : plan.barcodes)
            emitBarcode(b, b.geometry.translated(left, top));
        pg.bands.back().count = quint32(pg.items.size()) - pg.bands.back().first;
    }

    // A very long text keeps only what its box can show (each output would otherwise lay out
    // all of it to show a few lines): as many lines as the box, or the page, is high, each as
    // long as the narrowest letters could make it.
    void cutToBox(QString &text, const Primitive &t, const Memo &memo)
    {
        constexpr qsizetype shortText = 4096;
        if (text.size() <= shortText)
            return;
        const QFontMetricsF &fm = metricsFor(t.font);
        const double high = std::min(double(t.h), current->page->heightPx());
        const double lines = std::ceil(high / std::max(1.0, fm.lineSpacing())) + 1;
        const double perLine = std::ceil(double(t.w) / std::max(0.5, fm.averageCharWidth() / 8)) + 1;
        const double room = lines * perLine;
        if (room >= double(text.size()) || room < 0)
            return;
        const qsizetype keep = qsizetype(room);
        if (keep >= text.size())
            return;
        const bool oneLine = !memo.wordWrap;
        if (!oneLine && memo.vAlign != VAlign::Top)
            return; // the lines shown are the last ones: kept whole
        // A text cut to the bound of a memo still says so.
        const QString note = cutNote();
        const bool noted = limits.maxTextChars > 0 && text.endsWith(note);
        // A right-aligned single line keeps its end and a centred one its middle; any other text
        // keeps its start.
        if (oneLine && memo.hAlign == HAlign::Right)
            text = text.right(keep);
        else if (oneLine && memo.hAlign == HAlign::Center)
            text = text.mid((text.size() - keep) / 2, keep);
        else
            text = text.left(keep);
        if (noted && !text.endsWith(note))
            text += note;
    }

    // Used for bar code texts. The width is measured only for a single line, and the text is
    // stored without a number.
    void emitText(const QString &shown, quint16 font, QRgb color, const QRectF &r, quint8 flags)
    {
        QString text = shown;
        Primitive t;
        t.kind = Primitive::Text;
        t.font = font;
        t.color = color;
        t.x = float(r.x());
        t.y = float(r.y());
        t.w = float(r.width());
        t.h = float(r.height());
        t.flags = flags;
        t.textWidth = text.contains(QLatin1Char('\n')) ? -1.0f : float(lineWidth(font, text));
        t.text = result.texts->add(text);
        page().items.push_back(std::move(t));
    }

    // A bar code drawn by zint as filled rectangles (vector in every output), stretched to its
    // box (2D symbols keep square modules), its human-readable text under the bars when the
    // design asks. A value the symbology cannot encode leaves the frame and says so in it.
    void emitBarcode(BarcodePlan &b, const QRectF &box)
    {
        QString value;
        for (const Piece &piece : b.pieces)
            value += piece.isExpression ? defaultText(evaluateIn(piece.expression, b.name))
                                        : piece.literal;
        value = bounded(value);
        // A failure draws a full frame in the design's frame style and a wrapped message naming
        // the object inside it.
        auto failed = [&](const QString &why) {
            Frame frame = b.frame;
            frame.sides = Frame::All;
            addFrame(frame, box, true, 0);
            emitText(QStringLiteral("%1: %2").arg(b.name, why), b.font, b.color,
                box.adjusted(2, 1, -2, -1), Primitive::WordWrap);
        };
        if (!b.symbology) {
            failed(QStringLiteral("%1 barkod türü basılamaz").arg(b.typeName));
            return;
        }
        if (value.isEmpty()) {
            if (b.frame.sides)
                addFrame(b.frame, box, b.frame.sides == Frame::All, 0);
            return;
        }
        std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
        if (!symbol) {
            failed(QStringLiteral("barkod yapılamadı"));
            return;
        }
        int symbology = b.symbology;
        const QByteArray data = value.toUtf8();
        const qsizetype digits = std::count_if(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
        // A value with its check digit is checked, not given another one.
        if (symbology == BARCODE_EANX && digits == data.size() && (data.size() == 8 || data.size() == 13))
            symbology = BARCODE_EANX_CHK;
        symbol->symbology = symbology;
        symbol->input_mode = UNICODE_MODE;
        symbol->show_hrt = 0;
        symbol->output_options |= BARCODE_NO_QUIET_ZONES;
        const int code = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
        if (code >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), b.rotation) >= ZINT_ERROR
            || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
            failed(QStringLiteral("\"%1\" bu barkod türüyle yazılamaz (%2)")
                       .arg(value.left(60), QString::fromUtf8(symbol->errtxt)));
            return;
        }
        const zint_vector &v = *symbol->vector;
        QRectF bars = box;
        QString human;
        double textHeight = 0;
        // Only unrotated 1D codes with showText get a text line. Its height is the font's height,
        // at most half the box, taken from the bottom of the box.
        if (b.showText && !b.twoD && b.rotation == 0) {
            human = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
            if (human.isEmpty())
                human = value;
            // Code 39 is read without its start and stop characters.
            if ((symbology == BARCODE_CODE39 || symbology == BARCODE_EXCODE39) && human.size() > 2
                && human.startsWith(QLatin1Char('*')) && human.endsWith(QLatin1Char('*')))
                human = human.mid(1, human.size() - 2);
            const QFontMetricsF &fm = metricsFor(b.font);
            textHeight = std::min(fm.height(), box.height() / 2);
            bars.setHeight(box.height() - textHeight);
        }
        // Vector units are stretched to the bar area on each axis. A 2D symbol takes the smaller
        // scale and is centred: a 50×50 symbol in a 200×100 box scales by 2, is drawn 100×100, and
        // starts 50 pixels in.
        double sx = bars.width() / v.width, sy = bars.height() / v.height;
        double ox = bars.x(), oy = bars.y();
        if (b.twoD) {
            const double s = std::min(sx, sy);
            ox += (bars.width() - v.width * s) / 2;
            oy += (bars.height() - v.height * s) / 2;
            sx = sy = s;
        }
        const QRgb ink = qRgb(0, 0, 0);
        auto fillRect = [&](double x, double y, double w, double h) {
            Primitive r;
            r.kind = Primitive::Rect;
            r.flags = quint8(Qt::SolidLine);
            r.fill = ink;
            r.x = float(ox + x * sx);
            r.y = float(oy + y * sy);
            r.w = float(w * sx);
            r.h = float(h * sy);
            page().items.push_back(std::move(r));
        };
        for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
            if (r->colour != 8) // white
                fillRect(r->x, r->y, r->width, r->height);
        // MaxiCode's hexagons and dotty modules as dots of their size.
        for (const zint_vector_hexagon *h = v.hexagons; h; h = h->next) {
            Primitive s;
            s.kind = Primitive::Shape;
            s.flags = quint8(Shape::Form::Ellipse);
            s.fill = ink;
            s.x = float(ox + (h->x - h->diameter / 2) * sx);
            s.y = float(oy + (h->y - h->diameter / 2) * sy);
            s.w = float(h->diameter * sx);
            s.h = float(h->diameter * sy);
            page().items.push_back(std::move(s));
        }
        for (const zint_vector_circle *c = v.circles; c; c = c->next) {
            if (c->colour)
                continue; // the white rings of MaxiCode's bull's-eye are drawn over the black
            Primitive s;
            s.kind = Primitive::Shape;
            s.flags = quint8(Shape::Form::Ellipse);
            s.color = ink;
            // Rings are outlined ellipses whose pen width, at least 0.5 vector units, scales with
            // the horizontal factor.
            s.penWidth = float(std::max(0.5f, c->width) * sx);
            s.x = float(ox + (c->x - c->diameter / 2) * sx);
            s.y = float(oy + (c->y - c->diameter / 2) * sy);
            s.w = float(c->diameter * sx);
            s.h = float(c->diameter * sy);
            page().items.push_back(std::move(s));
        }
        if (!human.isEmpty())
            emitText(human, b.font, b.color, QRectF(box.x(), bars.bottom(), box.width(), textHeight),
                Primitive::AlignCenter);
        if (b.frame.sides)
            addFrame(b.frame, box, false, 0);
    }

    // --- Pages -------------------------------------------------------------------------------

    double pageBottom() const
    {
        const Page &p = *current->page;
        return p.heightPx() - p.bottomMargin * pxPerMm;
    }

    // The flow's last usable line: above the visible page footer and column footer, where
    // finishPage places them.
    double freeBottom() const
    {
        double bottom = pageBottom();
        if (current->pageFooter && current->pageFooter->band->visible)
            bottom -= current->pageFooter->band->height;
        if (current->columnFooter && current->columnFooter->band->visible)
            bottom -= current->columnFooter->band->height;
        return bottom;
    }

    // Calls the progress callback, then throws Stopped when a stop has been asked for.
    void report()
    {
        if (progress)
            progress(Progress { pass, passes, pageNo, rows });
        if (stopRequested.load())
            throw Stopped();
    }

    // Progress is reported after each 256 rows, while a stop request is checked on every row.
    void checkStop()
    {
        if (rows - lastProgressRows >= 256) {
            lastProgressRows = rows;
            report();
        } else if (stopRequested.load()) {
            throw Stopped();
        }
    }

    // A band printed where the flow stands, without a page break (page headers and footers).
    double printAt(BandPlan &plan, double top)
    {
        const double h = layoutBand(plan);
        emitBand(plan, top, h);
        return h;
    }

    // Its children follow through printBand, so they are placed in the flow and may break the
    // page.
    void printPageHeader()
    {
        BandPlan *header = current->pageHeader;
        if (!header || !header->band->visible)
            return;
        if (pageNo == 1 && !header->band->printOnFirstPage)
            return;
        y += printAt(*header, y);
        printChildren(*header);
    }

    // At most 32 links are followed. Each child prints without its own children, since the walk
    // itself covers the rest of the chain.
    void printChildren(BandPlan &plan)
    {
        int guard = 0;
        for (BandPlan *c = plan.child; c && guard < 32; c = c->child, ++guard)
            printBand(*c, false);
    }

    // Raises the page number and, on stored runs, adds a paper page sized from the design,
    // reserving room like the page before. maxPages is checked against this pass's pages. Page
    // objects come first at the top margin, without moving y, then the page header (unless the
    // title goes first), the column header and the repeating headers.
    void startPage()
    {
        ++pageNo;
        if (limits.maxPages > 0 && ++pagesThisPass > limits.maxPages)
            throw Error(Error::Data,
                QStringLiteral("Rapor %1 sayfa sınırını aştı; daha az kayıtla deneyiniz")
                    .arg(limits.maxPages));
        const Page &p = *current->page;
        if (store) {
            PreparedPage pg;
            pg.widthMm = p.paperWidth;
            pg.heightMm = p.paperHeight;
            pg.landscape = p.landscape;
            pg.dotMatrix = p.dotMatrix;
            // Pages of a list hold about as much as the one before: room for that at once,
            // rather than growing item by item and keeping the slack.
            if (!result.pages.empty()) {
                pg.items.reserve(result.pages.back().items.size());
                pg.bands.reserve(result.pages.back().bands.size());
            }
            result.pages.push_back(std::move(pg));
        }
        y = p.topMargin * pxPerMm;
        pageHasData = false;
        if (current->pageObjects)
            printAt(*current->pageObjects, y);
        if (!headerAfterTitle)
            printPageHeader();
        if (current->columnHeader && current->columnHeader->band->visible) {
            y += printAt(*current->columnHeader, y);
        }
        // Headers marked to repeat stand again at the top of the new page.
        const std::vector<BandPlan *> again = reprint;
        for (BandPlan *plan : again)
            y += printAt(*plan, y);
        report();
    }

    // The column footer stands just above the page footer, at the bottom. The page footer is
    // skipped on the last page or on page 1 when its flags say so, yet its slots are reset
    // whenever it exists. The overlay prints last, at the top margin, over the page's content.
    void finishPage(bool last)
    {
        if (current->columnFooter && current->columnFooter->band->visible) {
            const double h = current->columnFooter->band->height;
            double top = pageBottom() - h;
            if (current->pageFooter && current->pageFooter->band->visible)
                top -= current->pageFooter->band->height;
            printAt(*current->columnFooter, top);
            resetSlots(*current->columnFooter);
        }
        BandPlan *footer = current->pageFooter;
        if (footer && footer->band->visible) {
            const bool skip = (last && !footer->band->printOnLastPage)
                || (pageNo == 1 && !footer->band->printOnFirstPage);
            if (!skip)
                printAt(*footer, pageBottom() - footer->band->height);
        }
        if (footer)
            resetSlots(*footer);
        if (current->overlay && current->overlay->band->visible)
            printAt(*current->overlay, current->page->topMargin * pxPerMm);
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    // Slots flagged agRunning go on accumulating across footers, so they total the whole run.
    void resetSlots(BandPlan &plan)
    {
        for (int s : plan.ownedSlots)
            if (!(aggregates[std::size_t(s)].flags & agRunning))
                aggregates[std::size_t(s)].reset();
    }

    // A band in the flow: on a new page when it does not fit on this one (unless the page holds
    // nothing yet, so a band taller than a page cannot loop), then its children.
    void printBand(BandPlan &plan, bool withChildren = true)
    {
        const Band &band = *plan.band;
        if (!band.visible)
            return;
        if (band.startNewPage && pageHasData)
            newPage();
        double h = layoutBand(plan);
        if (y + h > freeBottom() + 0.01 && pageHasData) {
            newPage();
            h = layoutBand(plan);
        }
        emitBand(plan, y, h);
        const double top = y;
        y += h;
        pageHasData = true;
        if (!plan.subreports.empty())
            printSubreports(plan, top);
        if (band.kind == BandKind::Child)
            resetSlots(plan);
        if (withChildren)
            printChildren(plan);
    }

    // Each sub-report prints its page's bands in its place: from its top, on as many pages as
    // its rows need, the band's flow going on below the longest of them.
    void printSubreports(BandPlan &plan, double top)
    {
        constexpr int maxDepth = 8;
        if (subreportDepth >= maxDepth)
            return;
        const int startPage = pageNo;
        double end = y;
        int lastPage = pageNo;
        DataNode *outer = currentNode;
        for (const SubreportPlan &sub : plan.subreports) {
            ++subreportDepth;
            const double keepOffset = xOffset;
            xOffset += plan.band->left + sub.geometry.x();
            if (pageNo == startPage)
                y = top + sub.geometry.y();
            const PagePlan &pp = *sub.page;
            try {
                if (pp.title)
                    printBand(*pp.title);
                for (DataNode *master : pp.masters) {
                    Cursor *c = master->cursor;
                    auto binder = c ? binders.find(c->name.toLower()) : binders.end();
                    // A sub-report's master is rebound through the binder with the outer node's
                    // source, when all of them are present, so it shows the rows that belong to
                    // the outer row.
                    if (c && c->source && binder != binders.end() && binder->second && outer
                        && outer->cursor && outer->cursor->source) {
                        try {
                            binder->second(*outer->cursor->source);
                        } catch (const Error &e) {
                            throw objectError(e, master->plan->band->name);
                        }
                        ++c->generation;
                    }
                    runNode(*master);
                }
                if (pp.summary)
                    printBand(*pp.summary);
            } catch (...) {
                xOffset = keepOffset;
                --subreportDepth;
                currentNode = outer;
                throw;
            }
            xOffset = keepOffset;
            --subreportDepth;
            currentNode = outer;
            if (pageNo > lastPage) {
                lastPage = pageNo;
                end = y;
            } else {
                end = std::max(end, y);
            }
        }
        y = end;
    }

    // Count, or an aggregate without an argument, counts every row. Null and invalid values are
    // skipped; Min and Max compare with compareValues. Other kinds need a value toNumber can read,
    // and otherwise raise an expression error naming the band.
    void accumulate(DataNode &node)
    {
        for (int index : node.aggregates) {
            Slot &s = aggregates[std::size_t(index)];
            if (s.kind == AggregateKind::Count || !s.argument) {
                ++s.count;
                continue;
            }
            QVariant v;
            try {
                v = s.argument->evaluate(*this);
            } catch (const Error &e) {
                throw objectError(e, node.plan->band->name);
            }
            if (!v.isValid() || v.isNull())
                continue;
            if (s.kind == AggregateKind::Min || s.kind == AggregateKind::Max) {
                if (!s.min.isValid() || compareValues(v, s.min) < 0)
                    s.min = v;
                if (!s.max.isValid() || compareValues(v, s.max) > 0)
                    s.max = v;
                ++s.count;
                continue;
            }
            double n = 0;
            if (!toNumber(v, n))
                throw Error(Error::Expression,
                    QStringLiteral("'%1' toplanamaz: sayı değil [%2]")
                        .arg(defaultText(v), s.argument->text()),
                    node.plan->band->name);
            s.sum += n;
            ++s.count;
        }
    }

    // Returns false when the detail has no source, leaving the caller to try the band's fixed row
    // count. Otherwise the binder, if any, is given the master's source, the generation rises so
    // field indexes are found again, and the source is rewound.
    bool bindDetail(DataNode &master, DataNode &detail)
    {
        Cursor *c = detail.cursor;
        if (!c || !c->source)
            return false;
        auto it = binders.find(c->name.toLower());
        if (it != binders.end() && it->second && master.cursor && master.cursor->source) {
            try {
                it->second(*master.cursor->source);
            } catch (const Error &e) {
                throw objectError(e, detail.plan->band->name);
            }
            ++c->generation;
        }
        c->source->first();
        return true;
    }

    void removeReprint(BandPlan *plan)
    {
        reprint.erase(std::remove(reprint.begin(), reprint.end(), plan), reprint.end());
    }

    // Prints and resets the group's footer, if it has one, and takes the group header off the
    // reprint list.
    void endGroup(DataNode &node, std::size_t index)
    {
        if (BandPlan *footer = node.groupFooters[index]) {
            printBand(*footer);
            resetSlots(*footer);
        }
        removeReprint(node.groups[index]);
    }

    // Runs one data band: its source's rows, or rowCount fixed rows when it has no source. An
    // empty band prints nothing, not even its header. Each row checks the groups, prints the band
    // when a detail has rows (or none is bound, or printIfDetailEmpty), accumulates, and runs the
    // details. Then groups close, the footer prints and the header stops repeating.
    void runNode(DataNode &node)
    {
        const Band &band = *node.plan->band;
        if (!band.visible)
            return;
        Cursor *c = node.cursor;
        const bool hasSource = c && c->source;
        if (!hasSource && band.rowCount <= 0)
            return;
        DataNode *outer = currentNode;
        currentNode = &node;
        int fixedRow = 0;
        if (hasSource) {
            c->source->first();
            c->usePrevious = false;
            c->hasPrevious = false;
        }
        auto atEnd = [&] { return hasSource ? c->source->eof() : fixedRow >= band.rowCount; };
        if (atEnd()) {
            currentNode = outer;
            return;
        }
        node.line = 0;
        node.lineInGroup = 0;
        if (node.header) {
            printBand(*node.header);
            if (node.header->band->reprintOnNewPage)
                reprint.push_back(node.header);
        }
        const bool keepPrevious = !node.groups.empty() || node.footer;
        std::vector<QVariant> values(node.groups.size());
        bool firstRow = true;
        while (!atEnd()) {
            for (std::size_t i = 0; i < node.groups.size(); ++i)
                values[i] = evaluateIn(node.groups[i]->condition, node.groups[i]->band->name);
            // On the first row every group opens, so changed is 0. Later rows look for the
            // outermost group whose value, or null-ness, differs.
            int changed = firstRow ? 0 : -1;
            if (!firstRow) {
                for (std::size_t i = 0; i < node.groups.size(); ++i) {
                    if (compareValues(values[i], node.groups[i]->groupValue) != 0
                        || values[i].isNull() != node.groups[i]->groupValue.isNull()) {
                        changed = int(i);
                        break;
                    }
                }
            }
            if (changed >= 0) {
                if (!firstRow) {
                    // The closing footers show the group's last row.
                    if (hasSource)
                        c->usePrevious = c->hasPrevious;
                    // Groups close innermost first, down to the changed one, then reopen outermost
                    // first. With groups on two values, a row moving from ("A","x") to ("A","y")
                    // closes and reopens only the inner group.
                    for (int j = int(node.groups.size()) - 1; j >= changed; --j)
                        endGroup(node, std::size_t(j));
                    if (hasSource)
                        c->usePrevious = false;
                }
                for (std::size_t j = std::size_t(changed); j < node.groups.size(); ++j) {
                    node.groups[j]->groupValue = values[j];
                    node.lineInGroup = 0;
                    if (node.groups[j]->band->visible) {
                        printBand(*node.groups[j]);
                        if (node.groups[j]->band->reprintOnNewPage)
                            reprint.push_back(node.groups[j]);
                    }
                }
            }
            bool anyDetail = false, anyDetailRows = false;
            for (DataNode *detail : node.details) {
                if (bindDetail(node, *detail)) {
                    anyDetail = true;
                    anyDetailRows = anyDetailRows || !detail->cursor->source->eof();
                } else if (detail->plan->band->rowCount > 0) {
                    anyDetail = true;
                    anyDetailRows = true;
                }
            }
            // A row whose details are all bound but empty is skipped, unless the band is marked to
            // print anyway.
            if (!anyDetail || anyDetailRows || band.printIfDetailEmpty) {
                ++node.line;
                ++node.lineInGroup;
                if (++rows > limits.maxRows && limits.maxRows > 0)
                    throw Error(Error::Data,
                        QStringLiteral("Rapor %1 satır sınırını aştı; daha az kayıtla deneyiniz")
                            .arg(limits.maxRows),
                        band.name);
                currentNode = &node;
                printBand(*node.plan);
                accumulate(node);
                for (DataNode *detail : node.details)
                    runNode(*detail);
                currentNode = &node;
            }
            if (hasSource) {
                ++c->walked;
                // The snapshot is taken before next(), so footers triggered by the next row still
                // see this one.
                if (keepPrevious)
                    c->snapshot();
                c->source->next();
            } else {
                ++fixedRow;
            }
            firstRow = false;
            checkStop();
        }
        // The last row's snapshot serves the closing group footers and the data footer.
        if (hasSource)
            c->usePrevious = c->hasPrevious;
        for (int j = int(node.groups.size()) - 1; j >= 0; --j)
            endGroup(node, std::size_t(j));
        if (node.footer) {
            printBand(*node.footer);
            resetSlots(*node.footer);
        }
        if (node.header)
            removeReprint(node.header);
        if (hasSource)
            c->usePrevious = false;
        currentNode = outer;
    }

    // Runs one page of the design: title, masters in flow order, summary, then the last page's
    // footers. A page marked to reset numbering starts again at 1.
    void runPage(const PagePlan &pp)
    {
        current = &pp;
        reprint.clear();
        currentNode = nullptr;
        if (pp.page->resetPageNumbers)
            pageNo = 0;
        headerAfterTitle = pp.title && pp.title->band->visible && pp.page->titleBeforeHeader;
        startPage();
        if (pp.title) {
            printBand(*pp.title);
            if (headerAfterTitle) {
                headerAfterTitle = false;
                printPageHeader();
            }
        }
        headerAfterTitle = false;
        for (DataNode *master : pp.masters)
            runNode(*master);
        if (pp.summary)
            printBand(*pp.summary);
        finishPage(true);
    }

    // Texts that show the page count, now that it is known.
    void fillTotals()
    {
        const int keepPage = pageNo;
        for (Deferred &d : deferred) {
            if (d.page >= result.pages.size() || d.item >= result.pages[d.page].items.size())
                continue;
            Primitive &t = result.pages[d.page].items[d.item];
            const auto &memo = static_cast<const Memo &>(*d.plan->object);
            pageNo = d.pageNo;
            QString text;
            for (std::size_t i = 0; i < d.plan->pieces.size(); ++i) {
                const Piece &piece = d.plan->pieces[i];
                if (!piece.isExpression)
                    text += piece.literal;
                else if (!piece.totals)
                    text += i < d.pieceTexts.size() ? d.pieceTexts[i] : QString();
                else
                    text += shownValue(evaluateIn(piece.expression, memo.name),
                        piece.ownFormat ? piece.format : formatOf(memo, piece.index));
            }
            text = bounded(text);
            const double number = t.number();
            t.text = result.texts->add(text, (t.flags & Primitive::HasNumber) ? &number : nullptr);
            if (t.textWidth >= 0)
                t.textWidth = float(lineWidth(t.font, text));
        }
        pageNo = keepPage;
    }

    // Clears everything one pass leaves behind: counters, flow position, aggregate values, group
    // values, repeat and measure caches, and cursor walk state.
    void resetRun()
    {
        pageNo = 0;
        pagesThisPass = 0;
        rows = 0;
        lastProgressRows = 0;
        y = 0;
        pageHasData = false;
        headerAfterTitle = false;
        reprint.clear();
        currentNode = nullptr;
        subreportDepth = 0;
        xOffset = 0;
        for (Slot &s : aggregates)
            s.reset();
        for (auto &plan : bandPlans) {
            plan->groupValue = QVariant();
            for (ObjectPlan &o : plan->objects) {
                o.last.clear();
                o.lastPage = -1;
                o.measuredText = {};
            }
        }
        for (auto &[name, cursor] : cursors) {
            cursor->walked = 0;
            cursor->hasPrevious = false;
            cursor->usePrevious = false;
        }
    }

    // Compiles afresh, then runs each pass; only the last is stored. A stop ends the run with what
    // was stored so far and leaves page-count placeholders unfilled. Pages whose capacity is more
    // than an eighth above their size are shrunk. The result is moved out, leaving preparing()
    // empty.
    PreparedReport run()
    {
        now = sys::Clock::now();
        stopRequested = false;
        ++runNumber; // texts kept by runs before are in their reports
        compile();
        passes = usesTotalPages && !deferTotals ? 2 : 1;
        totalPages = 0;
        for (pass = 1; pass <= passes; ++pass) {
            store = pass == passes;
            resetRun();
            try {
                for (const PagePlan &pp : pagePlans)
                    runPage(pp);
            } catch (const Stopped &) {
                result.stopped = true;
                break;
            }
            totalPages = pageNo;
        }
        for (auto &[name, cursor] : cursors)
            cursor->usePrevious = false;
        if (!result.stopped)
            fillTotals();
        deferred.clear();
        // A page that outgrew the room it was given (or the last, given a full page's) keeps
        // what it holds, not the slack.
        for (PreparedPage &pg : result.pages) {
            if (pg.items.capacity() > pg.items.size() + pg.items.size() / 8)
                pg.items.shrink_to_fit();
            if (pg.bands.capacity() > pg.bands.size() + pg.bands.size() / 8)
                pg.bands.shrink_to_fit();
        }
        PreparedReport out = std::move(result);
        result = PreparedReport();
        return out;
    }
};

// The design is held by reference; nothing is compiled until prepare().
Engine::Engine(const Report &design)
    : d(std::make_unique<Private>(design))
{
}

Engine::~Engine() = default;

// Makes the cursor if needed. Raising the generation makes every handle look its field up again,
// so a source can be swapped between runs. A null source detaches the dataset.
void Engine::setDataSource(const QString &name, DataSource *source)
{
    Cursor *c = d->cursorFor(name);
    c->source = source;
    ++c->generation;
}

// Null for a name that has no cursor, as well as for one without a source.
DataSource *Engine::dataSource(const QString &name) const
{
    auto it = d->cursors.find(name.toLower());
    return it == d->cursors.end() ? nullptr : it->second->source;
}

// Replaces any binder for the same name, compared in lower case.
void Engine::setDetailBinder(const QString &dataSetName, DetailBinder binder)
{
    d->binders[dataSetName.toLower()] = std::move(binder);
}

// Kept as a pointer and searched at bind time, so the registry must stay alive while the engine
// compiles.
void Engine::setFunctions(const FunctionRegistry *functions)
{
    d->functions = functions;
}

// Names are compared case-insensitively; an existing value is replaced in place, so the positions
// handles store stay valid.
void Engine::setVariable(const QString &name, const QVariant &value)
{
    for (auto &v : d->hostValues) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    }
    d->hostValues.append({ name, value });
}

void Engine::setValueProvider(ValueProvider provider)
{
    d->provider = std::move(provider);
}

void Engine::setProgress(std::function<void(const Progress &)> progress)
{
    d->progress = std::move(progress);
}

// Read by report() and checkStop() during a run. run() clears the flag at its start, so a stop
// asked before prepare() has no effect.
void Engine::stop()
{
    d->stopRequested = true;
}

void Engine::setLimits(const Limits &limits)
{
    d->limits = limits;
}

const Limits &Engine::limits() const
{
    return d->limits;
}

// The report being built: live during prepare(), and empty once prepare() has returned its result.
const PreparedReport &Engine::preparing() const
{
    return d->result;
}

PreparedReport Engine::prepare()
{
    return d->run();
}

// Evaluates one expression outside a run. Design variables are listed if nothing has compiled yet,
// and the clock is read if no run has set it. Binding has no owner, so aggregates are unresolved.
// Names read whatever the cursors, page number and counters hold at that moment.
QVariant Engine::evaluate(const QString &expression)
{
    if (d->variables.empty() && !d->design.variables.empty()) {
        for (const Variable &v : d->design.variables) {
            if (v.name.startsWith(QLatin1Char(' ')) || v.name.trimmed().isEmpty())
                continue;
            DesignVariable dv;
            dv.variable = &v;
            d->variables.push_back(std::move(dv));
        }
    }
    if (d->now.isNull())
        d->now = sys::Clock::now();
    Expression e = Expression::parse(expression);
    d->bindingOwner = nullptr;
    e.bind(*d);
    return e.evaluate(*d);
}

} // namespace report
