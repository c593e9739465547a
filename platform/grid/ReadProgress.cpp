#include "platform/grid/ReadProgress.h"

#include "platform/db/DataSetModel.h"
#include "platform/ui/MessagePresenter.h"

#include <QTimer>

namespace grid {

ReadProgress::ReadProgress(db::DataSetModel *model)
    : QObject(model)
    , m_model(model)
    , m_readDone(new QTimer(this))
{
    // The wait goes once the read stops reporting (it ended, or was stopped).
    m_readDone->setSingleShot(true);
    m_readDone->setInterval(250);
    connect(m_readDone, &QTimer::timeout, this, [this] { m_wait.reset(); });
    connect(model, &db::DataSetModel::readProgress, this, &ReadProgress::show);
    connect(model, &db::DataSetModel::readFailed, this,
        [](const QString &message) { ui::showMessage(ui::MsgKind::Error, message); });
}

ReadProgress::~ReadProgress() = default;

void ReadProgress::show(qint64 read, qint64 total)
{
    // A report with no wait running starts a new read, and with it the wait's delay.
    if (!m_wait)
        m_wait = std::make_unique<ui::StoppableWait>(
            QStringLiteral("Kayıtlar okunuyor"), QStringLiteral("Kayıtlar okunuyor"));
    m_readDone->start();
    const QString text = total > 0
        ? QStringLiteral("Kayıtlar okunuyor: %L1 / %L2").arg(read).arg(total)
        : QStringLiteral("Kayıtlar okunuyor: %L1").arg(read);
    if (!m_wait->poll(text, read, total)) {
        m_wait.reset();
        m_model->stopRead();
    }
}

} // namespace grid
