#pragma once
// The widgets of the older standard form's Designer file, for its descendants in other targets
// (their own uic step would look for the file beside them).

#include "ui_StdAdo.h"
