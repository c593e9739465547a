/*
 * Expands a detail line of a text report template, a line holding slots between braces, into one
 * printed row per record of the job's detail dataset. The rows are inserted into job.Lines at
 * job.LineIndex. PrintTemplateReport checks the line and hands it to an Expander, whose run parses
 * the slots, resolves their fields before the first row and then walks the dataset. Along the way
 * it adds row values into grand, group and subgroup tables indexed by slot number. When a key
 * slot's value changes, break lines with counts and totals are inserted. After the last record
 * come a closing ruler, the grand totals, blank lines up to the template's row count and a listed
 * count.
 */
#include "output/DetailBlock.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/sys/FormatSettings.h"

#include <QDateTime>
#include <QFileInfo>

#include <array>
#include <stdexcept>
#include <vector>

namespace output {
namespace {

// Slots past this count print but add to no total: the tables hold one entry per slot number.
constexpr int maxSlots = 200;
using Totals = std::array<double, maxSlots + 1>;

// Text after this mark goes on a line of its own when inserted.
const QString lineBreakMark = QStringLiteral("é");

// Templates whose main accounts (KODU of three characters) alone make the totals.
const char *const trialBalanceTemplates[] = { "FMIZAN.LST", "FMIZAN0.LST", "FMIZAN1.LST",
    "FMIZANKUM0.LST", "FMIZAN2.LST", "FMIZAN3.LST", "FMIZANX.LST", "FMUHFISI.RPF", "YEVDEF.RPR" };
// Templates whose balance columns 5 and 6 are the difference of columns 3 and 4.
const char *const balanceDiffTemplates[]
    = { "FMIZAN.LST", "FMIZAN2.LST", "FMIZANKUM0.LST", "FMIZAN3.LST", "FMIZANX.LST" };

// One slot's reading of its template text, filled by parseSlot; operandA and operandB are slot
// numbers of the same line.
struct DetailSlot
{
    QChar marker;
    QString name;
    int decimals = 0;
    bool digitGiven = false;
    bool rowNumber = false;
    bool formula = false;
    bool doubleFormula = false;
    bool balanceSide = false;
    int operandA = 0;
    int operandB = 0;
    QChar op;
    bool groupKey = false;
    bool subgroupKey = false;
    bool totalled = false;
    bool money = false;
    bool timeOfDay = false;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads two characters, so "07" gives 7, while "x1", "-1", a number above 200 or text past the end
// gives 0.
int slotNumberAt(const QString &slot, int at)
{
    bool ok = false;
    const int n = slot.mid(at, 2).toInt(&ok);
    return ok && n >= 0 && n <= maxSlots ? n : 0;
}

// The first and last characters are blanked, and so are a recognised marker and a decimals digit,
// so that slotName sees only the name part. For example, a second character '~' followed by '3'
// makes a totalled, right-aligned column with 3 decimals.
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
                s.digitGiven = true;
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
        } else if (s.marker == u'_') {
            s.subgroupKey = true;
        } else {
            // An unknown second character is no marker and stays part of the name.
            blank = false;
        }
        if (blank)
            text[1] = u' ';
        if (slot.size() > 3 && next == u'#')
            s.rowNumber = true;
        // A single formula reads slot numbers at positions 3–4 and 6–7 with the operator at 5, so
        // "03-04" means slot 3 minus slot 4. A double formula "&&" reads positions 4–5 and 7–8.
        if (slot.size() > 3 && next == u'&') {
            s.formula = true;
            s.doubleFormula = slot.size() > 4 && slot.at(3) == u'&';
            s.balanceSide = slot.contains(QLatin1String("BA"));
            if (s.doubleFormula) {
                s.operandA = slotNumberAt(slot, 4);
                s.operandB = slotNumberAt(slot, 7);
            } else {
                s.operandA = slotNumberAt(slot, 3);
                s.op = slot.size() > 5 ? slot.at(5) : QChar();
                s.operandB = slotNumberAt(slot, 6);
            }
        }
    }
    // The scale marks are removed after being noted, so they do not end up in the field name.
    flags.timesMillion = text.contains(QLatin1String("*M"));
    flags.perMillion = text.contains(QLatin1String("/M"));
    text.replace(QLatin1String("*M"), QLatin1String("  "));
    text.replace(QLatin1String("/M"), QLatin1String("  "));
    s.name = slotName(text);
    s.timeOfDay = s.name.contains(QLatin1String("SAAT"), Qt::CaseInsensitive)
        || s.name.contains(QLatin1String("TIME"), Qt::CaseInsensitive);
    return s;
}

