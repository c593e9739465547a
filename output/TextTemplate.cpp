/*
 * Fills the "[...]" slots of one text-template line from macros and the header dataset.
 * FillHeaderFields takes the line at LineIndex, skips detail lines, then finds each slot, gets its
 * text from headerSlotValue, fits it to the slot's width and splices it back in. headerSlotValue
 * writes the slot's markers into the job's shared SlotFlags, which FillHeaderFields then reads for
 * alignment and width, so the value must be computed before it is fitted. A name is tried as a
 * macro first and only then as a header field, by name or by ".n" position; numbers, times and
 * amounts in words get their own formatting.
 */
#include "output/TextTemplate.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace output {
namespace {

// Given for a slot when there is no header dataset, no matching field, or a "%" slot whose value
// is not a number.
const QString undefinedText = QStringLiteral("UNDEFINED");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString shortDate(const QDate &date)
{
    return date.toString(sys::FormatSettings::current().shortDateFormat);
}

QString reportTitle()
{
    // With no data module or no database the title is empty.
    if (!FSDM || !FSDM->DB)
        return {};
    QString name = TFSDM::ConnectionDatabaseName(FSDM->DB);
    // A database in a file goes by the file's base name.
    if (!FSDM->DB->databaseFile().isEmpty())
        name = QFileInfo(name).completeBaseName();
    return FSDM->ReadConfig(QStringLiteral("Rapor Baslik"), name, name);
}

bool isDateOrTimeMacro(const QString &name)
{
    // These are the macros whose slot widens to the whole value through wholeValue.
    return name == QLatin1String("GTARIH") || name == QLatin1String("BUGUN")
        || name.startsWith(QLatin1String("BUGUN+")) || name == QLatin1String("BUSAAT");
}

// The value of a macro name, or nothing when the name is no macro.
std::optional<QString> macroValue(const QString &name, const MacroSource &source)
{
    // Each macro uses the job's MacroSource callback when it is set and otherwise falls back to
    // the system data module; the program date falls back to today when there is no module.
    if (name == QLatin1String("PYETKILI"))
        return source.userCode ? source.userCode() : (FSDM ? FSDM->User : QString());
    if (name == QLatin1String("GTARIH"))
        return shortDate(sys::Clock::today());
    const auto programDate = [&] {
        return source.programDate ? source.programDate()
                                  : (FSDM ? FSDM->GetProgramDate() : sys::Clock::today());
    };
    if (name == QLatin1String("BUGUN"))
        return shortDate(programDate());
    if (name.startsWith(QLatin1String("BUGUN+"))) {
        bool ok = false;
        // "BUGUN+7" gives the program date plus seven days. A count that does not parse, as in
        // "BUGUN+x", falls through to the later checks, ends as no macro and is looked up as a
        // field.
        const int days = name.mid(6).toInt(&ok);
        if (ok)
            return shortDate(programDate().addDays(days));
    }
    if (name == QLatin1String("FILITRE"))
        return QString();
    // UNVAN1 and VORLANE match in any letter case; the other macro names must be upper case.
    if (name.compare(QLatin1String("UNVAN1"), Qt::CaseInsensitive) == 0)
        return CompanyTitle;
    if (name == QLatin1String("UNVAN2"))
        return ReportTitleLine2;
    if (name == QLatin1String("BUSAAT"))
        return sys::Clock::now().time().toString(sys::FormatSettings::current().longTimeFormat);
    if (name.compare(QLatin1String("VORLANE"), Qt::CaseInsensitive) == 0)
        return source.reportTitle ? source.reportTitle() : reportTitle();
    return std::nullopt;
}

db::Field *headerField(db::DataSet &data, const QString &name)
{
    // ".0" names the first field by its zero-based position. A position at or past fieldCount
    // throws; a dot followed by something that is not a number, as in ".ad", is looked up by name.
    if (name.startsWith(u'.')) {
        bool ok = false;
        const int position = name.mid(1).toInt(&ok);
        if (ok) {
            if (position < 0 || position >= data.fieldCount())
                throw errors::InvalidInput(
                    QStringLiteral("Şablonda %1 alanı yok: veri kümesinde %2 alan var")
                        .arg(name)
                        .arg(data.fieldCount()));
            return data.field(position);
        }
    }
    return data.findField(name);
}

bool isDateOrTime(db::FieldType type)
{
    return type == db::ftDate || type == db::ftTime || type == db::ftDateTime
        || type == db::ftTimeStamp;
}

// The field's value as a number; text that is not one gives nothing.
std::optional<double> numberOf(const db::Field &field)
{
    bool ok = false;
    const QVariant value = field.value();
    double number = 0;
    if (value.typeId() == QMetaType::QString) {
        const auto &format = sys::FormatSettings::current();
        QString text = value.toString().trimmed();
        // The thousands separator is stripped only when it differs from the decimal one, and the
        // decimal separator then becomes "." for C-locale parsing: with "." and ",", "1.234,5"
        // reads as 1234.5.
        if (format.thousandSeparator != format.decimalSeparator)
            text.remove(format.thousandSeparator);
        text.replace(format.decimalSeparator, u'.');
        number = QLocale::c().toDouble(text, &ok);
    } else {
        number = value.toDouble(&ok);
    }
    // A null field gives nothing even when its value converted.
    if (!ok || field.isNull())
        return std::nullopt;
    return number;
}

QString headerSlotValue(TextPrintJob &job, const QString &slot)
{
    SlotFlags &flags = job.Flags;
    flags.rightAligned = flags.centred = false;
    flags.wholeValue = false;
    QString text = slot;
    // The brackets become blanks, so marker positions stay at their indices and slotName drops
    // them.
    text[0] = u' ';
    text[text.size() - 1] = u' ';
    int decimals = 0;
    bool money = false;
    bool words = false;
    // Markers are read only when the slot holds something between its brackets. "[~3TUTAR]" gives
    // three decimals with the digit blanked, and a plain "~" gives two. "$" and "€" also set right
    // alignment, so each recognised marker is blanked at position 1.
    if (slot.size() > 2) {
        const QChar marker = slot.at(1);
        if (marker == u'>') {
            flags.rightAligned = true;
        } else if (marker == u'~') {
            flags.rightAligned = true;
            decimals = 2;
            if (slot.size() > 3 && isDigit(slot.at(2))) {
                decimals = slot.at(2).unicode() - u'0';
                text[2] = u' ';
            }
        } else if (marker == u'$' || marker == u'€') {
            flags.rightAligned = true;
            decimals = 2;
            money = true;
        } else if (marker == u':') {
            flags.centred = true;
        } else if (marker == u'%') {
            words = true;
        }
        if (flags.rightAligned || flags.centred || words)
            text[1] = u' ';
    }
    // "*M" and "/M" anywhere in the slot scale a numeric field by a million. They are then blanked
    // out of the text, so the name no longer contains them.
    flags.timesMillion = text.contains(QLatin1String("*M"));
    flags.perMillion = text.contains(QLatin1String("/M"));
    text.replace(QLatin1String("*M"), QLatin1String("  "));
    text.replace(QLatin1String("/M"), QLatin1String("  "));
    const QString name = slotName(text);

    // A macro takes precedence over a header field of the same name.
    if (const auto macro = macroValue(name, job.Macros)) {
        flags.wholeValue = isDateOrTimeMacro(name);
        return *macro; // a macro is text, whatever field came before it
    }

    if (!job.HeaderDataset)
        return undefinedText;
    db::Field *field = headerField(*job.HeaderDataset, name);
    if (!field)
        return undefinedText;
    const db::FieldType type = field->dataType();
    // Only float and currency fields are formatted as numbers; other types keep the field's own
    // text.
    flags.numericField = type == db::ftFloat || type == db::ftCurrency;
    flags.currencyField = type == db::ftCurrency || money;

    QString value = field->asString();
    // A name containing SAAT or TIME shows hours and minutes. A date or time field gives "HH:mm";
    // otherwise the five characters starting two before the first colon are kept, so "x 14:35:10"
    // gives "14:35".
    if (name.contains(QLatin1String("SAAT"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("TIME"), Qt::CaseInsensitive)) {
        if (isDateOrTime(type) && !field->isNull()) {
            value = field->asDateTime().toString(QStringLiteral("HH:mm"));
        } else {
            const int colon = value.indexOf(u':');
            if (colon >= 2)
                value = value.mid(colon - 2, 5);
        }
    }
    if (words) {
        const auto number = numberOf(*field);
        if (!number)
            return undefinedText;
        const double amount = *number;
        // Amounts of 1e15 or more in magnitude throw instead of being passed to AmountInWords.
        if (std::abs(amount) >= 1e15)
            throw std::out_of_range(
                QStringLiteral("Tutar yazıya çevrilemez: %1").arg(field->asString()).toStdString());
        return TFSDM::AmountInWords(amount);
    }
    // When the text cannot be read as a number, the field's own text stays.
    if (flags.numericField && !value.isEmpty()) {
        if (auto read = numberOf(*field)) {
            double number = *read;
            if (flags.timesMillion)
                number *= 1e6;
            if (flags.perMillion)
                number /= 1e6;
            // A currency value with no decimals asked for gets two, so "[~0...]" on a currency
            // field still shows two.
            if (flags.currencyField && decimals == 0)
                decimals = 2;
            value = formatNumber(number, decimals);
        }
    }
    return value;
}

} // namespace

std::optional<SlotSpan> findSlot(const QString &line, int from)
{
    const int open = line.indexOf(u'[', from);
    if (open < 0)
        return std::nullopt;
    // A "[" with no "]" after it ends the search and leaves the rest of the line as it is.
    const int close = line.indexOf(u']', open + 1);
    if (close < 0)
        return std::nullopt;
    return SlotSpan { open, close - open + 1 };
}

QString slotName(const QString &slotText)
{
    QString name;
    name.reserve(slotText.size());
    for (int i = 0; i < slotText.size(); ++i) {
        const QChar c = slotText.at(i);
        if (c == u':') {
            // The ":" and the character that follows it never reach the name.
            ++i; // drops the character after it too
            continue;
        }
        if (c != u' ' && c != u'[' && c != u']')
            name += c;
    }
    return name;
}

QString fitToWidth(QString value, int width, bool rightAligned, bool centred)
{
    // A value of several lines (a memo) stays in its row: its lines follow one another there
    // instead of breaking the row in two.
    if (value.contains(u'\n') || value.contains(u'\r')) {
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        value.replace(u'\n', u' ').replace(u'\r', u' ');
    }
    // A value longer than the width is cut from the right.
    value.truncate(width);
    if (rightAligned)
        return value.rightJustified(width, u' ');
    if (centred) {
        const int free = width - int(value.size());
        // The larger half of the free space goes on the left: "ab" in width 5 gets two blanks
        // before it and one after.
        value.prepend(QString((free + 1) / 2, u' '));
    }
    return value.leftJustified(width, u' ');
}

QString formatNumber(double value, int decimals)
{
    const auto &format = sys::FormatSettings::current();
    // The digits come from the absolute value, so the sign is added separately. A separator then
    // goes in before every third digit from the right: 1234567 with "." becomes "1.234.567".
    QString digits = QString::number(std::abs(value), 'f', decimals);
    QString fraction;
    const int point = digits.indexOf(u'.');
    if (point >= 0) {
        fraction = format.decimalSeparator + digits.mid(point + 1);
        digits.truncate(point);
    }
    if (!format.thousandSeparator.isNull())
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, format.thousandSeparator);
    // A minus sign is shown only when a nonzero digit remains: -0.004 with two decimals gives
    // "0,00", not "-0,00".
    const bool negative = value < 0 && (digits + fraction).contains(QRegularExpression("[1-9]"));
    return (negative ? QStringLiteral("-") : QString()) + digits + fraction;
}

bool isDetailLine(const QString &line)
{
    return line.contains(u'{') && line.contains(u'}');
}

void FillHeaderFields(TextPrintJob &job)
{
    // A LineIndex outside the lines does nothing.
    if (job.LineIndex < 0 || job.LineIndex >= job.Lines.size())
        return;
    QString line = job.Lines.at(job.LineIndex);
    if (isDetailLine(line))
        return;
    // The search goes on after each value put in: brackets in data are text, not slots.
    int from = 0;
    while (const auto span = findSlot(line, from)) {
        const QString slot = line.mid(span->start, span->length);
        const QString value = headerSlotValue(job, slot);
        // A date or time macro may be longer than the slot and then widens it; every other value
        // is cut to the slot's length.
        const int width
            = job.Flags.wholeValue ? std::max(span->length, int(value.size())) : span->length;
        const QString filled = fitToWidth(value, width, job.Flags.rightAligned, job.Flags.centred);
        line.replace(span->start, span->length, filled);
        // The search resumes after the filled text, so brackets inside a value are not taken for
        // slots.
        from = span->start + int(filled.size());
    }
    job.Lines[job.LineIndex] = line;
}

} // namespace output
