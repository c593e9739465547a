/*
 * Runs one raw print job against a CUPS server in a fixed order: open() connects with CUPS's own
 * server, port and encryption settings and checks the queue exists, start() creates the job and
 * opens its only document in raw format, write() streams bytes, and finish() closes the document
 * or withdraws an empty job. The members m_http, m_job, m_docOpen and m_written carry the state
 * between these calls, and cancel() and the destructor read it to undo whatever step was reached.
 * printerNames() and defaultPrinter() instead use CUPS's default connection.
 */
#include "platform/print/RawJob.h"

#include <cups/cups.h>

namespace print {

RawJob::~RawJob()
{
    // A job that was created but never finished is withdrawn here, so the queue never prints a
    // partial document when the object goes out of scope.
    if (m_job != 0)
        cancel();
    closeServer();
}

void RawJob::closeServer()
{
    if (m_http) {
        httpClose(m_http);
        m_http = nullptr;
    }
}

bool RawJob::open(const QString &printer)
{
    m_printer = printer.toUtf8();
    if (m_printer.isEmpty()) {
        m_error = QStringLiteral("no printer name");
        return false;
    }
    // The connection is blocking, with a 30000 ms timeout and no cancel flag.
    m_http = httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!m_http) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    // Looking the queue up is only a check that it exists; the returned destination is freed at
    // once, and on failure the connection is closed so m_http is null again.
    cups_dest_t *dest = cupsGetNamedDest(m_http, m_printer.constData(), nullptr);
    if (!dest) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        closeServer();
        return false;
    }
    cupsFreeDests(1, dest);
    return true;
}

bool RawJob::start(const QString &title)
{
    if (!m_http)
        return false;
    const QByteArray name = title.toUtf8();
    // No options are passed, and job id 0 means the server created no job.
    m_job = cupsCreateJob(m_http, m_printer.constData(), name.constData(), 0, nullptr);
    if (m_job == 0) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    // The final 1 marks this as the job's last document; HTTP_STATUS_CONTINUE means the server
    // waits for data.
    if (cupsStartDocument(
            m_http, m_printer.constData(), m_job, name.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        // m_docOpen is still false here, so cancel() only withdraws the job without finishing a
        // document.
        cancel();
        return false;
    }
    m_docOpen = true;
    m_written = 0;
    return true;
}

bool RawJob::write(const char *data, qsizetype size)
{
    if (!m_docOpen)
        return false;
    // An empty chunk makes no request and does not count toward m_written.
    if (size == 0)
        return true;
    if (cupsWriteRequestData(m_http, data, size_t(size)) != HTTP_STATUS_CONTINUE) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    m_written += size;
    return true;
}

bool RawJob::finish()
{
    if (!m_docOpen)
        return false;
    // With no bytes written the job is withdrawn and the connection closed, yet true is returned.
    if (m_written == 0) {
        cancel();
        closeServer();
        return true;
    }
    // Cleared before the call, so the cancel() below cancels the job without finishing the
    // document a second time.
    m_docOpen = false;
    const ipp_status_t status = cupsFinishDocument(m_http, m_printer.constData());
    // Any status above the last IPP success code counts as failure.
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        cancel();
        return false;
    }
    // The job now belongs to the server; zeroing it keeps the destructor from cancelling it.
    m_job = 0;
    closeServer();
    return true;
}

void RawJob::cancel()
{
    if (m_job == 0)
        return;
    if (m_docOpen) {
        // The request must be read off the connection before the next one can go.
        cupsFinishDocument(m_http, m_printer.constData());
        m_docOpen = false;
    }
    // Purge is 0; the connection stays open and is closed by finish() or the destructor.
    cupsCancelJob2(m_http, m_printer.constData(), m_job, 0);
    m_job = 0;
}

QStringList printerNames()
{
    QStringList names;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Entries with an instance are skipped, so a queue with extra instances appears once under its
    // plain name.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

QString defaultPrinter()
{
    QString name;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // With a null name, cupsGetDest returns the list's default destination, if any.
    if (cups_dest_t *d = cupsGetDest(nullptr, nullptr, count, dests))
        name = QString::fromUtf8(d->name);
    cupsFreeDests(count, dests);
    return name;
}

} // namespace print
