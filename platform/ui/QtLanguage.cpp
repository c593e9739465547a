/*
 * Keeps at most one Qt translator installed, held in a function-local static together with the
 * two-letter code it was loaded for. setQtLanguage removes the previous translator before trying
 * the new one, and qtLanguage reads the stored code back.
 */
#include "platform/ui/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace ui {

namespace {

struct Loaded
{
    std::unique_ptr<QTranslator> translator;
    QString language;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

} // namespace

bool setQtLanguage(const QString &language)
{
    Loaded &state = loaded();
    // Only the first two letters count, lower-cased: " TR_tr" becomes "tr".
    const QString code = language.trimmed().left(2).toLower();
    // Asking again for the language already loaded keeps its translator; an empty request while
    // nothing is loaded returns false untouched.
    if (code == state.language && (state.translator || code.isEmpty()))
        return bool(state.translator);
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
    }
    // Cleared before the load, so a missing file leaves qtLanguage empty.
    state.language.clear();
    if (code.isEmpty() || code == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Installed first; the unique_ptr in the state then owns it until a later call removes it.
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.language = code;
    return true;
}

QString qtLanguage()
{
    return loaded().language;
}

} // namespace ui
