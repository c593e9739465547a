/*
 * Sends one HTTP(S) request per call on a fresh libcurl easy handle and hands back the status and
 * body. sendHttp limits the URL to http and https, turns on certificate and host-name checks, sets
 * timeouts and header lines, and collects the reply body through collect() into HttpReply::body.
 * The transfer runs under a StoppableWait through curl::performWaiting. A transport failure
 * becomes an HttpError whose predicates sort libcurl's code. formBody builds a url-encoded body,
 * first encoding each name and value in the requested charset.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlSupport.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/StoppableWait.h"

#include <QFile>
#include <QUrl>
#include <memory>

namespace net {

namespace {

// Returning the full byte count tells libcurl that every byte was taken. Any other value would
// make libcurl stop the transfer with a write error.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Lets the unique_ptr in sendHttp clean up the handle on every exit, including the throws.
struct EasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};

// An empty charset, or "UTF-8" in any letter case such as "utf-8", takes the direct UTF-8 path.
// Any other name goes to sys::encode.
QByteArray encodeIn(const QString &text, const QByteArray &charset)
{
    if (charset.isEmpty() || charset.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    return sys::encode(text, charset.constData());
}

} // namespace

HttpError::HttpError(const QString &text, int curlCode, long status)
    : std::runtime_error(text.toStdString())
    , m_curlCode(curlCode)
    , m_status(status)
{
}

// True only for codes where no connection came about: an unusable URL or scheme, name lookup,
// refusal, the TLS handshake, the certificate, or an unreadable CA file. Timeouts and send errors
// give false.
bool HttpError::connectFailed() const
{
    switch (m_curlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

QString HttpError::inWords() const
{
    // A stopped wait and a silent server are told in words already.
    if (m_curlCode == CURLE_ABORTED_BY_CALLBACK || m_curlCode == CURLE_OPERATION_TIMEDOUT)
        return text();
    return curl::failureInWords(m_curlCode);
}

bool HttpError::sendFailed() const
{
    return m_curlCode == CURLE_SEND_ERROR;
}

bool HttpError::cancelled() const
{
    return m_curlCode == CURLE_ABORTED_BY_CALLBACK;
}

HttpReply sendHttp(const HttpRequest &request)
{
    curl::initOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw HttpError(QStringLiteral("HTTP isteği hazırlanamadı."), CURLE_FAILED_INIT);
    CURL *c = easy.get();
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Any other scheme in the URL fails with CURLE_UNSUPPORTED_PROTOCOL, which connectFailed()
    // counts as a connection failure.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The encoded path is held in a local so its bytes stay alive until the function returns.
    const QByteArray caFile = QFile::encodeName(request.caFile);
    if (!request.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The same limit covers the connect phase and the whole transfer.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeoutMs));
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.constData());
    // The size is set explicitly, so an empty body is sent as zero bytes and libcurl never
    // measures the data as a C string.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    // Only the verb is replaced. The body set above still goes out, which is how "GET" carries it.
    if (request.method != "POST")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData());

    curl::Slist headers;
    bool ok = curl::appendLine(headers, "Content-Type: " + request.contentType);
    // No "100-continue" round trip: small bodies go at once.
    ok = ok && curl::appendLine(headers, "Expect:");
    for (const auto &header : request.headers)
        ok = ok && curl::appendLine(headers, header.first + ": " + header.second);
    // A failed appendLine is reported as out of memory, before any transfer starts.
    if (!ok)
        throw HttpError(QStringLiteral("HTTP isteği hazırlanamadı."), CURLE_OUT_OF_MEMORY);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    HttpReply reply;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    ui::StoppableWait wait(QStringLiteral("Sunucu bekleniyor: ") + QUrl(request.url).host());
    const CURLcode code = curl::performWaiting(c, wait);
    // The status is read even on failure, so the HttpError carries whatever the server answered (0
    // when it gave nothing).
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    if (code != CURLE_OK) {
        const QString text = code == CURLE_ABORTED_BY_CALLBACK
            ? QStringLiteral("bekleme durduruldu")
            : code == CURLE_OPERATION_TIMEDOUT
            ? curl::noAnswerText(request.timeoutMs)
            : QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(code));
        throw HttpError(text, code, reply.status);
    }
    return reply;
}

// Example with UTF-8: ("a","x y") and ("b","ç") give "a=x%20y&b=%C3%A7".
QByteArray formBody(const QList<QPair<QString, QString>> &fields, const QByteArray &charset)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty())
            body += '&';
        body += encodeIn(field.first, charset).toPercentEncoding() + '='
            + encodeIn(field.second, charset).toPercentEncoding();
    }
    return body;
}

} // namespace net
