/*
 * Translates the program's texts through a language dictionary held both in memory and in the
 * set-up database. UI and message lookups try the in-memory table first; a message miss falls back
 * to the database, and an unknown UI text is registered as a new word with an empty translation.
 * Every dictionary access goes through the helper that points the shared dictionary instance at
 * DBSetup first. Saving writes the table first and updates memory only when a row changed.
 * Component trees, forms and whole sentences use the same paths, and no word is stored while the
 * user language is Turkish or empty.
 */
#include "core/SDM.h"

#include "core/Errors.h"
#include "core/LanguageDictionary.h"
#include "core/Openers.h"
#include "data/DataHooks.h"
#include "data/VorlaneDB.h"
#include "platform/db/Query.h"

#include <QWidget>
#include <stdexcept>

namespace {

// The dictionary lives in the set-up database of the module in use.
TLanguageDictionary &dictionary(TFSDM *sdm)
{
    // Each call re-points the shared singleton at this TFSDM's set-up connection, so the
    // connection follows whichever caller came last.
    TLanguageDictionary &d = TLanguageDictionary::instance();
    d.setConnection(sdm->DBSetup);
    return d;
}

} // namespace

QString TFSDM::GetDictionaryAppName() const
{
    // Any module number other than these three gives an empty application name, which load and
    // addWord then receive as is.
    switch (ActiveModuleNo) {
    case 1:
        return QStringLiteral("VORLANEV4");
    case 8:
        return QStringLiteral("POS");
    case 16:
        return QStringLiteral("ORKV4");
    default:
        return QString();
    }
}

void TFSDM::LoadUiDictionary()
{
    dictionary(this).load(GetDictionaryAppName(), UserLanguage);
}

QString TFSDM::LookupTranslation(const QString &text, bool isMessage)
{
    // With translation off the text comes back unchanged; with it on, a UI miss returns an empty
    // string rather than the original text.
    if (!TranslationOn)
        return text;
    TLanguageDictionary &d = dictionary(this);
    const QString key = DictionaryKey(text);
    // A message miss is looked up in the database on each call and is not put into the memory
    // table here.
    if (isMessage)
        return d.MessageDictionary.contains(key) ? d.MessageDictionary.value(key)
                                                 : LookupMessageTranslation(key);
    if (d.UiDictionary.contains(key))
        return d.UiDictionary.value(key);
    SqlMonitorTrace(SqlQuoted(key) + QStringLiteral(" no in dictionary !"));
    // The unknown UI text is registered with kind 0 and an empty translation (unless the language
    // is Turkish or empty), so later lookups find it in memory and return empty without tracing
    // again.
    AddDictionaryWord(key, 0, QString());
    return QString();
}

QString TFSDM::LookupMessageTranslation(const QString &key)
{
    return dictionary(this).lookupMessage(key, UserLanguage);
}

void TFSDM::AddDictionaryWord(const QString &text, int kind, const QString &translation)
{
    if (text.isEmpty() || TLanguageDictionary::isTurkishOrEmpty(UserLanguage))
        return;
    // Texts containing this literal are traced verbatim, before they are turned into a key.
    if (text.contains(QLatin1String("Ekle")))
        SqlMonitorTrace(text);
    const QString key = DictionaryKey(text);
    SqlMonitorTrace(QStringLiteral("Add Translation :") + key);
    // A key of only whitespace is never stored.
    if (key.trimmed().isEmpty())
        return;
    TLanguageDictionary &d = dictionary(this);
    // Kind 0 selects the UI table and any other value the message table; the memory entry is added
    // whatever addWord returned.
    if (d.addWord(kind, GetDictionaryAppName(), key, UserLanguage, translation) > 0)
        SqlMonitorTrace(QStringLiteral("Add Translation :") + key);
    (kind == 0 ? d.UiDictionary : d.MessageDictionary).add(key, translation);
}

