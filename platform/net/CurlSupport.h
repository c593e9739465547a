#pragma once
// What the libcurl clients of this folder share; only their own .cpp files include it.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>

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

// A server that took the connection and then said nothing within the time the settings give it.
inline QString noAnswerText(qint64 milliseconds)
{
    return QStringLiteral("sunucu %1 sn içinde yanıt vermedi")
        .arg(QString::number(qMax<qint64>(1, (milliseconds + 500) / 1000)));
}

} // namespace net::curl
