#pragma once
// Qt's own texts (the print, page set-up and file dialogs, the standard buttons) in the station's
// language, from Qt's translation files (Debian's qt6-translations-l10n).

#include <QString>

namespace ui {

// Loads Qt's translation for a language code ("tr", "TR", "de"...), replacing the one loaded
// before; a language Qt has no file for (or English) gives Qt's own English. False when no file
// was loaded.
bool setQtLanguage(const QString &language);
// The code of the Qt translation in use, lower case; empty for none.
QString qtLanguage();

} // namespace ui