// Values of these five types are summed and printed as numbers; a field of any other type prints
// as text.
bool isNumericDetail(db::FieldType type)
{
    return type == db::ftSmallint || type == db::ftInteger || type == db::ftWord
        || type == db::ftFloat || type == db::ftCurrency;
}

// The sign of the value picks the suffix, and zero gets its own "(-)".
QString balanceSideSuffix(double value)
{
    if (value > 0)
        return QStringLiteral(" (B)");
    if (value < 0)
        return QStringLiteral(" (A)");
    return QStringLiteral(" (-)");
}

// "HH:MM" of a date-time field or of a text holding one; other text stays as it is.
QString timeOfDayText(const db::Field &field)
{
    const db::FieldType type = field.dataType();
    if (!field.isNull()
        && (type == db::ftDate || type == db::ftTime || type == db::ftDateTime
            || type == db::ftTimeStamp))
        return field.asDateTime().toString(QStringLiteral("HH:mm"));
    const QString text = field.asString();
    const auto &format = sys::FormatSettings::current();
    const QString formats[] = { QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"), format.shortDateFormat + u' ' + format.longTimeFormat,
        format.longTimeFormat, QStringLiteral("HH:mm") };
    // The formats are tried in order and the first valid parse wins; text matching none is printed
    // unchanged.
    for (const QString &f : formats) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), f);
        if (moment.isValid())
            return moment.toString(QStringLiteral("HH:mm"));
    }
    return text;
}

// An exact, case-sensitive comparison, which is why callers pass the upper-cased file name.
template <std::size_t N> bool isOneOf(const QString &name, const char *const (&names)[N])
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

QString computerSetting(const QString &section, const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadComputerConfig(section, key, def) : def;
}

QString translated(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

// A setting that is not a number or is outside 0..255 falls back to the number in def, so "300"
// with the default "71" gives code 71.
QChar escapeCode(const QString &key, const QString &def)
{
    bool ok = false;
    const int code = computerSetting(QStringLiteral("Printer"), key, def).trimmed().toInt(&ok);
    return QChar(ok && code >= 0 && code <= 255 ? code : def.toInt());
}

// One expander serves one detail line; its tables and counters carry state from row to row over
// the whole dataset.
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
    // NoSubtotal prints only the new header, for the first subgroup of a group; NoHeader prints
    // only the closing subtotal, when a group change closes a subgroup.
    enum class BreakMode { Normal, NoSubtotal, NoHeader };
    enum class TotalsKind { Group, Subgroup, Grand };

    struct ParsedSlot
    {
        SlotSpan span;
        DetailSlot slot;
        SlotFlags flags;
        db::Field *field = nullptr;
        bool unreadable = false; // a missing field the user chose to leave empty
    };

    // Each insert lands at LineIndex and moves it past itself, so the output keeps its order. Only
    // the first mark splits: "AéB" becomes "A" and "B", with the second part cut to 255 characters
    // when asked.
    void insert(const QString &text, bool cutSecondPart = false)
    {
        const int split = int(text.indexOf(lineBreakMark));
        if (split < 0) {
            job.Lines.insert(job.LineIndex++, text);
            return;
        }
        job.Lines.insert(job.LineIndex++, text.left(split));
        const QString rest = text.mid(split + 1);
        job.Lines.insert(job.LineIndex++, cutSecondPart ? rest.left(255) : rest);
    }
    void parseSlots();
    void resolveFields();
    db::Field *fieldOf(const DetailSlot &s);
    QString row();
    int totalDecimals(const ParsedSlot &p, TotalsKind kind) const;
    QString totalsLine(const Totals &totals, TotalsKind kind);
    QString bold(const QString &text) const { return boldOn + text + boldOff; }
    void groupBreak(const QString &newKey);
    void subgroupBreak(BreakMode mode);

    TextPrintJob &job;
    QString line;
    QString upperName;
    db::DataSet *data = nullptr;
    std::vector<ParsedSlot> columns;
    bool fieldsResolved = false;
    bool questionAnswered = false;
    bool hasGroupKey = false;
    bool hasSubgroupKey = false;
    bool lastSlotFormula = false;
    bool mainAccountsOnly = false;
    bool boldByFont = false;
    QString boldOn, boldOff;
    db::Field *kodu = nullptr;
    db::Field *font = nullptr;
    // rowValues holds the current row per slot, while the other three tables accumulate.
    Totals rowValues {}, subgroupTotals {}, groupTotals {}, grandTotals {};
    int listed = 0, inGroup = 0, inSubgroup = 0;
    double rowNumber = 0;
    QString groupKey, subgroupKey, previousSubgroupKey;
};

