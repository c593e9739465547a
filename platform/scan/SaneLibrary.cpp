// SANE, loaded on the first scan: its backends' USB, network and image libraries stay out of the
// station's start-up. Every SANE call the station makes is forwarded here; a call missing from
// this list fails at link time, as the library itself is not linked.

#include "platform/sys/LazyLibrary.h"

#include <sane/sane.h>

namespace {
sys::LazyLibrary sane("libsane.so.1");
}

VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_init,
    (SANE_Int * version, SANE_Auth_Callback authorize), (version, authorize))
VORLANE_LAZY_FORWARD(sane, void, sane_exit, (void), ())
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_get_devices,
    (const SANE_Device ***devices, SANE_Bool localOnly), (devices, localOnly))
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_open, (SANE_String_Const name, SANE_Handle *handle),
    (name, handle))
VORLANE_LAZY_FORWARD(sane, void, sane_close, (SANE_Handle handle), (handle))
VORLANE_LAZY_FORWARD(sane, const SANE_Option_Descriptor *, sane_get_option_descriptor,
    (SANE_Handle handle, SANE_Int option), (handle, option))
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_control_option,
    (SANE_Handle handle, SANE_Int option, SANE_Action action, void *value, SANE_Int *info),
    (handle, option, action, value, info))
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_get_parameters,
    (SANE_Handle handle, SANE_Parameters *parameters), (handle, parameters))
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_start, (SANE_Handle handle), (handle))
VORLANE_LAZY_FORWARD(sane, SANE_Status, sane_read,
    (SANE_Handle handle, SANE_Byte *data, SANE_Int max, SANE_Int *length),
    (handle, data, max, length))
VORLANE_LAZY_FORWARD(sane, void, sane_cancel, (SANE_Handle handle), (handle))
VORLANE_LAZY_FORWARD(sane, SANE_String_Const, sane_strstatus, (SANE_Status status), (status))
