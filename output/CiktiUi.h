#pragma once
// The text report viewer together with the type of its widgets, for callers that reach them as
// ui->name.

#include "output/Cikti.h"

#include "ui_Cikti.h"
