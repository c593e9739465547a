#pragma once
// TFMain, the entry/exit window: reads a guest's card and stores the pass.

#include <QMainWindow>

class TFMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;
};

extern TFMain *FMain;
