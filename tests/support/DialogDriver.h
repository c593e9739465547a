#pragma once
// Acting on a modal dialog that a call under test opens, as a user would once it shows.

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