void Expander::parseSlots()
{
    // Values keep their slot's width, so the columns stand at the same places on every row.
    QString probe = line;
    // The found slot is blanked in the probe so the next findSlot moves on; a slot's number is its
    // 1-based place in columns.
    while (const auto span = findSlot(probe)) {
        ParsedSlot p;
        p.span = *span;
        p.slot = parseSlot(probe.mid(span->start, span->length), p.flags);
        hasGroupKey = hasGroupKey || p.slot.groupKey;
        hasSubgroupKey = hasSubgroupKey || p.slot.subgroupKey;
        columns.push_back(p);
        probe.replace(span->start, span->length, QString(span->length, u' '));
    }
    // Used by subgroup totals to pick two decimals for every totalled column.
    lastSlotFormula = !columns.empty() && columns.back().slot.formula;
}

db::Field *Expander::fieldOf(const DetailSlot &s)
{
    // ".N" selects a field by position and throws when out of range; a dot followed by a
    // non-number falls through to lookup by name.
    if (s.name.startsWith(u'.')) {
        bool ok = false;
        const int position = s.name.mid(1).toInt(&ok);
        if (ok) {
            if (position < 0 || position >= data->fieldCount())
                throw errors::InvalidInput(
                    QStringLiteral("Şablonda %1 alanı yok: veri kümesinde %2 alan var")
                        .arg(s.name)
                        .arg(data->fieldCount()));
            return data->field(position);
        }
    }
    return data->fieldByName(s.name);
}

void Expander::resolveFields()
{
    // Set before the loop, so row() never resolves again, even after a partial run.
    fieldsResolved = true;
    for (ParsedSlot &p : columns) {
        if (p.slot.rowNumber || p.slot.formula)
            continue;
        // Any exception from the lookup counts as a missing field.
        try {
            p.field = fieldOf(p.slot);
        } catch (const std::exception &) {
            // Names starting with "3" are optional columns: left empty without a question.
            if (!p.slot.name.startsWith(u'3')) {
                // Without FSDM there is nobody to ask, so goOn is false and the exception
                // propagates out of run.
                const bool goOn = FSDM
                    && FSDM->AskYesNoCancel(p.slot.name
                        + translated(QStringLiteral(" isimli alan hatali ; Devam Edilsin mi ?")));
                questionAnswered = true;
                if (!goOn)
                    throw;
            }
            p.unreadable = true;
        }
    }
}

