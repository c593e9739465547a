#pragma once
// The simple wait form: a picture and one message line while schema work or mail runs.

#include <QDialog>

class QLabel;

class TFBekle : public QDialog
{
    Q_OBJECT
public:
    explicit TFBekle(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Lmsg = nullptr;
};

// The one wait form while it is shown; null otherwise.
extern TFBekle *FBekle;
