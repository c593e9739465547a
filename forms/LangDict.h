#pragma once
// The language dictionary: the interface and message maps, the SQL that reads and grows LANGDICT,
// and the walk that puts translated texts on a form's widgets.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/db/Connection.h"
class QWidget;

// How the item texts of a list control are joined into one dictionary key. Existing LANGDICT
// keys were made with these rules, so they must not change.
enum class TListJoin {
    Plain, // commas only
    Delimited, // items with blanks, control characters, commas or quotes in double quotes
    Strict // only items with commas or quotes in double quotes
};

QString JoinListItems(const QStringList &items, TListJoin how);
// Splits a translated list at commas only; a quoted entry loses its quotes ("" stands for ").
QStringList SplitListTranslation(const QString &text);
// "0:caption,1:caption"; a single button without caption gives "0:".
QString JoinEditButtonCaptions(const QStringList &captions);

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

// Widgets found by the walk, with the texts they carry. Qt's own internal children (object names
// starting "qt_") are skipped.
struct TComponentWords
{
    QObject *object = nullptr;
    QStringList captions; // each translated on its own (a caption, or each page title)
    QString joinedItems; // the list key, empty when the object has no list
    QString joinedButtons; // edit-button captions, empty when none
};
QList<TComponentWords> CollectComponentTexts(QObject *root);

// Puts translations on the objects under `root`. `translate` returns the interface translation of
// a text (empty when there is none). Tool tips are cleared. A translated list replaces the items
// only when it has as many entries as there are items, so stored item indexes keep their meaning.
// With `rootTitle` the root's own window title is translated too (a dialog's title).
void TranslateObjectTree(QObject *root, const std::function<QString(const QString &)> &translate,
    bool rootTitle = false);

// The form-factory registry: a fresh instance of a form class, for collecting design-time words.
void RegisterFormFactory(const QString &className, std::function<QWidget *()> create);
QWidget *CreateFormOfClass(const QString &className);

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
