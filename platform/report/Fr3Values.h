#pragma once
// How single attribute values of a design file read, shared by the reader and by the writer,
// which puts the file's own text back wherever it still reads as the value it writes.

#include <QString>
#include <Qt>

namespace report {

// Font.Height ("-13") as whole points.
double fontPointsFromHeight(double height);
// Font.Style ("1", "fsBold, fsItalic") as bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
int fontStyleBits(const QString &text);
// Frame.Typ ("15", "ftLeft, ftTop") as Frame sides.
int frameSides(const QString &text);
// Frame.Style ("fsDash"); the styles this engine does not draw read as a solid line.
Qt::PenStyle penStyleFromText(const QString &text);

} // namespace report
