#include "platform/grid/ReadProgress.h"

#include "platform/db/DataSetModel.h"
#include "platform/ui/MessagePresenter.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <climits>

namespace grid {

ReadProgress::ReadProgress(db::DataSetModel *model)
    : QObject(model)
    , m_model(model)
    , m_progressDone(new QTimer(this))
{
    // The progress goes once the read stops reporting (it ended, or was stopped).
    m_progressDone->setSingleShot(true);
    m_progressDone->setInterval(250);
    connect(m_progressDone, &QTimer::timeout, this, [this] { delete m_progress.data(); });
    connect(model, &db::DataSetModel::readProgress, this, &ReadProgress::show);
    connect(model, &db::DataSetModel::readFailed, this,
        [](const QString &message) { ui::showMessage(ui::MsgKind::Error, message); });
}

ReadProgress::~ReadProgress()
{
    delete m_progress.data();
}

void ReadProgress::show(qint64 read, qint64 total)
{
    // A report after a pause starts a new read; it shows once it has taken a moment.
    if (!m_lastReport.isValid() || m_lastReport.elapsed() > 1000)
        m_readStarted.start();
    m_lastReport.start();
    m_progressDone->start();
    if (!m_progress) {
        if (m_readStarted.elapsed() < 400)
            return;
        auto *dialog = new QProgressDialog(QApplication::activeWindow());
        dialog->setObjectName(QStringLiteral("FetchProgress"));
        dialog->setWindowTitle(QStringLiteral("Kayıtlar okunuyor"));
        dialog->setCancelButtonText(QStringLiteral("Durdur"));
        // The other windows wait for the read too: only its own "Durdur" takes input.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        m_progress = dialog;
        dialog->show();
    }
    const int max = int(qMin<qint64>(total, INT_MAX));
    m_progress->setMaximum(total > 0 ? max : 0);
    m_progress->setLabelText(total > 0
            ? QStringLiteral("Kayıtlar okunuyor: %L1 / %L2").arg(read).arg(total)
            : QStringLiteral("Kayıtlar okunuyor: %L1").arg(read));
    m_progress->setValue(int(qMin<qint64>(read, total > 0 ? max : INT_MAX)));
    QCoreApplication::processEvents();
    if (m_progress && m_progress->wasCanceled()) {
        delete m_progress.data();
        m_model->stopRead();
    }
}

} // namespace grid
