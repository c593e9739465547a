#pragma once
// Loads the chart module (platform/chart/qtcharts) when the first chart is made, so Qt Charts
// and the OpenGL libraries under it are mapped only in sessions that draw a chart.

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace sys {
class LazyLibrary;
}

namespace chart {

class ChartCanvas;

class ChartModule
{
public:
    // `candidates`: the module's paths in the order they are looked for; the first that exists
    // is the one loaded.
    explicit ChartModule(QStringList candidates);
    ~ChartModule();

    // The station's module: beside the executable, else in the build tree's module folder.
    static ChartModule &instance();
    static QStringList defaultCandidates();

    // A new canvas owned by `parent`; nullptr when the module cannot be loaded, error() saying
    // why (the paths looked at, or the loader's reason).
    ChartCanvas *create(QWidget *parent);
    QString error() const { return m_error; }

private:
    bool load();

    QStringList m_candidates;
    QByteArray m_path;
    std::unique_ptr<sys::LazyLibrary> m_library;
    ChartCanvas *(*m_create)(QWidget *) = nullptr;
    QString m_error;
    bool m_tried = false;
};

} // namespace chart
