#pragma once
// A preview window for a caller that may have no parent to give it. Opened from a modal window
// (the report window, its SQL designer), a window of its own would take no input until that
// closes: it then belongs to that window as a window of its own, modal to it. A preview given a
// parent is made as before.

class QWidget;

namespace report {

class PreviewWindow;

PreviewWindow *newPreviewWindow(QWidget *parent);

} // namespace report
