#pragma once
// The station's own windows that the module opens: the password prompt, the question window and
// the wait windows, installed as its openers (core/Openers.h).

void RegisterStationOpeners();