void TFSDM::SaveDictionaryTranslation(const QString &text, int kind, const QString &translation)
{
    // Turkish has no column of its own (TR is the key), so there is nothing to store.
    if (text.isEmpty() || TLanguageDictionary::isTurkishOrEmpty(UserLanguage))
        return;
    if (text.contains(QLatin1String("Ekle")))
        SqlMonitorTrace(text);
    const QString key = DictionaryKey(text);
    // An empty translation is never saved, so this path cannot blank out an existing translation.
    if (translation.trimmed().isEmpty() || key.trimmed().isEmpty())
        return;
    TLanguageDictionary &d = dictionary(this);
    // A row can match the guard only through its translation, and then nothing was stored: the
    // memory keeps what the table holds.
    if (d.saveTranslation(kind, GetDictionaryAppName(), key, UserLanguage, translation) > 0) {
        SqlMonitorTrace(QStringLiteral("Add Translation :") + key);
        (kind == 0 ? d.UiDictionary : d.MessageDictionary).set(key, translation);
    }
}

QString TFSDM::ReverseTranslate(const QString &text)
{
    QString key;
    // Searches the UI table by value and returns the matching key, turning a translated text back
    // into its source text; with no match, or translation off, the text comes back unchanged.
    if (TranslationOn && dictionary(this).UiDictionary.findValue(text, &key))
        return key;
    return text;
}

void TFSDM::TranslateComponentTree(QObject *root)
{
    if (!TranslationOn || !root)
        return;
    SqlMonitorTrace(QStringLiteral("Translate Start  "));
    // Every text in the tree goes through the UI lookup, so untranslated texts become empty and
    // are registered as new words.
    openers::TranslateTree(
        root, [this](const QString &text) { return LookupTranslation(text, false); },
        root->inherits("TFSimple"));
    SqlMonitorTrace(QStringLiteral("Translate End  "));
}

void TFSDM::CollectFormWords(QWidget *form)
{
    // A language must be chosen first, since AddDictionaryWord would store nothing for Turkish or
    // an empty language.
    if (TLanguageDictionary::isTurkishOrEmpty(UserLanguage))
        ShowErrorAndAbort(QStringLiteral("Lütfen Önce Bir Dil Seçiniz."));
    if (!form)
        return;
    ShowWaitForm(form->objectName() + QStringLiteral(" is translated now..."));
    // A fresh instance carries the design-time (Turkish) texts, not the translated ones.
    QStringList words;
    // Only the class name is passed, so openers can build a new instance; if it cannot,
    // MissingService is thrown instead of collecting nothing.
    if (!openers::CollectFormWords(QString::fromLatin1(form->metaObject()->className()), words))
        throw errors::MissingService(QStringLiteral("%1 formunun yeni bir örneği oluşturulamadı.")
                                         .arg(form->metaObject()->className()));
    for (const QString &word : words)
        AddDictionaryWord(word, 0, QString());
}

QString TFSDM::SentenceKey(const QString &sentence)
{
    return data::sentenceKey(sentence);
}

QString TFSDM::LookupSentenceTranslation(const QString &sentence, const QString &language)
{
    // An empty sentence or language returns the sentence unchanged without touching the database.
    if (sentence.isEmpty() || language.isEmpty())
        return sentence;
    db::Query query;
    query.setConnection(DBSetup);
    query.setSql(QStringLiteral("SELECT D.TRANSLATION FROM LANGSENT T INNER JOIN LANGSENTD D ON "
                                "T.LANGSENTID = D.LANGSENTID WHERE UPPER(D.LANGCODE) = "
                                ":LANGCODE AND T.LANGSENT = :LANGSENT"));
    const QString key = SentenceKey(sentence);
    // The code is upper-cased to match the UPPER() in the SQL; the sentence is matched by its key,
    // not its text.
    query.parameters().setValue(QStringLiteral("LANGCODE"), language.toUpper());
    query.parameters().setValue(QStringLiteral("LANGSENT"), key);
    // DBSetup is opened on demand, since this may run before anything else has opened it.
    if (!DBSetup->isOpen())
        DBSetup->open();
    query.open();
    // No row gives an empty translation, which falls back to the original sentence below.
    const QString translation = query.isEmpty() ? QString() : query.field(0)->asString();
    // The writer enters a new sentence with its key as a stand-in translation.
    if (translation.trimmed().isEmpty() || translation == key)
        return sentence;
    return translation;
}
