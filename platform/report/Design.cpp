/*
 * Holds the report design model and its text conversions. Reports own pages, pages own bands and
 * loose objects, and bands own objects through owning pointers, so each copy operation here
 * rebuilds every level and clones each object instead of sharing it. Name lookups across objects,
 * bands, pages and variables ignore case and return the first match. Band kinds map to and from
 * class names through one table; colours convert between QColor and integer codes, read from
 * decimal, $-hex or cl names. Page sizes in millimetres become pixels at 96 per inch.
 */
#include "platform/report/Design.h"

#include <cmath>

namespace report {

ReportObject::~ReportObject() = default;

QString ReportObject::className() const
{
    // A Memo with a sourceClass reports that name, otherwise TfrxMemoView; a kind outside the
    // switch gives an empty string.
    switch (m_kind) {
    case Kind::Memo: {
        // The cast holds only while Kind::Memo is set on Memo objects alone.
        const auto *memo = static_cast<const Memo *>(this);
        return memo->sourceClass.isEmpty() ? QStringLiteral("TfrxMemoView") : memo->sourceClass;
    }
    case Kind::Picture:
        return QStringLiteral("TfrxPictureView");
    case Kind::Line:
        return QStringLiteral("TfrxLineView");
    case Kind::Shape:
        return QStringLiteral("TfrxShapeView");
    }
    return {};
}

QString Memo::effectiveText() const
{
    // A memo with no text but a field binding gets an expression built from it: delimiters "[" and
    // "]", dataSet Orders and dataField Total give [Orders."Total"].
    if (text.isEmpty() && !dataField.isEmpty() && !dataSet.isEmpty())
        return QStringLiteral("%1%2.\"%3\"%4")
            .arg(openDelimiter, dataSet, dataField, closeDelimiter);
    return text;
}

namespace {

// One row per band kind, read in both directions; a kind without a row gets an empty class name
// and cannot be read back from one.
const struct
{
    BandKind kind;
    const char *className;
} bandClasses[] = {
    { BandKind::ReportTitle, "TfrxReportTitle" },
    { BandKind::ReportSummary, "TfrxReportSummary" },
    { BandKind::PageHeader, "TfrxPageHeader" },
    { BandKind::PageFooter, "TfrxPageFooter" },
    { BandKind::Header, "TfrxHeader" },
    { BandKind::Footer, "TfrxFooter" },
    { BandKind::MasterData, "TfrxMasterData" },
    { BandKind::DetailData, "TfrxDetailData" },
    { BandKind::SubdetailData, "TfrxSubdetailData" },
    { BandKind::GroupHeader, "TfrxGroupHeader" },
    { BandKind::GroupFooter, "TfrxGroupFooter" },
    { BandKind::Child, "TfrxChild" },
    { BandKind::ColumnHeader, "TfrxColumnHeader" },
    { BandKind::ColumnFooter, "TfrxColumnFooter" },
    { BandKind::Overlay, "TfrxOverlay" },
};

template <class T> void cloneObjects(const T &from, T &to)
{
    // Clearing first makes assignment replace the objects rather than append to them; each clone
    // is a separate object owned by the target.
    to.objects.clear();
    to.objects.reserve(from.objects.size());
    for (const auto &o : from.objects)
        to.objects.push_back(o->clone());
}

} // namespace

QString bandClassName(BandKind kind)
{
    for (const auto &b : bandClasses)
        if (b.kind == kind)
            return QLatin1String(b.className);
    return {};
}

bool bandKindFromClass(const QString &className, BandKind &kind)
{
    for (const auto &b : bandClasses) {
        // Class names match without case, and kind is written only on a match.
        if (className.compare(QLatin1String(b.className), Qt::CaseInsensitive) == 0) {
            kind = b.kind;
            return true;
        }
    }
    // The dot-matrix page's bands are the same classes.
    return false;
}

bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData
        || kind == BandKind::SubdetailData;
}

Band::Band(const Band &other)
{
    *this = other;
}

Band &Band::operator=(const Band &other)
{
    // Without this guard, cloneObjects would clear the source's objects before copying them.
    if (this == &other)
        return *this;
    kind = other.kind;
    name = other.name;
    left = other.left;
    top = other.top;
    width = other.width;
    height = other.height;
    visible = other.visible;
    stretched = other.stretched;
    startNewPage = other.startNewPage;
    keepTogether = other.keepTogether;
    dataSet = other.dataSet;
    rowCount = other.rowCount;
    printIfDetailEmpty = other.printIfDetailEmpty;
    condition = other.condition;
    reprintOnNewPage = other.reprintOnNewPage;
    printOnFirstPage = other.printOnFirstPage;
    printOnLastPage = other.printOnLastPage;
    child = other.child;
    extra = other.extra;
    keptXml = other.keptXml;
    read = other.read;
    cloneObjects(other, *this);
    return *this;
}

