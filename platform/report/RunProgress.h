#pragma once
// The progress of a report run that has no preview (print, mail, export to a file): the wait
// window with what is done and "Durdur"; "Durdur" stops the preparation, the export or the print.

#include "platform/report/Export.h"
#include "platform/ui/StoppableWait.h"

#include <QString>

class QWidget;

namespace report {

class Engine;

class RunProgress
{
public:
    explicit RunProgress(const QString &caption, QWidget *parent = nullptr);
    ~RunProgress();
    RunProgress(const RunProgress &) = delete;
    RunProgress &operator=(const RunProgress &) = delete;

    // The engine tells its pages here; "Durdur" stops it (the report is then marked stopped).
    void watch(Engine &engine);
    // For an export or a print: false once "Durdur" was pressed.
    PageProgress pages(const QString &what);
    bool stopped() const { return m_stopped; }
    // Presses "Durdur" (as the user would).
    void stop();

private:
    ui::StoppableWait m_wait;
    Engine *m_engine = nullptr;
    bool m_stopped = false;
};

} // namespace report
