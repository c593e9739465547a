#pragma once
// The language dictionary's state and SQL: the interface and message maps, the statements that
// read and grow LANGDICT on the set-up connection, the dictionary key of a text and the check of
// a translated format. Its walk over a form's widgets is the forms' (forms/LangDict.h).

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include "platform/db/Connection.h"

// A map whose keys compare equal ignoring the case of A-Z only; enumeration keeps insertion order.
class TDictionaryMap
{
public:
    bool contains(const QString &key) const { return m_index.contains(normal(key)); }
    QString value(const QString &key) const;
    // Adds unless the key is there (the first entry wins).
    void add(const QString &key, const QString &value);
    // Adds or replaces.
    void set(const QString &key, const QString &value);
    // The key of the first entry whose value equals `value` exactly; empty when none.
    bool findValue(const QString &value, QString *key) const;
    void clear();
    int size() const { return int(m_entries.size()); }

private:
    static QString normal(const QString &key);
    QHash<QString, int> m_index;
    QList<QPair<QString, QString>> m_entries;
};

// True when `format` can be filled from `args`: every specifier is known, its argument exists and
// has a fitting type. A translated format that fails this is not used.
bool FormatFitsArguments(const QString &format, const QVariantList &args);

// The dictionary's process-wide state and its statements on the set-up connection.
class TLanguageDictionary
{
public:
    static TLanguageDictionary &instance();

    // Another connection is another dictionary: the maps and the known languages are emptied.
    void setConnection(db::Connection *connection);
    db::Connection *connection() const { return m_connection; }

    TDictionaryMap UiDictionary;
    TDictionaryMap MessageDictionary;

    // Language checks ignore case: "TR" and "tr" are one language.
    static bool isTurkishOrEmpty(const QString &language);
    // The column of `language` in LANGDICT ("ES"), after checking that it is 2 or 3 letters and
    // names a language of LANGCODE; throws a clear error otherwise.
    QString languageColumn(const QString &language);
    void forgetLanguages() { m_knownLanguages.clear(); }

    // The statements as SQL Server runs them; values are quoted literals, the column is checked.
    static QString addLanguageColumnSql(const QString &column);
    static QString loadUiSql(const QString &app, const QString &column);
    static QString messageSql(const QString &key, const QString &column);
    static QString addWordSql(int kind, const QString &app, const QString &key,
        const QString &column, const QString &translation);
    static QString saveTranslationSql(int kind, const QString &app, const QString &key,
        const QString &column, const QString &translation);

    void load(const QString &app, const QString &language);
    QString lookupMessage(const QString &key, const QString &language);
    // Rows affected.
    int addWord(int kind, const QString &app, const QString &key, const QString &language,
        const QString &translation);
    int saveTranslation(int kind, const QString &app, const QString &key, const QString &language,
        const QString &translation);

private:
    db::Connection &conn();
    QPointer<db::Connection> m_connection;
    QSet<QString> m_knownLanguages;
};

// The dictionary key of a text: trimmed, Turkish letters folded, ampersands removed, A-Z upper.
QString DictionaryKey(const QString &text);