QString Expander::row()
{
    // Cleared per row, so formulas see only this row's earlier slots.
    rowValues.fill(0);
    if (!fieldsResolved)
        resolveFields();
    bool mainAccount = true;
    // In the main-account mode a row counts toward totals only when KODU has exactly three
    // characters, and row values are not kept.
    if (mainAccountsOnly)
        mainAccount = kodu && kodu->asString().size() == 3;
    QString work = line;
    int number = 0;
    for (const ParsedSlot &p : columns) {
        ++number;
        const bool counted = number <= maxSlots;
        const DetailSlot &s = p.slot;
        const SlotFlags previous = job.Flags;
        job.Flags = p.flags;
        // These two carry over from the previous slot; only a field-backed slot sets them again
        // below.
        job.Flags.numericField = previous.numericField;
        job.Flags.currencyField = previous.currencyField;
        QString value;
        if (s.rowNumber) {
            value = QString::number(rowNumber + 1, 'f', 0);
        } else if (s.formula && !s.doubleFormula) {
            double result = 0;
            // Operands come from slots earlier in the same row, since rowValues fills in column
            // order; a later or unknown slot reads 0.
            const double a = rowValues[s.operandA], b = rowValues[s.operandB];
            if (s.op == u'+')
                result = a + b;
            else if (s.op == u'-')
                result = a - b;
            else if (s.op == u'*')
                result = a * b;
            else if (s.op == u'/')
                result = b == 0 ? 0 : a / b;
            if (counted) {
                rowValues[number] = result;
                grandTotals[number] += result;
                groupTotals[number] += result;
                subgroupTotals[number] += result;
            }
            value = formatNumber(result, 2);
            if (s.balanceSide)
                value += balanceSideSuffix(result);
        } else if (s.formula) {
            // A double formula works on the running totals, not on the row, and shows the most
            // specific level in use.
            double shown = 0;
            if (counted) {
                // The operator character is not read: the difference is always taken.
                for (Totals *t : { &grandTotals, &groupTotals, &subgroupTotals })
                    (*t)[number] = (*t)[s.operandA] - (*t)[s.operandB];
                shown = hasSubgroupKey ? subgroupTotals[number]
                    : hasGroupKey      ? groupTotals[number]
                                       : grandTotals[number];
            }
            value = formatNumber(shown, 2);
            if (s.balanceSide)
                value += balanceSideSuffix(shown);
        } else if (p.unreadable) {
            // left empty, as the user chose
        } else {
            db::Field *field = p.field;
            job.Flags.numericField = isNumericDetail(field->dataType());
            job.Flags.currencyField = field->dataType() == db::ftCurrency || s.money;
            // A null numeric field adds nothing and prints as text through the branches below.
            if (job.Flags.numericField && !field->isNull()) {
                double amount = field->value().toDouble();
                if (counted) {
                    if (!mainAccountsOnly) {
                        rowValues[number] = amount;
                        grandTotals[number] += amount;
                        groupTotals[number] += amount;
                        subgroupTotals[number] += amount;
                    } else if (mainAccount) {
                        grandTotals[number] += amount;
                        groupTotals[number] += amount;
                    }
                }
                // Scaling affects only the printed value; the totals keep the unscaled amount.
                if (job.Flags.timesMillion)
                    amount *= 1e6;
                if (job.Flags.perMillion)
                    amount /= 1e6;
                value = formatNumber(amount, job.Flags.currencyField ? 2 : s.decimals);
            } else if (s.timeOfDay) {
                value = timeOfDayText(*field);
            } else {
                value = field->asString();
            }
        }
        // The group break runs in the middle of the row, before the row is inserted, so the break
        // lines come above this row. The open subgroup is closed without a header, and
        // previousSubgroupKey is cleared so that a subgroup header follows.
        if (s.groupKey && value != groupKey) {
            if (hasSubgroupKey && inSubgroup > 0)
                subgroupBreak(BreakMode::NoHeader);
            groupBreak(value);
            previousSubgroupKey.clear();
            groupKey = value;
        }
        if (s.subgroupKey)
            subgroupKey = value;
        work.replace(p.span.start, p.span.length,
            fitToWidth(value, p.span.length, job.Flags.rightAligned, job.Flags.centred));
    }
    if (hasSubgroupKey && subgroupKey != previousSubgroupKey) {
        // On the first row of a group, inGroup is 0 and the group break has just printed, so no
        // subtotal is repeated.
        subgroupBreak(inGroup == 0 ? BreakMode::NoSubtotal : BreakMode::Normal);
        previousSubgroupKey = subgroupKey;
    }
    return work;
}

int Expander::totalDecimals(const ParsedSlot &p, TotalsKind kind) const
{
    const DetailSlot &s = p.slot;
    // A '~' column uses its own digit, or 2 when none was given.
    if (s.marker == u'~')
        return s.digitGiven ? s.decimals : 2;
    const bool currency = p.field && p.field->dataType() == db::ftCurrency;
    // Every column of a subgroup total takes two decimals when the line's last slot is a formula.
    const bool formulaRule
        = kind == TotalsKind::Subgroup ? lastSlotFormula : s.formula && s.balanceSide;
    return s.money || currency || formulaRule ? 2 : 0;
}

QString Expander::totalsLine(const Totals &totals, TotalsKind kind)
{
    QString work = line;
    int number = 0;
    for (const ParsedSlot &p : columns) {
        ++number;
        QString value;
        // Columns that are not totalled are blanked to their width, so the totals line keeps the
        // template's spacing.
        if (p.slot.totalled && number <= maxSlots) {
            // Group and subgroup totals subtract the current row's values, which were added before
            // the key change was noticed; at the final breaks rowValues is zero, so nothing is
            // subtracted.
            const double total
                = kind == TotalsKind::Grand ? totals[number] : totals[number] - rowValues[number];
            // The tiny addend keeps a total that is zero but for rounding from printing "-0";
            // the balance side is that of the total itself, so a zero total stays "(-)".
            value = formatNumber(
                kind == TotalsKind::Grand ? total : total + 0.00000000001, totalDecimals(p, kind));
            if (p.slot.formula && p.slot.balanceSide && kind != TotalsKind::Subgroup)
                value += balanceSideSuffix(total);
        }
        work.replace(
            p.span.start, p.span.length, fitToWidth(value, p.span.length, !value.isEmpty(), false));
    }
    return work;
}

