#pragma once
// The rights editor together with the type of its caption and commands, for callers that reach
// them as rightsUi->name.

#include "forms/YetkiTDev.h"

#include "ui_YetkiTDev.h"