ReportObject *Band::findObject(const QString &objectName) const
{
    for (const auto &o : objects)
        if (o->name.compare(objectName, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

Page::Page(const Page &other)
{
    *this = other;
}

Page &Page::operator=(const Page &other)
{
    if (this == &other)
        return *this;
    name = other.name;
    paperWidth = other.paperWidth;
    paperHeight = other.paperHeight;
    paperSize = other.paperSize;
    landscape = other.landscape;
    leftMargin = other.leftMargin;
    rightMargin = other.rightMargin;
    topMargin = other.topMargin;
    bottomMargin = other.bottomMargin;
    dotMatrix = other.dotMatrix;
    titleBeforeHeader = other.titleBeforeHeader;
    resetPageNumbers = other.resetPageNumbers;
    font = other.font;
    extra = other.extra;
    keptXml = other.keptXml;
    read = other.read;
    bands.clear();
    // Each band goes through Band's copy constructor, so its objects are cloned too.
    for (const auto &b : other.bands)
        bands.push_back(std::make_unique<Band>(*b));
    cloneObjects(other, *this);
    return *this;
}

void Page::setLandscape(bool wanted)
{
    // Returning early leaves band widths alone when the orientation is already right.
    if (wanted == landscape)
        return;
    landscape = wanted;
    // Only the paper sides swap, not the margins: A4 210×297 with 10 mm side margins has a
    // printable width of 190 mm (about 718.1 px); in landscape it becomes 277 mm (about 1046.9
    // px).
    std::swap(paperWidth, paperHeight);
    // Bands span the printable width.
    for (auto &b : bands)
        b->width = printableWidthPx();
}

double Page::widthPx() const
{
    // Millimetres to pixels at 96 per inch: 210 mm gives about 793.7 px.
    return paperWidth * 96.0 / 25.4;
}

double Page::heightPx() const
{
    return paperHeight * 96.0 / 25.4;
}

double Page::printableWidthPx() const
{
    return (paperWidth - leftMargin - rightMargin) * 96.0 / 25.4;
}

Band *Page::findBand(const QString &bandName) const
{
    for (const auto &b : bands)
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

Band *Page::addBand(BandKind kind, const QString &bandName, double top, double height)
{
    // A new band spans the printable width and goes last; the returned pointer stays owned by the
    // page and valid while the band stays in it.
    auto band = std::make_unique<Band>(kind, bandName);
    band->top = top;
    band->height = height;
    band->width = printableWidthPx();
    Band *raw = band.get();
    bands.push_back(std::move(band));
    return raw;
}

Report::Report() = default;
Report::~Report() = default;

Report::Report(const Report &other)
{
    *this = other;
}

Report &Report::operator=(const Report &other)
{
    if (this == &other)
        return *this;
    // These members are copied as values; only pages are rebuilt one by one, deep through Page's
    // copy constructor.
    dataSets = other.dataSets;
    dataSetComponents = other.dataSetComponents;
    variables = other.variables;
    scriptLanguage = other.scriptLanguage;
    scriptText = other.scriptText;
    extra = other.extra;
    keptXml = other.keptXml;
    pages.clear();
    for (const auto &p : other.pages)
        pages.push_back(std::make_unique<Page>(*p));
    return *this;
}

ReportObject *Report::findObject(const QString &objectName) const
{
    // Within each page a band's objects are searched before the page's loose objects, and the
    // first page with a match wins.
    for (const auto &p : pages) {
        for (const auto &b : p->bands)
            if (ReportObject *o = b->findObject(objectName))
                return o;
        for (const auto &o : p->objects)
            if (o->name.compare(objectName, Qt::CaseInsensitive) == 0)
                return o.get();
    }
    return nullptr;
}

Band *Report::findBand(const QString &bandName) const
{
    for (const auto &p : pages)
        if (Band *b = p->findBand(bandName))
            return b;
    return nullptr;
}

const Variable *Report::findVariable(const QString &variableName) const
{
    for (const auto &v : variables)
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

void Report::setVariable(const QString &variableName, const QString &expression)
{
    // The first case-insensitive match gets the new expression; otherwise a new variable is
    // appended with an empty third member.
    for (auto &v : variables) {
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0) {
            v.value = expression;
            return;
        }
    }
    variables.push_back({ variableName, expression, {} });
}

QString Report::uniqueName(const QString &prefix) const
{
    // Counts up from 1 until a name is free: with Memo1 and Memo2 taken, prefix Memo gives Memo3.
    for (int i = 1;; ++i) {
        const QString candidate = prefix + QString::number(i);
        // Only object, band and page names are checked, all without case.
        bool taken = findObject(candidate) || findBand(candidate);
        for (const auto &p : pages)
            taken = taken || p->name.compare(candidate, Qt::CaseInsensitive) == 0;
        if (!taken)
            return candidate;
    }
}

void Report::clear()
{
    *this = Report();
}

QColor colorFromDelphi(qint64 value)
{
    // These are the clNone and clDefault codes from colorFromText's table, and both give an
    // invalid QColor.
    if (value == 0x1FFFFFFF || value == 0x20000000)
        return {};
    // Negative values and those whose top byte is 0x80 or 0xFF take the system table; the low 16
    // bits pick the entry, so 0x80000005 gives the sixth entry and 0x80000040 is past its 31
    // entries and gives black.
    if (value < 0 || (value & 0xFF000000) == 0x80000000 || (value & 0xFF000000) == 0xFF000000) {
        // System colours (clScrollBar .. clInfoBk) as a light desktop shows them.
        static const QRgb system[]
            = { 0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                  0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
                  0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                  0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0 };
        const qint64 index = value & 0xFFFF;
        if (index < qint64(std::size(system)))
            return QColor(system[index]);
        return Qt::black;
    }
    // The low byte is red: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives blue; bits above the
    // third byte are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

bool designNumber(const QString &raw, double &value)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    // A single comma is read as the decimal point: "1,5" gives 1.5, while "1,234.5" and "1,2,3"
    // are refused.
    const int commas = int(text.count(QLatin1Char(',')));
    if (commas > 1 || (commas == 1 && text.contains(QLatin1Char('.'))))
        return false;
    if (commas == 1)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Non-numbers and infinite or NaN results are refused, and value is left unchanged.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool colorFromText(const QString &raw, QColor &color)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    // A decimal integer is tried first: "255" gives red, and a negative number goes to the system
    // table.
    const qint64 v = text.toLongLong(&ok);
    if (ok) {
        color = colorFromDelphi(v);
        return true;
    }
    // A "$" prefix means hexadecimal; "$FF" gives red, and a bad hex part fails without trying the
    // names.
    if (text.startsWith(QLatin1Char('$'))) {
        const qint64 hex = text.mid(1).toLongLong(&ok, 16);
        if (ok) {
            color = colorFromDelphi(hex);
            return true;
        }
        return false;
    }
    static const struct
    {
        const char *name;
        qint64 code;
    } named[] = { { "clNone", 0x1FFFFFFF }, { "clDefault", 0x20000000 }, { "clBlack", 0x000000 },
        { "clMaroon", 0x000080 }, { "clGreen", 0x008000 }, { "clOlive", 0x008080 },
        { "clNavy", 0x800000 }, { "clPurple", 0x800080 }, { "clTeal", 0x808000 },
        { "clGray", 0x808080 }, { "clSilver", 0xC0C0C0 }, { "clRed", 0x0000FF },
        { "clLime", 0x00FF00 }, { "clYellow", 0x00FFFF }, { "clBlue", 0xFF0000 },
        { "clFuchsia", 0xFF00FF }, { "clAqua", 0xFFFF00 }, { "clWhite", 0xFFFFFF },
        { "clMoneyGreen", 0xC0DCC0 }, { "clSkyBlue", 0xF0CAA6 }, { "clCream", 0xF0FBFF },
        { "clMedGray", 0xA4A0A0 }, { "clScrollBar", 0x80000000 }, { "clBackground", 0x80000001 },
        { "clActiveCaption", 0x80000002 }, { "clInactiveCaption", 0x80000003 },
        { "clMenu", 0x80000004 }, { "clWindow", 0x80000005 }, { "clWindowFrame", 0x80000006 },
        { "clMenuText", 0x80000007 }, { "clWindowText", 0x80000008 },
        { "clCaptionText", 0x80000009 }, { "clActiveBorder", 0x8000000A },
        { "clInactiveBorder", 0x8000000B }, { "clAppWorkSpace", 0x8000000C },
        { "clHighlight", 0x8000000D }, { "clHighlightText", 0x8000000E },
        { "clBtnFace", 0x8000000F }, { "clBtnShadow", 0x80000010 }, { "clGrayText", 0x80000011 },
        { "clBtnText", 0x80000012 }, { "clInactiveCaptionText", 0x80000013 },
        { "clBtnHighlight", 0x80000014 }, { "cl3DDkShadow", 0x80000015 },
        { "cl3DLight", 0x80000016 }, { "clInfoText", 0x80000017 }, { "clInfoBk", 0x80000018 } };
    // Names match without case, so "CLRED" is accepted.
    for (const auto &n : named) {
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            color = colorFromDelphi(n.code);
            return true;
        }
    }
    return false;
}

qint64 colorToDelphi(const QColor &color)
{
    // An invalid or fully transparent colour gives the clNone code; any other alpha is dropped, so
    // a half-transparent colour comes back opaque.
    if (!color.isValid() || color.alpha() == 0)
        return 0x1FFFFFFF;
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

} // namespace report
