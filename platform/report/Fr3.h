#pragma once
// Designs as XML in the layout of .FR3 files: a TfrxReport root with its datasets, variables and
// pages (TfrxReportPage, TfrxDMPPage) of bands (TfrxMasterData, TfrxGroupHeader, ...) holding
// TfrxMemoView, TfrxPictureView, TfrxLineView and TfrxShapeView objects, attributes named as
// that layout names them. What a design holds that this engine cannot show (script, OLE, RTF,
// dialog pages, unknown object kinds) is skipped and named in one message; it is kept and
// written back when the design is saved.

#include "platform/report/Design.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

// Throws report::Error (kind Design) for a file that cannot be read or is no design.
// `notShown` receives the message listing what was skipped; empty when nothing was.
Report loadDesign(const QString &path, QString *notShown = nullptr);
Report readDesign(const QByteArray &xml, QString *notShown = nullptr, const QString &source = {});

// Writes the whole file or nothing (the old file stays when the write fails).
void saveDesign(const Report &report, const QString &path);
QByteArray writeDesign(const Report &report);

// The text of a design file: UTF-8 when it is valid UTF-8 (or UTF-16 with its mark); else each
// value that is valid UTF-8 is UTF-8 and each other one is in the code page the XML declaration
// names, else Windows-1251 where the file's UTF-8 texts are Cyrillic, else Windows-1254.
// `fallbacks` is told which values of a mixed file needed the code page.
QString decodeDesign(const QByteArray &bytes, QStringList *fallbacks = nullptr);

// The picture bytes (PNG, BMP, JPEG, GIF) inside a picture's stored stream; empty when there is
// none. `className` receives the stream's picture class ("TPNGObject").
QByteArray imageFromPropData(const QByteArray &data, QString *className = nullptr);
// The stored stream for picture bytes, as `imageFromPropData` reads it.
QByteArray propDataForImage(const QByteArray &image);

// An empty design: one A4 page with nothing on it, as a new design starts.
Report emptyDesign();

} // namespace report
