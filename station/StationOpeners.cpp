/*
 * Installs the station's own windows as the module's openers. Password prompts go through
 * TFSifreGir::Ask and text questions through a modal TFBilgiSor. The wait window is one shared
 * TFBekle: showWaitForm makes it on demand, setWaitFormText changes its text and closeWaitForm
 * deletes it. A "TFMain" factory is also registered.
 */
#include "station/StationOpeners.h"

#include "core/Openers.h"
#include "forms/LangDict.h"
#include "station/Bekle.h"
#include "station/BilgiSor.h"
#include "station/LoadingForm.h"
#include "station/Main.h"
#include "station/SifreGir.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

void showWaitForm(const QString &text)
{
    // Made once and reused; with delete-on-close off, closing the window keeps the object, so
    // FBekle stays valid until closeWaitForm.
    if (!FBekle) {
        FBekle = new TFBekle;
        FBekle->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    FBekle->show();
    FBekle->Lmsg->setText(text);
    // repaint draws the new text at once instead of waiting for the event loop.
    FBekle->Lmsg->repaint();
}

void setWaitFormText(const QString &text)
{
    // With no wait window up, the text is dropped; no window is created.
    if (!FBekle)
        return;
    FBekle->Lmsg->setText(text);
    FBekle->Lmsg->repaint();
}

void closeWaitForm()
{
    if (FBekle) {
        TFBekle *form = FBekle;
        // FBekle is cleared before the delete so it never points at a form being destroyed.
        FBekle = nullptr;
        delete form;
    }
}

QString askText(const QString &heading)
{
    TFBilgiSor dialog(QApplication::activeWindow());
    dialog.GBBaslik->setTitle(heading);
    // A cancelled question gives an empty string, the same as an accepted empty answer.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.TEdit->text();
}

} // namespace

void RegisterStationOpeners()
{
    openers::PasswordPrompt()
        = [](const QString &caption, QString &typed) { return TFSifreGir::Ask(caption, typed); };
    openers::TextQuestion() = askText;
    openers::WaitWindow()
        = { showWaitForm, setWaitFormText, closeWaitForm, [] { TFLoadingForm::CloseWait(); } };
    // A fresh entry/exit window, for collecting its words; its widgets are built at once.
    RegisterFormFactory(
        QStringLiteral("TFMain"), [] { return new TFMain(nullptr, TFMain::Build::Now); });
}
