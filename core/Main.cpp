/*
 * Names and titles the entry/exit window; the destructor resets the global FMain only while it
 * still points to this window.
 */
#include "core/Main.h"

TFMain *FMain = nullptr;

TFMain::TFMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Vorlane Giriş Çıkış Kontrol"));
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
}
