#pragma once
// Acting on a modal dialog that a call under test opens, as a user would once it shows.

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// Runs `act` on the first visible dialog named `name` once the event loop shows it (polling, so
// the dialog may open after other windows).
inline void whenDialogShows(const QString &name, std::function<void(QDialog *)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, act, poll] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (dialog && dialog->objectName() == name && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// What whenModal does when its act fails inside the modal window: the test fails (the default),
// or the failure is one the case expects; either way the window is closed, so it does not wait
// for a user.
enum class ModalActFailure { FailsTheTest, Expected };

// Runs `act` once on the active modal window named `name` (object name or class) once it is up.
inline void whenModal(const QString &name, std::function<void(QWidget *)> act,
    ModalActFailure failure = ModalActFailure::FailsTheTest)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, act, failure, poll] {
        QWidget *m = QApplication::activeModalWidget();
        if (m && (m->objectName() == name || m->inherits(name.toLatin1().constData()))) {
            if (!ui::guarded([&] { act(m); })) {
                if (failure == ModalActFailure::FailsTheTest)
                    ADD_FAILURE() << "the act on " << name.toStdString() << " failed";
                m->close();
            }
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Closes every modal window while it lives (a dialog rejected, another window closed), so that
// any command under test comes back.
class ModalCloser
{
public:
    ModalCloser()
    {
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
