#include "output/DetailBlock.h"

#include "core/SDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace output {
namespace {

// Slots past this count print but add to no total: the tables hold one entry per slot number.
constexpr int maxSlots = 200;
using Totals = std::array<double, maxSlots + 1>;

struct DetailSlot
{
    QChar marker;
    QString name;
    int decimals = 0;
    bool rowNumber = false;
    bool groupKey = false;
    bool totalled = false;
    bool money = false;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

DetailSlot parseSlot(const QString &slot, SlotFlags &flags)
{
    DetailSlot s;
    flags.rightAligned = flags.centred = false;
    QString text = slot;
    text[0] = u' ';
    text[text.size() - 1] = u' ';
    if (slot.size() > 2) {
        s.marker = slot.at(1);
        const QChar next = slot.at(2);
        bool blank = true;
        if (s.marker == u'>') {
            flags.rightAligned = true;
        } else if (s.marker == u'|' || s.marker == u'~') {
            flags.rightAligned = true;
            s.totalled = s.marker == u'~';
            if (slot.size() > 3 && isDigit(next)) {
                s.decimals = next.unicode() - u'0';
                text[2] = u' ';
            }
        } else if (s.marker == u'+') {
            flags.rightAligned = true;
            s.totalled = true;
        } else if (s.marker == u'$' || s.marker == u'€') {
            flags.rightAligned = s.totalled = s.money = true;
            s.decimals = 2;
        } else if (s.marker == u':') {
            flags.centred = true;
        } else if (s.marker == u'^') {
            s.groupKey = true;
        } else {
            blank = false;
        }
        if (blank)
            text[1] = u' ';
        if (slot.size() > 3 && next == u'#')
            s.rowNumber = true;
    }
    flags.timesMillion = text.contains(QLatin1String("*M"));
    flags.perMillion = text.contains(QLatin1String("/M"));
    text.replace(QLatin1String("*M"), QLatin1String("  "));
    text.replace(QLatin1String("/M"), QLatin1String("  "));
    s.name = slotName(text);
    return s;
}

bool isNumericDetail(db::FieldType type)
{
    return type == db::ftSmallint || type == db::ftInteger || type == db::ftWord
        || type == db::ftFloat || type == db::ftCurrency;
}

class Expander
{
public:
    Expander(TextPrintJob &job, const QString &templateLine)
        : job(job)
        , line(templateLine)
    {
    }

    void run();

private:
    void insert(const QString &text)
    {
        const int split = text.indexOf(QStringLiteral("é"));
        if (split < 0) {
            job.Lines.insert(job.LineIndex++, text);
            return;
        }
        job.Lines.insert(job.LineIndex++, text.left(split));
        job.Lines.insert(job.LineIndex++, text.mid(split + 1).left(255));
    }
    QString row();
    QString totalsLine(const Totals &totals, bool minusRow);
    void groupBreak(const QString &newKey = {});

