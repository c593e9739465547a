#pragma once
// The language dictionary's walk over a form's widgets: the texts it collects and the translated
// texts it puts back, and the form factories it makes fresh instances with. The dictionary's
// state and SQL are the module's (core/LanguageDictionary.h).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/LanguageDictionary.h"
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
