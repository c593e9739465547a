#pragma once
// The text template language: slots "[...]" with markers, filled from a dataset and macros.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class DataSet;
}

namespace output {

// Flags of the slot being filled; the numeric and currency flags belong to the field read last.
struct SlotFlags
{
    bool rightAligned = false;
    bool centred = false;
    bool timesMillion = false;
    bool perMillion = false;
    bool numericField = false;
    bool currencyField = false;
    // A date or time macro: its slot widens to the whole value, as the locale's format may be
    // longer than the slot drawn for it.
    bool wholeValue = false;
};

// Where the macros of ordinary lines read their values; empty members fall back to the
// system data module.
struct MacroSource
{
    std::function<QString()> userCode;
    std::function<QDate()> programDate;
    std::function<QString()> reportTitle;
};

struct TextPrintJob
{
    QString TemplateName;
    db::DataSet *HeaderDataset = nullptr;
    db::DataSet *DetailDataset = nullptr;
    QString TargetPrinterName;
    QStringList Lines;
    int LineIndex = 0;
    SlotFlags Flags;
    MacroSource Macros;
};

// The first "[" of the line from `from` on and the first "]" after it.
struct SlotSpan
{
    int start = 0;
    int length = 0;
};
std::optional<SlotSpan> findSlot(const QString &line, int from = 0);

// A slot's name once its markers are blanked: brackets and blanks removed, ":" with the
// character after it removed.
QString slotName(const QString &slotText);

// Cuts and pads the value to the slot's width; brackets inside it are kept as data.
QString fitToWidth(QString value, int width, bool rightAligned, bool centred);

// Formats a number with the station's thousands and decimal separators.
QString formatNumber(double value, int decimals);

// True for a line that contains both "{" and "}".
bool isDetailLine(const QString &line);

// Fills every slot of the line at LineIndex from HeaderDataset and the macros.
// Throws errors::InvalidInput when a ".n" slot lies outside the header dataset's fields.
void FillHeaderFields(TextPrintJob &job);

} // namespace output