void Expander::groupBreak(const QString &newKey)
{
    const int split = int(line.indexOf(lineBreakMark));
    // Positions count from 1, as the template's author counts columns.
    const int end = split >= 0 ? split + 1 : int(line.size());
    // With the mark at index 40, end is 41 and the ruler has 38 underscores.
    const QString ruler(std::max(0, end - 3), u'_');
    // An empty groupKey means no group is open yet, so nothing is closed.
    if (!groupKey.isEmpty()) {
        insert(QStringLiteral(" ") + ruler + QStringLiteral("_"));
        QString subtotal = totalsLine(groupTotals, TotalsKind::Group).leftJustified(12, u' ');
        // The first 12 columns are overwritten with the count, after padding makes sure 12 exist.
        subtotal.replace(0, 12, QString::asprintf(" Adet : %4d", inGroup));
        insert(subtotal, true);
        insert(QString());
    }
    // At the end of the data, no header is opened for a group that has no rows.
    if (!data->eof()) {
        QString header;
        if (upperName.contains(QLatin1String("YEVDEF")))
            header = QStringLiteral(" ") + newKey.left(std::max(0, int(line.size()) - 4));
        else
            header = QStringLiteral(" Grup : ") + newKey.left(std::max(0, int(line.size()) - 6));
        insert(boldByFont && upperName.contains(QLatin1String("YEVDEF")) ? bold(header) : header);
        insert(QStringLiteral(" ") + QString(std::max(0, int(header.size()) - 1), u'.'));
    }
    // Seeds the new group with the values this row had already added.
    groupTotals = rowValues;
    inGroup = 0;
}

void Expander::subgroupBreak(BreakMode mode)
{
    const QString ruler
        = QStringLiteral("  ").leftJustified(std::max(2, int(line.size()) - 3), u'.');
    if (!previousSubgroupKey.isEmpty() && mode != BreakMode::NoSubtotal) {
        insert(QStringLiteral(" ") + ruler + QStringLiteral("."));
        QString subtotal = totalsLine(subgroupTotals, TotalsKind::Subgroup).leftJustified(12, u' ');
        subtotal.replace(0, 12, QString::asprintf("   Adet:%4d", inSubgroup));
        insert(subtotal, true);
        insert(QString());
    }
    if (!data->eof() && mode != BreakMode::NoHeader) {
        const QString header = QStringLiteral("   Alt Grup : ")
            + subgroupKey.left(std::max(0, int(line.size()) - 6));
        insert(header.leftJustified(std::max(int(header.size()), int(line.size()) - 1), u'.'));
    }
    subgroupTotals = rowValues;
    inSubgroup = 0;
}

