#pragma once
// The simple wait form: a picture and one message line while schema work or mail runs.

#include "forms/FormMLU.h"

class QLabel;

class TFBekle : public TFormML
{
    Q_OBJECT
public:
    explicit TFBekle(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Lmsg = nullptr;
};

// The one wait form while it is shown; null otherwise.
extern TFBekle *FBekle;
