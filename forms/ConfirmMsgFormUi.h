#pragma once
// The message window together with the type of its widgets, for callers that reach them as
// ui->name.

#include "forms/ConfirmMsgForm.h"

#include "ui_ConfirmMsgForm.h"
