/*
 * Finds the chart shared library when the first canvas is asked for and makes canvases through its
 * exported function. instance() holds one module for the process, built from the default candidate
 * paths. create calls load, which tries only once: it takes the first candidate that is an
 * existing file, resolves the create function and remembers either that function or an error text
 * for every later call.
 */
#include "platform/chart/ChartModule.h"

#include "platform/chart/ChartCanvas.h"
#include "platform/sys/LazyLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace chart {

ChartModule::ChartModule(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}

ChartModule::~ChartModule() = default;

ChartModule &ChartModule::instance()
{
    // A function-local static, built on the first call and shared after that.
    static ChartModule module(defaultCandidates());
    return module;
}

QStringList ChartModule::defaultCandidates()
{
    const QString name = QStringLiteral(VORLANE_CHART_MODULE_NAME);
    QStringList out;
    // The executable's folder is used only when an application object exists, since
    // applicationDirPath needs one.
    if (QCoreApplication::instance())
        out << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // Programs run from the build tree (tests, benchmarks) find it where it was built.
    out << QStringLiteral(VORLANE_CHART_MODULE_DIR) + QLatin1Char('/') + name;
    return out;
}

bool ChartModule::load()
{
    // The outcome of the first attempt is kept: a failure is not retried, even if the file appears
    // later.
    if (m_tried)
        return m_create != nullptr;
    m_tried = true;
    for (const QString &candidate : std::as_const(m_candidates)) {
        if (QFileInfo(candidate).isFile()) {
            // The path is kept in local 8-bit file-name encoding as a member, so the bytes handed
            // to the loader stay alive with the module.
            m_path = QFile::encodeName(candidate);
            break;
        }
    }
    if (m_path.isEmpty()) {
        m_error = QString::fromUtf8("Grafik modülü bulunamadı: ")
            + m_candidates.join(QStringLiteral(", "));
        return false;
    }
    // The library is never unloaded: the canvases it makes run its code until they are gone.
    m_library = std::make_unique<sys::LazyLibrary>(m_path.constData());
    try {
        // A missing symbol throws runtime_error, which leaves m_create null and puts the loader's
        // text in error().
        m_create = m_library->function<CreateCanvas>(CreateCanvasSymbol);
    } catch (const std::runtime_error &e) {
        m_error = QString::fromStdString(e.what());
    }
    return m_create != nullptr;
}

ChartCanvas *ChartModule::create(QWidget *parent)
{
    // Returns nullptr when loading fails; the canvas otherwise belongs to `parent`.
    return load() ? m_create(parent) : nullptr;
}

} // namespace chart
