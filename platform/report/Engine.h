#pragma once
// Prepares a design over the host's datasets: bands laid out page by page (two passes when a
// text shows the page count), groups with their headers, footers and totals, master and detail
// rows (the host runs its detail query again for each master row), page headers and footers on
// every page, the report summary. It never asks the user anything; it reports progress to a
// callback and stops when asked.

#include "platform/report/DataSource.h"
#include "platform/report/Prepared.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace report {

class FunctionRegistry;
class Report;

struct Progress
{
    int pass = 1;
    int passes = 1;
    int pages = 0;
    int rows = 0;
};

// Bounds of one run, so that no design can exhaust the station.
struct Limits
{
    // Characters of one memo's text; a longer text is cut and says so.
    qsizetype maxTextChars = 1 << 20;
    // Pages and data rows of one run; beyond them the run ends with an error.
    int maxPages = 50000;
    qint64 maxRows = 5000000;
};

class Engine
{
public:
    // The design must outlive the engine; it is read, never changed.
    explicit Engine(const Report &design);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // The dataset a design calls `name` ("frDB"); null unbinds it. A band on an unbound
    // dataset prints nothing; a text naming its fields is an error.
    void setDataSource(const QString &name, DataSource *source);
    DataSource *dataSource(const QString &name) const;
    // Run before each master row's detail band on that dataset.
    void setDetailBinder(const QString &dataSetName, DetailBinder binder);
    // The host's functions, found before the standard ones.
    void setFunctions(const FunctionRegistry *functions);
    // A value for a name; it wins over the design's variable of the same name.
    void setVariable(const QString &name, const QVariant &value);
    // Asked for names that are neither variables nor system values ("USER"); false: unknown.
    using ValueProvider = std::function<bool(const QString &name, QVariant &value)>;
    void setValueProvider(ValueProvider provider);
    // Called at each new page and every few hundred rows; may call stop().
    void setProgress(std::function<void(const Progress &)> progress);
    // Safe from the progress callback or another thread; the report keeps the pages made.
    void stop();
    void setLimits(const Limits &limits);
    const Limits &limits() const;
    // The pages made so far, while prepare() runs (from the progress callback): all but the
    // last are finished. Texts showing the page count read "…" until the run ends.
    const PreparedReport &preparing() const;

    // Throws report::Error naming the object for a text that cannot be evaluated.
    PreparedReport prepare();
    // One expression over the datasets as they stand (a design variable's SQL, a condition).
    QVariant evaluate(const QString &expression);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
