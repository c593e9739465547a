#pragma once
// One HTTP(S) request on libcurl: a body posted (or sent with another method), the reply's
// status and text back. HTTPS checks the server's certificate and host name.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

namespace net {

struct HttpRequest
{
    QString url;
    QByteArray method = "POST"; // "GET" sends the body too, as some gateways expect
    QByteArray body;
    QByteArray contentType = "application/x-www-form-urlencoded";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray userAgent;
    QString caFile; // extra trusted certificates (PEM); empty: the system's store
    int timeoutMs = 30000;
};

struct HttpReply
{
    long status = 0;
    QByteArray body;
};

class HttpError : public std::runtime_error
{
public:
    HttpError(const QString &text, int curlCode, long status = 0);
    QString text() const { return QString::fromUtf8(what()); }
    // What failed, in a desk user's words; libcurl's own text stays in text().
    QString inWords() const;
    int curlCode() const { return m_curlCode; }
    // No connection came about (name, refusal, TLS handshake or certificate).
    bool connectFailed() const;
    // The connection stood but the request could not be sent.
    bool sendFailed() const;
    // The user ended the wait ("Durdur").
    bool cancelled() const;
    long status() const { return m_status; }

private:
    int m_curlCode;
    long m_status;
};

// Sends the request and waits for the whole reply, at most timeoutMs, with the wait window
// and "Durdur" after half a second. A transport failure throws HttpError; an HTTP error status
// is returned in the reply for the caller to judge.
HttpReply sendHttp(const HttpRequest &request);

// Form fields as an application/x-www-form-urlencoded body, each name and value
// percent-encoded from `charset` ("UTF-8" or an iconv name such as "windows-1254").
QByteArray formBody(const QList<QPair<QString, QString>> &fields, const QByteArray &charset);

} // namespace net
