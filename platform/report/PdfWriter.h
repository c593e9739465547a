#pragma once
// The report's own PDF writer, for reports whose pages hold only texts of one line, lines,
// rectangles and fills (what list reports are made of): each page's content written as it is
// read, TrueType fonts embedded as subsets of the glyphs used (Identity-H, with a ToUnicode map
// so that the texts can be searched and copied). A report holding anything else (pictures,
// wrapped, styled or half-transparent texts, shapes other than rectangles, a font it cannot
// embed or a letter its font lacks) is left to QPdfWriter.

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace report {

class PreparedReport;
struct PdfOptions;

// Writes `report` to `out` when this writer draws every page of it as QPdfWriter would, and
// returns true; returns false, having written nothing, otherwise. Throws report::Error
// "... durduruldu" when the options' progress says stop, and for a device that cannot be written.
bool writeOwnPdf(const PreparedReport &report, QIODevice &out, const PdfOptions &options,
    const QString &title, const QString &path);

// A TrueType font cut down to `glyphs` (and the glyphs their composites are made of), the other
// glyphs left empty so that glyph numbers stay as they were. `tables` holds the font's tables by
// tag ("head", "glyf", ...); empty when the font is not TrueType outlines.
struct FontTables
{
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
};
QByteArray subsetTrueType(const FontTables &tables, const std::vector<quint16> &glyphs);

} // namespace report
