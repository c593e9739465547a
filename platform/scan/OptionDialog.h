#pragma once
// The settings of an open scanner as a dialog made from its own option list: a check box,
// number box, list or text field per option the device lets the user set.

#include <QDialog>
#include <QHash>

class QFormLayout;

namespace scan {

class Session;

class OptionDialog : public QDialog
{
    Q_OBJECT
public:
    OptionDialog(Session &session, QWidget *parent = nullptr);
    // Sets every changed value on the device; the names of those it refused.
    QStringList apply();

private:
    // A title per option group, an editor per option the device lets the user set.
    void addOptionRows(QFormLayout *form, QWidget *inner);

    Session &m_session;
    QHash<QString, QWidget *> m_editors; // by option name
};

} // namespace scan
