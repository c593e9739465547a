#pragma once

#include <QString>

class QPageLayout;
class QWidget;

namespace output {

// A grid's page (GridHtml) in the print preview "GridOnizleme" over `parent`, printed on the
// page `layout` gives (the printer's default page when null).
void PreviewGridHtml(QWidget *parent, const QString &html, const QString &title,
    const QPageLayout *layout = nullptr);

} // namespace output
