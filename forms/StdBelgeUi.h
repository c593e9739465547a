#pragma once
// The documents window and its scanner window together with the types of their widgets, for
// callers that reach them as ui->name.

#include "forms/StdBelge.h"

#include "ui_StdBelge.h"
#include "ui_StdBelgeTara.h"
