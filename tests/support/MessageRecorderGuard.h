#pragma once
// Installs a ui::MessageRecorder for a test's lifetime and restores the previous presenter.

#include "platform/ui/MessagePresenter.h"

class MessageRecorderGuard
{
public:
    MessageRecorderGuard()
        : m_previous(ui::presenter())
    {
        ui::setPresenter(&recorder);
    }
    ~MessageRecorderGuard() { ui::setPresenter(m_previous); }
    MessageRecorderGuard(const MessageRecorderGuard &) = delete;
    MessageRecorderGuard &operator=(const MessageRecorderGuard &) = delete;

    ui::MessageRecorder *operator->() { return &recorder; }

    ui::MessageRecorder recorder;

private:
    ui::MessagePresenter *m_previous;
};
