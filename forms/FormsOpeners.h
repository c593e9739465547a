#pragma once
// What the module opens of the forms: the standard form as a table list and the dictionary's
// walk over a form's widgets, installed as its openers (core/Openers.h).

void RegisterFormsOpeners();
