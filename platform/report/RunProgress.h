#pragma once
// The progress of a report run that has no preview (print, mail, export to a file): a small
// window with what is done and "Durdur", shown when the run lasts; the event loop is served
// between the run's steps, and "Durdur" stops the preparation, the export or the print.

#include "platform/report/Export.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace report {

class Engine;
struct Progress;

class RunProgress : public QObject
{
    Q_OBJECT
public:
    explicit RunProgress(const QString &caption, QWidget *parent = nullptr);
    ~RunProgress() override;

    // The engine tells its pages here; "Durdur" stops it (the report is then marked stopped).
    void watch(Engine &engine);
    // For an export or a print: false once "Durdur" was pressed.
    PageProgress pages(const QString &what);
    bool stopped() const { return m_stopped; }
    // Presses "Durdur" (as the user would).
    void stop();

private:
    void serve(const QString &text, int done, int total);

    QString m_caption;
    QPointer<QWidget> m_parent;
    QProgressDialog *m_dialog = nullptr;
    Engine *m_engine = nullptr;
    QElapsedTimer m_clock;
    QElapsedTimer m_slice;
    bool m_stopped = false;
};

} // namespace report
