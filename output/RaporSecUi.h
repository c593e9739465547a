#pragma once
// The report chooser together with the type of its widgets, for callers that reach them as
// ui->name.

#include "output/RaporSec.h"

#include "ui_RaporSec.h"
