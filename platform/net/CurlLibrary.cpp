// libcurl, loaded on the first transfer: its TLS, Kerberos and LDAP libraries stay out of the
// station's start-up. Every libcurl call the station makes is forwarded here; a call missing
// from this list fails at link time, as the library itself is not linked.

#define CURL_DISABLE_TYPECHECK
#include "platform/sys/LazyLibrary.h"

#include <cstdarg>
#include <curl/curl.h>

namespace {
sys::LazyLibrary curl("libcurl.so.4");
}

VORLANE_LAZY_FORWARD(curl, CURLcode, curl_global_init, (long flags), (flags))
VORLANE_LAZY_FORWARD(curl, CURL *, curl_easy_init, (void), ())
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_easy_perform, (CURL * c), (c))
VORLANE_LAZY_FORWARD(curl, void, curl_easy_cleanup, (CURL * c), (c))
VORLANE_LAZY_FORWARD(curl, void, curl_easy_reset, (CURL * c), (c))
VORLANE_LAZY_FORWARD(curl, const char *, curl_easy_strerror, (CURLcode code), (code))
VORLANE_LAZY_FORWARD(curl, char *, curl_easy_escape, (CURL * c, const char *s, int length),
    (c, s, length))
VORLANE_LAZY_FORWARD(curl, void, curl_free, (void *p), (p))
VORLANE_LAZY_FORWARD(curl, struct curl_slist *, curl_slist_append,
    (struct curl_slist * list, const char *line), (list, line))
VORLANE_LAZY_FORWARD(curl, void, curl_slist_free_all, (struct curl_slist * list), (list))
VORLANE_LAZY_FORWARD(curl, curl_mime *, curl_mime_init, (CURL * c), (c))
VORLANE_LAZY_FORWARD(curl, void, curl_mime_free, (curl_mime * mime), (mime))
VORLANE_LAZY_FORWARD(curl, curl_mimepart *, curl_mime_addpart, (curl_mime * mime), (mime))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_name, (curl_mimepart * part, const char *name),
    (part, name))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_filename,
    (curl_mimepart * part, const char *name), (part, name))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_data,
    (curl_mimepart * part, const char *data, size_t size), (part, data, size))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_filedata,
    (curl_mimepart * part, const char *file), (part, file))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_type, (curl_mimepart * part, const char *type),
    (part, type))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_encoder,
    (curl_mimepart * part, const char *encoding), (part, encoding))
VORLANE_LAZY_FORWARD(curl, CURLcode, curl_mime_headers,
    (curl_mimepart * part, struct curl_slist *headers, int take), (part, headers, take))

// The two variadic calls take one argument, whose type the option's number range gives. Their
// last named parameter is an enum, as libcurl declares it; clang warns of va_start after one,
// though an int-sized enum starts the variable arguments where an int would.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL *c, CURLoption option, ...)
{
    static const auto f = curl.function<decltype(&::curl_easy_setopt)>("curl_easy_setopt");
    va_list ap;
    va_start(ap, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = f(c, option, va_arg(ap, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = f(c, option, va_arg(ap, curl_off_t));
    else // object, string, list and callback pointers, function pointers and blobs
        result = f(c, option, va_arg(ap, void *));
    va_end(ap);
    return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL *c, CURLINFO info, ...)
{
    static const auto f = curl.function<decltype(&::curl_easy_getinfo)>("curl_easy_getinfo");
    va_list ap;
    va_start(ap, info);
    // Every kind of information is returned through a pointer.
    const CURLcode result = f(c, info, va_arg(ap, void *));
    va_end(ap);
    return result;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
