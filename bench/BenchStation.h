#pragma once
// What the benchmarks that run the station share: its data module on a program folder made by
// the demo tool, a raw connection to the same file, the standard list form over a table, and the
// program run in the station's application.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/StdDev.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchOpeners.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <sqlite3.h>

namespace bench {

// A program folder made by the demo tool, and the station's data module on it once started,
// its messages recorded.
struct DemoStation
{
    QTemporaryDir dir;
    ui::MessageRecorder messages;
    std::unique_ptr<TFSDM> sdm;

    explicit DemoStation(const DemoOptions &options = {})
    {
        DemoDatabase::create(dir.path(), options);
    }
    ~DemoStation()
    {
        sdm.reset();
        FSDM = nullptr;
        ui::setPresenter(nullptr);
    }
    DemoStation(const DemoStation &) = delete;
    DemoStation &operator=(const DemoStation &) = delete;

    QString databaseFile() const
    {
        return QDir(dir.path()).filePath(QStringLiteral("DB/OTEL.sqlite"));
    }

    // The data module on the folder, as the station starts it (after what a benchmark writes to
    // the file raw).
    void start()
    {
        ui::setPresenter(&messages);
        TFSDM::SetProgramFolderPath(dir.path());
        sdm = std::make_unique<TFSDM>();
        FSDM = sdm.get();
    }

    // The station's page cache size, as a statement for a raw connection.
    QByteArray cachePragma() const
    {
        return "PRAGMA cache_size="
            + sdm->DB->scalar(QStringLiteral("PRAGMA cache_size")).toByteArray();
    }

    // A raw connection to the database file that reads through a page cache as large as the
    // station's; a failure ends the program.
    sqlite3 *openRaw() const
    {
        const QString file = databaseFile();
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "bench: cannot open %s\n", qPrintable(file));
            std::exit(1);
        }
        exec(raw, cachePragma().constData());
        return raw;
    }

    // Steps through up to `limit` rows (all for a negative one) of the statement the
    // connection runs for `tsql`, on `raw`, reading every column.
    int stepRaw(sqlite3 *raw, const QString &tsql, int limit = -1) const
    {
        return stepRows(prepare(raw, sdm->DB->translate(tsql).toUtf8().constData()), limit);
    }

    // A standard form named `name` over `table`, shown, with its first rows in the grid.
    std::unique_ptr<TFStdDev> showList(const QString &name, const QString &table) const
    {
        auto form = std::make_unique<TFStdDev>();
        form->setObjectName(name);
        form->tDBG->setConnection(sdm->DB);
        form->tDBG->seteTableName(table);
        form->show();
        QApplication::processEvents();
        return form;
    }
};

// Runs the benchmarks the command line names in the station's application, offscreen and with
// the layers' openers registered: `before` ahead of them, `after` once they are done, while the
// application still stands.
inline int runInStation(int argc, char **argv, const std::function<void()> &after,
    const std::function<void()> &before = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    registerOpeners();
    benchmark::Initialize(&argc, argv);
    if (before)
        before();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    after();
    return 0;
}

} // namespace bench
