#pragma once

#include "platform/ui/StoppableWait.h"

#include <QObject>

#include <memory>

class QTimer;

namespace db {
class DataSetModel;
}

namespace grid {

// Shows what a view's model reports of a long read: the wait window with its progress and
// "Durdur", which stops the read; and the message of a read that failed. Lives as long as the
// model.
class ReadProgress : public QObject
{
    Q_OBJECT
public:
    explicit ReadProgress(db::DataSetModel *model);
    ~ReadProgress() override;

private:
    void show(qint64 read, qint64 total);

    db::DataSetModel *m_model;
    std::unique_ptr<ui::StoppableWait> m_wait; // while a read reports
    QTimer *m_readDone;
};

} // namespace grid
