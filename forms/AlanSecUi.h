#pragma once
// The field chooser together with the type of its widgets, for descendants and callers that reach
// them as ui->name.

#include "forms/AlanSec.h"

#include "ui_AlanSec.h"
