#pragma once
// The dictionary editor together with the type of its commands, for callers that reach them as
// dictionaryUi->name.

#include "forms/LangDictEditor.h"

#include "ui_LangDictEditor.h"
