/*
 * Fills the application's opener slots with this module's windows and services, so core and form
 * code reach mail, FTP, phone book and documents through those slots. composeMail runs the compose
 * dialog and copies its fields back into the draft only when it is confirmed.
 */
#include "messaging/MessagingOpeners.h"

#include "core/Openers.h"
#include "forms/FormLinks.h"
#include "forms/StdBelge.h"
#include "messaging/MailForm.h"
#include "messaging/Rehber.h"
#include "messaging/SoapHeaders.h"
#include "messaging/StdFtp.h"
#include "platform/ui/ModalResult.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

bool composeMail(openers::MailDraft &draft)
{
    TFMailForm dialog;
    dialog.eKonu->setText(draft.subject);
    dialog.eIcerik->setPlainText(draft.body);
    // On cancel the draft is left untouched, and false tells the caller not to send.
    if (dialog.exec() != mrOk)
        return false;
    draft.to = dialog.eKime->text();
    draft.cc = dialog.eCC->text();
    draft.subject = dialog.eKonu->text();
    draft.body = dialog.eIcerik->toPlainText();
    return true;
}

} // namespace

void RegisterMessagingOpeners()
{
    openers::MailComposer() = composeMail;
    openers::FtpTransfer() = { ::FtpDownloadFiles, ::FtpUploadFiles, ::FtpDownloadDirectory };
    links::PhoneBookOpener() = ShowPhoneBook;
    links::DocumentsOpener() = OpenStdBelge;
    soap::RegisterSoapHeaderTypes();
}
