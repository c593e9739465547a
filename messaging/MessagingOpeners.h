#pragma once
// What the module opens of the messaging windows: the mail compose dialog, installed as its
// opener (core/Openers.h).

void RegisterMessagingOpeners();
