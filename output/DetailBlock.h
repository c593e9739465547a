#pragma once
// Expansion of a template's detail line "{...}" into one line per row, with groups and totals.
#include "output/TextTemplate.h"

namespace output {

// Expands the detail line at LineIndex (a line without "{" and "}" is left alone); LineIndex
// then stands on the block's last line. Throws errors::InvalidInput for a slot naming no field.
void PrintTemplateReport(TextPrintJob &job);

} // namespace output