void Expander::run()
{
    data = job.DetailDataset;
    upperName = QFileInfo(job.TemplateName).fileName().toUpper();
    const QString upperTemplate = job.TemplateName.toUpper();
    // At least three characters after '}' make the next two the row count: "}30 " gives 30, and
    // text that is not a number gives 0.
    const int close = int(line.indexOf(u'}'));
    int rowCount = 0;
    if (line.size() - close - 1 >= 3)
        rowCount = line.mid(close + 1, 2).toInt(); // not a number: 0
    line.truncate(close + 1);
    // The two lines above the detail line become the caption and ruler that raw printing repeats.
    RawPrintCaptionLine = job.LineIndex >= 2 ? job.Lines.at(job.LineIndex - 2) : QString();
    RawPrintRulerLine = job.LineIndex >= 1 ? job.Lines.at(job.LineIndex - 1) : QString();
    if (!ReportConditions.isEmpty()
        && (upperTemplate.contains(QLatin1String(".RPR"))
            || upperTemplate.contains(QLatin1String(".LST")))) {
        ReportConditions = (QStringLiteral(" ") + ReportConditions.trimmed())
                               .left(std::max(0, int(line.size()) - 1));
        // Above the column captions and their ruler.
        const int at = std::max(0, job.LineIndex - 2);
        // LineIndex moves by two so it still points at the detail line.
        job.Lines.insert(at, ReportConditions);
        job.Lines.insert(at + 1, QString());
        job.LineIndex += 2;
    }
    // The template line becomes one blank line that stays below everything inserted; without a
    // dataset, that blank is all that remains.
    job.Lines[job.LineIndex] = QStringLiteral(" ");
    if (!data)
        return;
    // The position of '{' sets the indentation of the closing ruler.
    const int open = int(line.indexOf(u'{'));
    line.replace(u'{', u' ');
    line.replace(u'}', u' ');
    parseSlots();

    mainAccountsOnly = isOneOf(upperName, trialBalanceTemplates);
    boldByFont = computerSetting(QStringLiteral("Printer"),
                     QStringLiteral("FONT Alanina Göre Koyu Yaz"), QStringLiteral("0"))
        == QLatin1String("1");
    boldOn = QString(QChar(27))
        + escapeCode(QStringLiteral("Dos Çıktısında Koyu Yazı Modu"), QStringLiteral("71"));
    boldOff = QString(QChar(27))
        + escapeCode(QStringLiteral("Dos Çıktısında Koyu Yazı Modu İptali"), QStringLiteral("72"));

    data->disableControls();
    // Rewinds the dataset and re-enables its controls on every exit, including the exception
    // rethrown by resolveFields.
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
    // A missing field is asked about before the first line is expanded, so an answer of "no"
    // leaves no half-expanded block behind.
    if (!data->eof())
        resolveFields();
    kodu = data->findField(QStringLiteral("KODU"));
    font = data->findField(QStringLiteral("Font"));
    while (!data->eof()) {
        QString text = row();
        rowNumber += 1;
        // Rows whose Font field is 1 are wrapped in the printer's bold codes.
        if (boldByFont && font && !font->isNull() && font->asInteger() == 1)
            text = bold(text);
        insert(text);
        ++listed;
        ++inGroup;
        ++inSubgroup;
        data->next();
    }
    // Zeroed so the final break totals subtract nothing.
    rowValues.fill(0);
    if (hasSubgroupKey && inSubgroup > 0)
        subgroupBreak(BreakMode::Normal);
    // An empty key with the data at its end closes the last group and opens none.
    groupBreak(QString());

    const int split = int(line.indexOf(lineBreakMark));
    QString ruler;
    if (split >= 0) {
        // With the mark at index 40, 39 '=' are printed between the leading blank and the final
        // '='.
        ruler = QString(std::max(0, split + 1 - 2), u'=');
    } else {
        ruler = QString(std::max(0, open), u' ');
        ruler = ruler.leftJustified(std::max(int(ruler.size()), int(line.size()) - 2), u'=');
    }
    insert(QStringLiteral(" ") + ruler + QStringLiteral("="));
    // Columns 5 and 6 take the positive part of the difference: 500 in column 3 and 200 in column
    // 4 give 300 and 0.
    if (TrialBalanceDiffMode && isOneOf(upperName, balanceDiffTemplates)) {
        const double debit = grandTotals[3], credit = grandTotals[4];
        grandTotals[5] = std::max(0.0, debit - credit);
        grandTotals[6] = std::max(0.0, credit - debit);
    }
    insert(totalsLine(grandTotals, TotalsKind::Grand), true);
    // Pads to the template's row count, so 12 listed rows under a count of 30 add 18 blank lines.
    for (int i = listed; i < rowCount; ++i)
        insert(QString());
    if (computerSetting(QStringLiteral("Rapor Ciktisi"), QStringLiteral("Listelenen Kismi Yazsin"),
            QStringLiteral("1"))
            == QLatin1String("1")
        && !upperTemplate.contains(QLatin1String(".RPF"))) {
        insert(QStringLiteral(" "));
        insert(QStringLiteral(" _______________"));
        insert(translated(QStringLiteral(" Listelenen")) + QString::asprintf("%5d", listed));
    }
}

} // namespace

void PrintTemplateReport(TextPrintJob &job)
{
    // An index outside the lines, or a line that is not a detail line, leaves the job unchanged.
    if (job.LineIndex < 0 || job.LineIndex >= job.Lines.size())
        return;
    const QString line = job.Lines.at(job.LineIndex);
    if (!isDetailLine(line))
        return;
    Expander(job, line).run();
}

} // namespace output
