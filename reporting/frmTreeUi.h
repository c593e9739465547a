#pragma once
// The report tree frame together with the type of its widgets, for callers that reach them as
// ui->name.

#include "reporting/frmTree.h"

#include "ui_frmTree.h"
