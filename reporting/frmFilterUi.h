#pragma once
// The filter frame together with the type of its widgets, for callers that reach them as
// ui->name.

#include "reporting/frmFilter.h"

#include "ui_frmFilter.h"
