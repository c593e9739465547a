#pragma once
// The print settings together with the type of their widgets, for callers that reach them as
// ui->name.

#include "output/PrnSetup.h"

#include "ui_PrnSetup.h"
