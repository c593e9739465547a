#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QTimer;

namespace db {
class DataSetModel;
}

namespace grid {

// Shows what a view's model reports of a long read: once a read has taken a moment, its
// progress over the window with "Durdur", which stops the read; and the message of a read
// that failed. Lives as long as the model.
class ReadProgress : public QObject
{
    Q_OBJECT
public:
    explicit ReadProgress(db::DataSetModel *model);
    ~ReadProgress() override;

private:
    void show(qint64 read, qint64 total);

    db::DataSetModel *m_model;
    QPointer<QProgressDialog> m_progress;
    QTimer *m_progressDone;
    QElapsedTimer m_readStarted;
    QElapsedTimer m_lastReport;
};

} // namespace grid
