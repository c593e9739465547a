#pragma once
// A raw job on a CUPS queue: the bytes reach the printer as they are, with no filter between.

#include <QString>
#include <QStringList>

typedef struct _http_s http_t;

namespace print {

enum class RawStage { None, OpenPrinter, StartDoc, Write, EndDoc };

class RawJob
{
public:
    RawJob() = default;
    ~RawJob();
    RawJob(const RawJob &) = delete;
    RawJob &operator=(const RawJob &) = delete;

    // False when the queue is not known to the server.
    bool open(const QString &printer);
    bool start(const QString &title);
    bool write(const char *data, qsizetype size);
    // An empty document is refused by the server: its job is withdrawn and counts as done.
    bool finish();
    // Drops a started job so the queue does not print half of it.
    void cancel();

    QString lastError() const { return m_error; }

private:
    void closeServer();

    QByteArray m_printer;
    http_t *m_http = nullptr;
    int m_job = 0;
    bool m_docOpen = false;
    qint64 m_written = 0;
    QString m_error;
};

QStringList printerNames();
// Empty when the server records no default.
QString defaultPrinter();

} // namespace print
