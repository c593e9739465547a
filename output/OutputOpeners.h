#pragma once
// The module's text-template printing, its template field lists and its exports, installed as
// its openers (core/Openers.h): TFSDM::PrintList chooses the output here.

void RegisterOutputOpeners();
