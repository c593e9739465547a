#pragma once
// The standard form together with the type of its widgets, for descendants and callers that reach
// them as ui->name.

#include "forms/StdDev.h"

#include "ui_StdDev.h"
