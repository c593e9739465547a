#pragma once
// The SMS window together with the type of its widgets, for callers that reach them as ui->name.

#include "messaging/SendSMS.h"

#include "messaging/ui_SendSMS.h"
