// CUPS, loaded on the first print job or printer question: its TLS, Avahi and Kerberos
// libraries stay out of the station's start-up. Every CUPS call the station makes is forwarded
// here; a call missing from this list fails at link time, as the library itself is not linked.

#include "platform/sys/LazyLibrary.h"

#include <cups/cups.h>

namespace {
sys::LazyLibrary cups("libcups.so.2");
}

VORLANE_LAZY_FORWARD(cups, http_t *, httpConnect2,
    (const char *host, int port, http_addrlist_t *addresses, int family,
        http_encryption_t encryption, int blocking, int msec, int *cancel),
    (host, port, addresses, family, encryption, blocking, msec, cancel))
VORLANE_LAZY_FORWARD(cups, void, httpClose, (http_t * http), (http))
VORLANE_LAZY_FORWARD(cups, const char *, cupsServer, (void), ())
VORLANE_LAZY_FORWARD(cups, http_encryption_t, cupsEncryption, (void), ())
VORLANE_LAZY_FORWARD(cups, int, ippPort, (void), ())
VORLANE_LAZY_FORWARD(cups, const char *, cupsLastErrorString, (void), ())
VORLANE_LAZY_FORWARD(cups, cups_dest_t *, cupsGetNamedDest,
    (http_t * http, const char *name, const char *instance), (http, name, instance))
VORLANE_LAZY_FORWARD(cups, int, cupsGetDests2, (http_t * http, cups_dest_t **dests),
    (http, dests))
VORLANE_LAZY_FORWARD(cups, cups_dest_t *, cupsGetDest,
    (const char *name, const char *instance, int count, cups_dest_t *dests),
    (name, instance, count, dests))
VORLANE_LAZY_FORWARD(cups, void, cupsFreeDests, (int count, cups_dest_t *dests), (count, dests))
VORLANE_LAZY_FORWARD(cups, int, cupsCreateJob,
    (http_t * http, const char *name, const char *title, int count, cups_option_t *options),
    (http, name, title, count, options))
VORLANE_LAZY_FORWARD(cups, http_status_t, cupsStartDocument,
    (http_t * http, const char *name, int job, const char *document, const char *format,
        int last),
    (http, name, job, document, format, last))
VORLANE_LAZY_FORWARD(cups, http_status_t, cupsWriteRequestData,
    (http_t * http, const char *buffer, size_t length), (http, buffer, length))
VORLANE_LAZY_FORWARD(cups, ipp_status_t, cupsFinishDocument, (http_t * http, const char *name),
    (http, name))
VORLANE_LAZY_FORWARD(cups, ipp_status_t, cupsCancelJob2,
    (http_t * http, const char *name, int job, int purge), (http, name, job, purge))
