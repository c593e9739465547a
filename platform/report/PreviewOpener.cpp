/*
 * Creates a preview window. Given no parent while a modal window is active, the preview becomes a
 * top-level window that belongs to that modal window and is modal to it, so it can still take
 * input.
 */
#include "platform/report/PreviewOpener.h"

#include "platform/report/PreviewWindow.h"

#include <QApplication>

namespace report {

PreviewWindow *newPreviewWindow(QWidget *parent)
{
    QWidget *modalOpener = parent ? nullptr : QApplication::activeModalWidget();
    if (!modalOpener)
        return new PreviewWindow(parent);
    auto *preview = new PreviewWindow(modalOpener);
    preview->setWindowFlag(Qt::Window);
    preview->setWindowModality(Qt::WindowModal);
    return preview;
}

} // namespace report
