#pragma once
// What the module opens of the messaging windows: the mail compose dialog and the FTP transfer
// services (core/Openers.h), the phone book and the record documents window (forms/FormLinks.h);
// the SOAP header records are registered.

void RegisterMessagingOpeners();
