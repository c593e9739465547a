#pragma once
// What the libcurl clients of this folder share; only their own .cpp files include it.

#include "platform/ui/StoppableWait.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace net::curl {

// libcurl's global state, set up once before the first handle.
inline void initOnce()
{
    static const CURLcode done = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)done;
}

inline CURL *handle(void *p)
{
    return static_cast<CURL *>(p);
}

// Closes a client's handle (sending QUIT on a live connection) and marks it disconnected.
inline void closeHandle(void *&curl, bool &connected)
{
    if (curl)
        curl_easy_cleanup(handle(curl));
    curl = nullptr;
    connected = false;
}

inline size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// False when libcurl had no memory for the line; the list is unchanged then.
inline bool appendLine(Slist &list, const QByteArray &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

// What failed, in a desk user's words, for a transfer that ended with `code`; libcurl's own
// text says how, for whoever looks into it.
inline QString failureInWords(int code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("sunucu adı bulunamadı");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("sunucuya bağlanılamadı");
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return QStringLiteral("sunucu zamanında yanıt vermedi");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("kullanıcı adı ya da şifre kabul edilmedi");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("dosya sunucuda yok");
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("sunucu bu işleme izin vermedi");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("güvenli bağlantı kurulamadı");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("aktarım durduruldu");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("yerel dosyaya yazılamadı");
    case CURLE_READ_ERROR:
        return QStringLiteral("yerel dosya okunamadı");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("sunucuyla bağlantı koptu");
    default:
        return QStringLiteral("sunucuyla aktarım yapılamadı");
    }
}

// A server that took the connection and then said nothing within the time the settings give it.
inline QString noAnswerText(qint64 milliseconds)
{
    return QStringLiteral("sunucu %1 sn içinde yanıt vermedi")
        .arg(QString::number(qMax<qint64>(1, (milliseconds + 500) / 1000)));
}

// A server that took the connection and did not greet and take the login within the connect
// timeout.
inline QString noConnectionText(qint64 milliseconds)
{
    return QStringLiteral("sunucuyla %1 sn içinde bağlantı kurulamadı (bağlantı zaman aşımı)")
        .arg(QString::number(qMax<qint64>(1, (milliseconds + 500) / 1000)));
}

// `text` with `secret` as "***" where it stands as a word of its own: a short password must not
// blot out the letters of every other word.
inline QString maskWord(QString text, const QString &secret)
{
    if (secret.isEmpty())
        return text;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at)) {
        const qsizetype end = at + secret.size();
        const bool alone = (at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(secret.front()))
            && (end >= text.size() || !isWordChar(text.at(end)) || !isWordChar(secret.back()));
        if (alone) {
            text.replace(at, secret.size(), QStringLiteral("***"));
            at += 3;
        } else {
            at = end;
        }
    }
    return text;
}

// Runs one curl_easy_perform on a thread of its own while the window's thread polls `wait`
// every 50 ms: libcurl calls its progress function only about once a second while a server
// says nothing, so polled from there the wait window came late. Only libcurl's own reads and
// writes run on the transfer's thread: each new count for `progress` waits there until the
// window's thread has called it. "Durdur", or `progress` returning false, ends the transfer at
// libcurl's next progress call (CURLE_ABORTED_BY_CALLBACK); what `progress` throws is thrown
// again once the transfer has ended.
inline CURLcode performWaiting(CURL *c, ui::StoppableWait &wait,
    const std::function<bool(qint64 done, qint64 total)> &progress = {})
{
    struct Shared
    {
        bool reports = false; // a progress function waits for the counts
        std::mutex mutex;
        std::condition_variable changed;
        bool stop = false;
        bool pending = false; // counts wait for the window's thread
        bool finished = false;
        qint64 done = -1;
        qint64 total = 0;
        CURLcode rc = CURLE_OK;
    } shared;
    shared.reports = bool(progress);
    auto info = +[](void *data, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                     curl_off_t upNow) -> int {
        auto *s = static_cast<Shared *>(data);
        const bool up = upTotal > 0 || upNow > 0;
        const qint64 done = qint64(up ? upNow : downNow);
        const qint64 total = qint64(up ? upTotal : downTotal);
        std::unique_lock<std::mutex> lock(s->mutex);
        if (s->reports && !s->stop && (done != s->done || total != s->total)) {
            s->done = done;
            s->total = total;
            s->pending = true;
            s->changed.notify_all();
            s->changed.wait(lock, [s] { return !s->pending; });
        }
        return s->stop ? 1 : 0;
    };
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, info);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &shared);
    std::thread transfer([c, &shared] {
        const CURLcode rc = curl_easy_perform(c);
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.rc = rc;
        shared.finished = true;
        shared.changed.notify_all();
    });
    std::exception_ptr error;
    std::unique_lock<std::mutex> lock(shared.mutex);
    while (!shared.finished) {
        shared.changed.wait_for(lock, std::chrono::milliseconds(50),
            [&] { return shared.finished || shared.pending; });
        if (shared.finished)
            break;
        const bool counted = shared.pending;
        const qint64 done = shared.done, total = shared.total;
        bool stop = shared.stop;
        lock.unlock();
        // The window's work runs with the lock free; the transfer waits for it only on counts.
        try {
            if (!stop && counted && !progress(done, total))
                stop = true;
            if (!stop && !wait.poll())
                stop = true;
        } catch (...) {
            error = std::current_exception();
            stop = true;
        }
        lock.lock();
        shared.stop = shared.stop || stop;
        if (counted) {
            shared.pending = false;
            shared.changed.notify_all();
        }
    }
    lock.unlock();
    transfer.join();
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    if (error)
        std::rethrow_exception(error);
    return shared.rc;
}

} // namespace net::curl
