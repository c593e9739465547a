#pragma once
// The compose dialog of a mail sent without recipients: recipients, copies, subject and body.

#include "forms/SIMPLE.h"

class QLineEdit;
class QPlainTextEdit;

class TFMailForm : public TFSimple
{
    Q_OBJECT
public:
    explicit TFMailForm(QWidget *parent = nullptr);

    QLineEdit *eKime = nullptr;
    QLineEdit *eCC = nullptr;
    QLineEdit *eKonu = nullptr;
    QPlainTextEdit *eIcerik = nullptr;
};