    TextPrintJob &job;
    QString line;
    db::DataSet *data = nullptr;
    Totals rowValues {}, groupTotals {}, grandTotals {};
    int listed = 0, inGroup = 0;
    double rowNumber = 0;
    QString groupKey;
    struct ParsedSlot
    {
        SlotSpan span;
        DetailSlot slot;
        SlotFlags flags;
        db::Field *field = nullptr;
    };
    std::vector<ParsedSlot> slotCache;
};

QString Expander::row()
{
    rowValues.fill(0);
    if (slotCache.empty()) {
        // Values keep their slot's width, so the slotCache stand at the same places on every row.
        QString probe = line;
        while (const auto span = findSlot(probe)) {
            ParsedSlot p;
            p.span = *span;
            p.slot = parseSlot(probe.mid(span->start, span->length), p.flags);
            if (!p.slot.rowNumber) {
                p.field = data->findField(p.slot.name);
                if (!p.field)
                    throw std::runtime_error(
                        QStringLiteral("%1 isimli alan hatali").arg(p.slot.name).toStdString());
            }
            slotCache.push_back(p);
            probe.replace(span->start, span->length, QString(span->length, u' '));
        }
    }
    QString work = line;
    int number = 0;
    for (const ParsedSlot &p : slotCache) {
        ++number;
        const DetailSlot &s = p.slot;
        const SlotFlags saved = job.Flags;
        job.Flags = p.flags;
        job.Flags.numericField = saved.numericField;
        job.Flags.currencyField = saved.currencyField;
        QString value;
        if (s.rowNumber) {
            value = QString::number(rowNumber + 1, 'f', 0);
        } else {
            db::Field *field = p.field;
            job.Flags.numericField = isNumericDetail(field->dataType());
            job.Flags.currencyField = field->dataType() == db::ftCurrency || s.money;
            if (job.Flags.numericField && !field->isNull()) {
                double amount = field->value().toDouble();
                if (number <= maxSlots) {
                    rowValues[number] = amount;
                    groupTotals[number] += amount;
                    grandTotals[number] += amount;
                }
                if (job.Flags.timesMillion)
                    amount *= 1e6;
                if (job.Flags.perMillion)
                    amount /= 1e6;
                value = formatNumber(amount, job.Flags.currencyField ? 2 : s.decimals);
            } else {
                value = field->asString();
            }
        }
        if (s.groupKey && value != groupKey) {
            groupBreak(value);
            groupKey = value;
        }
        work.replace(p.span.start, p.span.length,
            fitToWidth(value, p.span.length, job.Flags.rightAligned, job.Flags.centred));
    }
    return work;
}

QString Expander::totalsLine(const Totals &totals, bool minusRow)
{
    QString work = line;
    int number = 0;
    while (const auto span = findSlot(work)) {
        ++number;
        SlotFlags flags;
        const DetailSlot s = parseSlot(work.mid(span->start, span->length), flags);
        QString value;
        if (s.totalled && number <= maxSlots) {
            const double total
                = minusRow ? totals[number] - rowValues[number] + 0.00000000001 : totals[number];
            value = formatNumber(total, s.decimals);
        }
        work.replace(
            span->start, span->length, fitToWidth(value, span->length, !value.isEmpty(), false));
    }
    return work;
}

void Expander::groupBreak(const QString &newKey)
{
    const int split = line.indexOf(QStringLiteral("é"));
    const QString ruler(std::max(0, int(split >= 0 ? split : line.size()) - 3), u'_');
    if (!groupKey.isEmpty()) {
        insert(QStringLiteral(" ") + ruler + QStringLiteral("_"));
        QString subtotal = totalsLine(groupTotals, true).leftJustified(12, u' ');
        subtotal.replace(0, 12, QString::asprintf(" Adet : %4d", inGroup));
        insert(subtotal);
        insert(QString());
    }
    if (!data->eof()) {
        const QString header
            = QStringLiteral(" Grup : ") + newKey.left(std::max(0, int(line.size()) - 6));
        insert(header);
        insert(QStringLiteral(" ") + QString(header.size() - 1, u'.'));
    }
    groupTotals = rowValues;
    inGroup = 0;
}

void Expander::run()
{
    data = job.DetailDataset;
    const int close = line.indexOf(u'}');
    int rowCount = 0;
    if (line.size() - close - 1 >= 3)
        rowCount = line.mid(close + 1, 2).toInt(); // not a number: 0
    line.truncate(close + 1);
    const QString &above = job.LineIndex >= 1 ? job.Lines.at(job.LineIndex - 1) : QString();
    RawPrintCaptionLine = job.LineIndex >= 2 ? job.Lines.at(job.LineIndex - 2) : QString();
    RawPrintRulerLine = above;
    job.Lines[job.LineIndex] = QStringLiteral(" ");
    if (!data)
        return;
    const int open = int(line.indexOf(u'{'));
    line.replace(u'{', u' ');
    line.replace(u'}', u' ');
    const bool grouped = [&] {
        QString probe = line;
        while (const auto span = findSlot(probe)) {
            if (span->length > 2 && probe.at(span->start + 1) == u'^')
                return true;
            probe.replace(span->start, span->length, QString(span->length, u' '));
        }
        return false;
    }();

    data->disableControls();
    struct Restore
    {
        db::DataSet *data;
        ~Restore()
        {
            data->first();
            data->enableControls();
        }
    } restore { data };
    data->first();
    while (!data->eof()) {
        const QString text = row();
        rowNumber += 1;
        insert(text);
        ++listed;
        ++inGroup;
        data->next();
    }
    rowValues.fill(0);
    if (grouped)
        groupBreak();

    const int split = line.indexOf(QStringLiteral("é"));
    QString ruler;
    if (split >= 0) {
        ruler = QString(std::max(0, split - 2), u'=');
    } else {
        ruler = QString(std::max(0, open), u' ');
        ruler = ruler.leftJustified(std::max(int(ruler.size()), int(line.size()) - 2), u'=');
    }
    insert(QStringLiteral(" ") + ruler + QStringLiteral("="));
    insert(totalsLine(grandTotals, false));
    for (int i = listed; i < rowCount; ++i)
        insert(QString());
    const QString listCount = FSDM ? FSDM->ReadConfig(QStringLiteral("Rapor Ciktisi"),
                                  QStringLiteral("Listelenen Kismi Yazsin"), QStringLiteral("1"))
                                   : QStringLiteral("1");
    if (listCount == QLatin1String("1")
        && !job.TemplateName.toUpper().endsWith(QLatin1String(".RPF"))) {
        insert(QStringLiteral(" "));
        insert(QStringLiteral(" _______________"));
        insert(QStringLiteral(" Listelenen") + QString::asprintf("%5d", listed));
    }
}

} // namespace

void PrintTemplateReport(TextPrintJob &job)
{
    if (job.LineIndex < 0 || job.LineIndex >= job.Lines.size())
        return;
    const QString line = job.Lines.at(job.LineIndex);
    if (!isDetailLine(line))
        return;
    Expander(job, line).run();
}

} // namespace output
