#pragma once
// What the module opens of the messaging windows: the mail compose dialog and the FTP transfer
// services, installed as its openers (core/Openers.h); the SOAP header records are registered.

void RegisterMessagingOpeners();
