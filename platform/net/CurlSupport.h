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

} // namespace net::curl
