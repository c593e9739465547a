#pragma once
// The chart window together with the type of its widgets, for callers that reach them as
// ui->name.

#include "reporting/Grafik.h"

#include "ui_Grafik.h"
