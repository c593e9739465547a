#include "output/GridPreview.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace output {

void PreviewGridHtml(
    QWidget *parent, const QString &html, const QString &title, const QPageLayout *layout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (layout)
        printer.setPageLayout(*layout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("GridOnizleme"));
    dialog.setWindowTitle(title);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&html](QPrinter *target) {
            QTextDocument document;
            document.setHtml(html);
            document.print(target);
        });
    dialog.exec();
}

} // namespace output
