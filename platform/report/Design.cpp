#include "platform/report/Design.h"

namespace report {

ReportObject::~ReportObject() = default;

QString ReportObject::className() const
{
    switch (m_kind) {
    case Kind::Memo: {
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
    if (text.isEmpty() && !dataField.isEmpty() && !dataSet.isEmpty())
        return QStringLiteral("%1%2.\"%3\"%4")
            .arg(openDelimiter, dataSet, dataField, closeDelimiter);
    return text;
}

namespace {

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
    bands.clear();
    for (const auto &b : other.bands)
        bands.push_back(std::make_unique<Band>(*b));
    cloneObjects(other, *this);
    return *this;
}

void Page::setLandscape(bool wanted)
{
    if (wanted == landscape)
        return;
    landscape = wanted;
    std::swap(paperWidth, paperHeight);
    // Bands span the printable width.
    for (auto &b : bands)
        b->width = printableWidthPx();
}

double Page::widthPx() const
{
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
    dataSets = other.dataSets;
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
    for (int i = 1;; ++i) {
        const QString candidate = prefix + QString::number(i);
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
    if (value == 0x1FFFFFFF || value == 0x20000000)
        return {};
    if (value < 0 || (value & 0xFF000000) == 0x80000000 || (value & 0xFF000000) == 0xFF000000) {
        // System colours: the usual light desktop.
        switch (value & 0xFF) {
        case 5: // window
        case 4: // menu
        case 14: // highlight text
        case 20: // 3D light
            return Qt::white;
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        case 16: // button shadow
            return QColor(0xA0, 0xA0, 0xA0);
        case 13: // highlight
            return QColor(0x00, 0x78, 0xD7);
        default:
            return Qt::black;
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 colorToDelphi(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return 0x1FFFFFFF;
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

} // namespace report
