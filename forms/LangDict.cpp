/*
 * Collects and translates the user-visible texts of a Qt object tree. walk gathers every
 * descendant except Qt's own parts and opted-out objects. captionsOf, listOf and buttonCaptionsOf
 * give read and write access to single captions, item lists and edit-button captions. Item lists
 * and button captions are joined into one key string for the dictionary and split back from the
 * translation. TranslateObjectTree stores, per object and aspect, the original text and the shown
 * translation in dynamic properties, so a later pass starts from the original while the widget
 * still shows what was put there. A registry of factories builds fresh forms by class name.
 */
#include "forms/LangDict.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMetaProperty>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBox>
#include <QWidget>

// ---- list keys ----

QString JoinListItems(const QStringList &items, TListJoin how)
{
    // A lone empty item becomes "\"\"" so that it differs from an empty list, which joins to "".
    // Plain never quotes. Strict quotes an item that contains a comma or a quote; Delimited also
    // quotes one with a space or control character. Inner quotes are doubled: under Strict,
    // {"Yes","a,b"} gives Yes,"a,b", and under Delimited, x "y" gives "x ""y""".
    if (how != TListJoin::Plain && items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items) {
        bool quote = false;
        if (how != TListJoin::Plain) {
            for (QChar c : item) {
                if (c == QLatin1Char(',') || c == QLatin1Char('"')
                    || (how == TListJoin::Delimited && c.unicode() <= ' ')) {
                    quote = true;
                    break;
                }
            }
        }
        if (quote) {
            QString inner = item;
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + inner + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}

// This is the reverse of the quoting join: a,"b,c",d gives a | b,c | d, and "x""y" gives x"y. The
// loop runs while i <= n, so empty text gives [""] and "a," gives ["a",""]. Items joined Plain
// that contain commas come back as more entries.
QStringList SplitListTranslation(const QString &text)
{
    QStringList out;
    const int n = int(text.size());
    int i = 0;
    while (i <= n) {
        QString entry;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
            // Anything between the closing quote and the next comma stays with the entry.
            while (i < n && text.at(i) != QLatin1Char(','))
                entry += text.at(i++);
        } else {
            while (i < n && text.at(i) != QLatin1Char(','))
                entry += text.at(i++);
        }
        out << entry;
        ++i; // the comma
    }
    return out;
}

// {"Add","Remove"} gives "0:Add,1:Remove", and a single empty caption gives "0:". Captions are not
// quoted, so a comma inside one adds an entry when split.
QString JoinEditButtonCaptions(const QStringList &captions)
{
    QStringList parts;
    for (int i = 0; i < captions.size(); ++i)
        parts << QString::number(i) + QLatin1Char(':') + captions.at(i);
    return parts.join(QLatin1Char(','));
}


namespace {

// Both properties hold a QVariantMap from aspect name ("title", "buttons", "items", "caption0"...)
// to text.
const char *const OriginalProp = "_vorlaneTrOriginal";
const char *const TranslatedProp = "_vorlaneTrShown";

// Qt's own parts of a widget, and texts translated by other means (a message window's text).
bool isInternal(const QObject *o)
{
    return o->objectName().startsWith(QLatin1String("qt_"))
        || o->property("vorlaneNoTranslate").toBool();
}

// Numbers and counters ("1 / 104", "12,50") read the same in every language: only a text with a
// letter is a word of the dictionary.
bool isWord(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Depth-first and in child order; the root itself is not included, and the descendants of a
// skipped object are skipped too.
void walk(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        if (isInternal(child))
            continue;
        out << child;
        walk(child, out);
    }
}

// A list control: its items, how they are joined, and how to put items back.
struct ListAccess
{
    TListJoin join = TListJoin::Delimited;
    QStringList items;
    std::function<void(const QStringList &)> apply;
};

// The match ignores case; an empty or unknown name means Delimited.
TListJoin joinFromName(const QString &name)
{
    if (name.compare(QLatin1String("plain"), Qt::CaseInsensitive) == 0)
        return TListJoin::Plain;
    if (name.compare(QLatin1String("strict"), Qt::CaseInsensitive) == 0)
        return TListJoin::Strict;
    return TListJoin::Delimited;
}

// Combo boxes and tab bars are checked first. Their apply writes only as many entries as both the
// given list and the control have. Any other object qualifies only when "Items" exists as a
// QStringList property.
bool listOf(QObject *o, ListAccess *list)
{
    if (auto *combo = qobject_cast<QComboBox *>(o)) {
        for (int i = 0; i < combo->count(); ++i)
            list->items << combo->itemText(i);
        list->join = TListJoin::Delimited;
        list->apply = [combo](const QStringList &items) {
            for (int i = 0; i < items.size() && i < combo->count(); ++i)
                combo->setItemText(i, items.at(i));
        };
        return true;
    }
    if (auto *bar = qobject_cast<QTabBar *>(o)) {
        for (int i = 0; i < bar->count(); ++i)
            list->items << bar->tabText(i);
        list->join = TListJoin::Delimited;
        list->apply = [bar](const QStringList &items) {
            for (int i = 0; i < items.size() && i < bar->count(); ++i)
                bar->setTabText(i, items.at(i));
        };
        return true;
    }
    // Our own list widgets (radio groups, check groups, bands) publish "Items" and "ItemsJoin".
    const QMetaObject *mo = o->metaObject();
    const int index = mo->indexOfProperty("Items");
    if (index < 0 || mo->property(index).metaType().id() != QMetaType::QStringList)
        return false;
    list->items = o->property("Items").toStringList();
    list->join = joinFromName(o->property("ItemsJoin").toString());
    list->apply = [o](const QStringList &items) { o->setProperty("Items", items); };
    return true;
}

// Single captions of an object; page containers give one caption per page.
struct CaptionAccess
{
    QString text;
    std::function<void(const QString &)> apply;
};

// Only the first matching type counts: an action before a label, a label before a button, and the
// "Caption" property only when no Qt type matched. Page containers give one entry per page, and
// each setter keeps its page index.
QList<CaptionAccess> captionsOf(QObject *o)
{
    QList<CaptionAccess> out;
    if (auto *action = qobject_cast<QAction *>(o)) {
        if (!action->isSeparator())
            out.append({ action->text(), [action](const QString &t) { action->setText(t); } });
    } else if (auto *label = qobject_cast<QLabel *>(o)) {
        out.append({ label->text(), [label](const QString &t) { label->setText(t); } });
    } else if (auto *button = qobject_cast<QAbstractButton *>(o)) {
        out.append({ button->text(), [button](const QString &t) { button->setText(t); } });
    } else if (auto *box = qobject_cast<QGroupBox *>(o)) {
        out.append({ box->title(), [box](const QString &t) { box->setTitle(t); } });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
        for (int i = 0; i < tabs->count(); ++i)
            out.append(
                { tabs->tabText(i), [tabs, i](const QString &t) { tabs->setTabText(i, t); } });
    } else if (auto *toolBox = qobject_cast<QToolBox *>(o)) {
        for (int i = 0; i < toolBox->count(); ++i)
            out.append({ toolBox->itemText(i),
                [toolBox, i](const QString &t) { toolBox->setItemText(i, t); } });
    } else if (o->metaObject()->indexOfProperty("Caption") >= 0) {
        out.append({ o->property("Caption").toString(),
            [o](const QString &t) { o->setProperty("Caption", t); } });
    }
    return out;
}

QStringList buttonCaptionsOf(QObject *o)
{
    // Objects without a "ButtonCaptions" property give an empty list.
    if (o->metaObject()->indexOfProperty("ButtonCaptions") < 0)
        return {};
    return o->property("ButtonCaptions").toStringList();
}

// The Turkish text of an aspect: the text last translated from, as long as the widget still shows
// what we put there; a text the form itself set since then is new Turkish text.
QString originalOf(QObject *o, const QString &aspect, const QString &current)
{
    const QVariantMap originals = o->property(OriginalProp).toMap();
    const QVariantMap shown = o->property(TranslatedProp).toMap();
    if (originals.contains(aspect) && shown.value(aspect).toString() == current)
        return originals.value(aspect).toString();
    return current;
}

// Dynamic properties hold values, so each map is read, changed and written back whole. Both maps
// change together, which keeps every aspect's original and shown text paired.
void remember(QObject *o, const QString &aspect, const QString &original, const QString &shown)
{
    QVariantMap originals = o->property(OriginalProp).toMap();
    QVariantMap shownMap = o->property(TranslatedProp).toMap();
    originals.insert(aspect, original);
    shownMap.insert(aspect, shown);
    o->setProperty(OriginalProp, originals);
    o->setProperty(TranslatedProp, shownMap);
}

} // namespace

// Current texts are read, not the stored originals. Captions and joined items are kept only when
// they contain a letter, while button captions are kept whenever present, including "0:". Objects
// with nothing to report are left out.
QList<TComponentWords> CollectComponentTexts(QObject *root)
{
    QList<QObject *> objects;
    walk(root, objects);
    QList<TComponentWords> out;
    for (QObject *o : objects) {
        TComponentWords words;
        words.object = o;
        for (const CaptionAccess &c : captionsOf(o))
            if (isWord(c.text))
                words.captions << c.text;
        ListAccess list;
        if (listOf(o, &list) && !list.items.isEmpty()) {
            const QString joined = JoinListItems(list.items, list.join);
            if (isWord(joined))
                words.joinedItems = joined;
        }
        const QStringList buttons = buttonCaptionsOf(o);
        if (!buttons.isEmpty())
            words.joinedButtons = JoinEditButtonCaptions(buttons);
        if (words.captions.isEmpty() && words.joinedItems.isEmpty()
            && words.joinedButtons.isEmpty())
            continue;
        out << words;
    }
    return out;
}

// The root's window title is handled only when rootTitle is set and the root is a widget; a blank
// translation leaves the original title. Because walk leaves out the root, its other texts are not
// translated.
void TranslateObjectTree(
    QObject *root, const std::function<QString(const QString &)> &translate, bool rootTitle)
{
    if (auto *w = qobject_cast<QWidget *>(root); w && rootTitle) {
        const QString original = originalOf(w, QStringLiteral("title"), w->windowTitle());
        const QString translated = translate(original);
        const QString shown = translated.trimmed().isEmpty() ? original : translated;
        w->setWindowTitle(shown);
        remember(w, QStringLiteral("title"), original, shown);
    }
    QList<QObject *> objects;
    walk(root, objects);
    for (QObject *o : objects) {
        // Edit buttons first: "0:caption,1:caption", each entry's "i:" prefix dropped.
        const QStringList buttons = buttonCaptionsOf(o);
        if (!buttons.isEmpty()) {
            const QString current = JoinEditButtonCaptions(buttons);
            const QString joined = originalOf(o, QStringLiteral("buttons"), current);
            // "0:", one empty caption, and blank strings are not looked up.
            if (joined != QLatin1String("0:") && !joined.trimmed().isEmpty()) {
                const QString translated = translate(joined);
                const QStringList entries = SplitListTranslation(translated);
                // An identical translation changes nothing and is not recorded.
                if (!translated.trimmed().isEmpty() && translated != joined) {
                    QStringList captions = buttons;
                    for (int i = 0; i < entries.size() && i < captions.size(); ++i) {
                        const QString &e = entries.at(i);
                        const int colon = int(e.indexOf(QLatin1Char(':')));
                        // Each entry keeps the text after its first colon; an entry without a
                        // colon loses its first two characters. Unlike item lists, a different
                        // entry count is accepted: extra entries are ignored and missing ones
                        // leave their captions as they are.
                        captions[i] = colon >= 0 ? e.mid(colon + 1) : e.mid(2);
                    }
                    o->setProperty("ButtonCaptions", captions);
                    remember(
                        o, QStringLiteral("buttons"), joined, JoinEditButtonCaptions(captions));
                }
            }
        }

        const QList<CaptionAccess> captions = captionsOf(o);
        for (int i = 0; i < captions.size(); ++i) {
            // Each index gets its own aspect key ("caption0", "caption1"...), so every page of a
            // container keeps its own original.
            const QString aspect = QStringLiteral("caption%1").arg(i);
            const QString original = originalOf(o, aspect, captions.at(i).text);
            if (!isWord(original))
                continue;
            const QString translated = translate(original);
            // A blank translation leaves the widget unchanged and records nothing.
            if (translated.trimmed().isEmpty())
                continue;
            captions.at(i).apply(translated);
            remember(o, aspect, original, translated);
        }

        // Every visited widget has its tooltip cleared, whether or not any of its text was
        // translated.
        if (auto *w = qobject_cast<QWidget *>(o))
            w->setToolTip(QString());

        ListAccess list;
        if (listOf(o, &list) && !list.items.isEmpty()) {
            const QString current = JoinListItems(list.items, list.join);
            const QString joined = originalOf(o, QStringLiteral("items"), current);
            if (isWord(joined)) {
                const QString translated = translate(joined);
                const QStringList entries = SplitListTranslation(translated);
                // Another count would shift the stored item indexes, so such a list is not used.
                if (!translated.trimmed().isEmpty() && translated != joined
                    && entries.size() == list.items.size()) {
                    list.apply(entries);
                    // The shown text is stored re-joined in the list's own mode, so the next
                    // originalOf compares strings joined the same way.
                    remember(o, QStringLiteral("items"), joined, JoinListItems(entries, list.join));
                }
            }
        }
    }
}

// ---- form factories ----

namespace {
QHash<QString, std::function<QWidget *()>> &factories()
{
    // A function-local static exists from first use, whatever order static initialisation runs in.
    static QHash<QString, std::function<QWidget *()>> map;
    return map;
}
} // namespace

void RegisterFormFactory(const QString &className, std::function<QWidget *()> create)
{
    // QHash::insert replaces any factory already registered under the name.
    factories().insert(className, std::move(create));
}

QWidget *CreateFormOfClass(const QString &className)
{
    const auto it = factories().constFind(className);
    // Null when nothing is registered under the name; otherwise the caller owns the new widget,
    // which collectFormWords does through a unique_ptr.
    return it == factories().cend() ? nullptr : (*it)();
}
