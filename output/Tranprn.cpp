/*
 * Runs one raw print job and offers a box for choosing the printer queue. Print clears the last
 * error and fires OnBeforePrint. It then opens the queue named by PrinterName and the file named
 * by FileName, starts a document, streams the file in 4096-byte chunks and finishes the job. Every
 * failure goes through report, which stores the text for lastError() and calls the matching
 * handler. When no handler is set and DefaultMessage is on, it shows the text instead.
 * TPrnComboBox lists the queues when it is built and selects the default one.
 */
#include "output/Tranprn.h"

#include "platform/print/RawJob.h"
#include "platform/ui/MessagePresenter.h"

#include <QFile>

TTranPrn::TTranPrn(QObject *owner)
    : QObject(owner)
{
}

TTranPrn::~TTranPrn() = default;

// The text is stored before the handler runs, so a handler can read lastError(). A set handler
// replaces the message box, and the box appears only when DefaultMessage is true.
void TTranPrn::report(const NotifyEvent &event, const QString &text)
{
    m_lastError = text;
    if (event)
        event(this);
    else if (DefaultMessage)
        ui::showMessage(ui::MsgKind::Information, text);
}

bool TTranPrn::Print()
{
    // Cleared at the start so that lastError() is empty after a job that succeeds.
    m_lastError.clear();
    if (OnBeforePrint)
        OnBeforePrint(this);

    print::RawJob job;
    if (!job.open(PrinterName)) {
        report(OnOpenPrinterError, QStringLiteral("Error:OpenPrinter!"));
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        report(OnOpenFileError, QStringLiteral("Error:OpenFile!"));
        return false;
    }
    // The job is titled with DocumentName, or with the file's path when DocumentName is empty.
    if (!job.start(DocumentName.isEmpty() ? FileName : DocumentName)) {
        report(OnStartDocPrinterError, QStringLiteral("Error:StartDocPrinter!"));
        return false;
    }
    // Chunked writes and no event processing here: a re-entered event loop could free the owner
    // while the job is half sent.
    constexpr qint64 chunk = 4096;
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(chunk);
        // Only a read that fails with a device error cancels the job; an empty read without an
        // error ends the loop at atEnd().
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
            job.cancel();
            report(OnWritePrinterError, QStringLiteral("Error:WritePrinter!"));
            return false;
        }
        // The handler fires once per byte, after the whole chunk has been read and before it is
        // written. A full chunk gives 4096 calls.
        if (OnAfterReadByte)
            for (qsizetype i = 0; i < bytes.size(); ++i)
                OnAfterReadByte(this);
        if (!job.write(bytes.constData(), bytes.size())) {
            job.cancel();
            report(OnWritePrinterError, QStringLiteral("Error:WritePrinter!"));
            return false;
        }
    }
    file.close();
    // A failed finish is reported through OnWritePrinterError with its own text, and the job is
    // not cancelled first.
    if (!job.finish()) {
        report(OnWritePrinterError, QStringLiteral("Error:EndDocPrinter!"));
        return false;
    }
    if (OnAfterPrint)
        OnAfterPrint(this);
    return true;
}

TPrnComboBox::TPrnComboBox(QWidget *parent)
    : QComboBox(parent)
{
    Loaded();
}

void TPrnComboBox::Loaded()
{
    clear();
    addItems(print::printerNames());
    const int at = findText(GetDefaultPrinter());
    // When the default queue is not listed, findText gives -1, so the first queue is chosen; -1 is
    // left when there are no queues.
    setCurrentIndex(at >= 0 ? at : (count() > 0 ? 0 : -1));
}

QString TPrnComboBox::GetDefaultPrinter()
{
    return print::defaultPrinter();
}
