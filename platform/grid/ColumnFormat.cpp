/*
 * Turns the properties a layout puts on a field into what a grid cell shows and how it is edited.
 * An edit mask is split by unescapedParts at unescaped semicolons into the mask, the keep-literals
 * flag and the blank character. inputMaskOf maps the mask to Qt's letters, maskedText lays a value
 * without literals into it, and unmaskedText takes the typed characters back out of an editor's
 * text. cellText chooses between check box, Boolean words, mask, display format and the field's
 * own text. The lookup functions read a lookup field's definition, list its choices, and read or
 * write its key in the field's own current record.
 */
#include "platform/grid/ColumnFormat.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Format.h"
#include "platform/sys/FormatSettings.h"

namespace grid {

namespace {

// Characters Qt reads as mask letters: a literal of the layout's mask must be escaped.
bool qtMaskLetter(QChar c)
{
    // The default branch of inputMaskOf and the date and time separators pass through this test:
    // '(' or '-' goes out bare, while a literal 'H' or 'b' gets a backslash so Qt shows it instead
    // of asking for input.
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};").contains(c);
}

// Splits at each semicolon not escaped by a backslash, keeping an escape pair whole in its part:
// "!99/99/0000;1;_" gives "!99/99/0000", "1" and "_", and "a\;b;0" gives "a\;b" and "0". The list
// always has at least one part, which is empty for an empty mask.
QStringList unescapedParts(const QString &mask)
{
    QStringList parts { QString() };
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'\\' && i + 1 < mask.size()) {
            parts.last() += mask.mid(i, 2);
            ++i;
        } else if (mask.at(i) == u';') {
            parts << QString();
        } else {
            parts.last() += mask.at(i);
        }
    }
    return parts;
}

// The first non-letter of a date or time pattern: "dd.MM.yyyy" gives '.' and "HH:mm:ss" gives ':'.
// An empty or all-letter pattern gives the fallback.
QChar separatorOf(const QString &pattern, QChar fallback)
{
    for (QChar c : pattern)
        if (!c.isLetter())
            return c;
    return fallback;
}

// The types whose display format cellText applies through report::formatDateTime.
bool isMomentType(db::FieldType type)
{
    return type == db::ftDate || type == db::ftDateTime || type == db::ftTimeStamp
        || type == db::ftTime;
}

} // namespace

// Only the first part is mapped: the keep-literals flag has no Qt counterpart and is ignored, and
// the blank comes from the third part. Digits swap meaning, since the layout's '0' (required) is
// Qt's '9' and its '9' (optional) is Qt's '0'. For example, "!(999) 000-0000;0;_" gives "(000)
// 999-9999;_".
QString inputMaskOf(const QString &editMask, QChar dateSeparator, QChar timeSeparator)
{
    const QStringList parts = unescapedParts(editMask);
    const QString &mask = parts.first();
    if (mask.isEmpty())
        return {};
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // An escape of the layout's mask is passed on still escaped, so Qt shows the character
        // literally whichever it is.
        if (c == u'\\' && i + 1 < mask.size()) {
            out += u'\\';
            out += mask.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case '!': // leading blanks trimmed: Qt keeps what is typed as it is
            break;
        // The pair "<>" switches case conversion off, which Qt writes as '!'; a lone '<' or '>'
        // means the same in both.
        case '<':
            if (i + 1 < mask.size() && mask.at(i + 1) == u'>') {
                out += u'!';
                ++i;
            } else {
                out += u'<';
            }
            break;
        case '>':
            out += u'>';
            break;
        case 'L':
            out += u'A';
            break;
        case 'l':
            out += u'a';
            break;
        case 'A':
            out += u'N';
            break;
        case 'a':
            out += u'n';
            break;
        case 'C':
            out += u'X';
            break;
        case 'c':
            out += u'x';
            break;
        case '0':
            out += u'9';
            break;
        case '9':
            out += u'0';
            break;
        case '#':
            out += u'#';
            break;
        // The layout's separator placeholders become the given characters, escaped when Qt would
        // read them as a mask letter.
        case '/':
        case ':': {
            const QChar sep = c == u'/' ? dateSeparator : timeSeparator;
            if (qtMaskLetter(sep))
                out += u'\\';
            out += sep;
            break;
        }
        // A '_' in the mask is a literal space.
        case '_':
            out += u' ';
            break;
        default:
            if (qtMaskLetter(c))
                out += u'\\';
            out += c;
            break;
        }
    }
    // Qt's blank is the first character of the third part, or '_' when there is no third part or
    // it is empty.
    QChar blank = u'_';
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        blank = parts.at(2).at(0);
    return out + u';' + blank;
}

// True unless a second part exists and reads "0" after trimming: "x;1" and "x" keep literals, "x;
// 0 " does not.
bool maskKeepsLiterals(const QString &editMask)
{
    const QStringList parts = unescapedParts(editMask);
    return parts.size() < 2 || parts.at(1).trimmed() != u'0';
}

// Works only for masks that drop literals, since a value that keeps them already shows them. Each
// placeholder takes the value's next character, with the case the last '<' or '>' set, and shows
// the blank once the value runs out. With "!(999) 000-0000;0;_", the value "12" gives "(12 )    -
// ", because a '_' blank is shown as a space.
QString maskedText(const QString &editMask, const QString &value)
{
    const QStringList parts = unescapedParts(editMask);
    const QString &mask = parts.first();
    if (mask.isEmpty() || value.isEmpty() || maskKeepsLiterals(editMask))
        return value;
    static const QString placeholders = QStringLiteral("LlAaCc09#");
    QChar blank = u' ';
    if (parts.size() > 2 && !parts.at(2).isEmpty() && parts.at(2).at(0) != u'_')
        blank = parts.at(2).at(0);
    // Separators here come from the station's format settings, not from parameters as in
    // inputMaskOf.
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    QString out;
    int next = 0;
    int caseMode = 0; // 1 upper, -1 lower
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            out += mask.at(++i);
        } else if (c == u'!') {
        } else if (c == u'>') {
            caseMode = 1;
        } else if (c == u'<') {
            // A '<' followed by '>' turns conversion off and consumes the '>'; a lone '<' lowers.
            caseMode = i + 1 < mask.size() && mask.at(i + 1) == u'>' ? 0 : -1;
            if (caseMode == 0)
                ++i;
        } else if (placeholders.contains(c)) {
            QString ch = next < value.size() ? QString(value.at(next++)) : QString(blank);
            out += caseMode > 0 ? ch.toUpper() : caseMode < 0 ? ch.toLower() : ch;
        } else if (c == u'/') {
            out += separatorOf(fs.shortDateFormat, u'.');
        } else if (c == u':') {
            out += separatorOf(fs.longTimeFormat, u':');
        } else if (c == u'_') {
            out += u' ';
        } else {
            out += c;
        }
    }
    // What the mask has no room for is still shown.
    return out + value.mid(next);
}

// Walks the mask and the display text together. Each character the mask shows (literal, separator
// or placeholder) takes one display character, while '!', '<' and '>' take none. Only characters
// under a placeholder that differ from blank are kept: with "!(999) 000-0000;1;_", "(532)
// 12_-____" and blank '_' give "53212". The walk stops at the end of either text.
QString unmaskedText(const QString &editMask, const QString &displayText, QChar blank)
{
    const QString mask = unescapedParts(editMask).first();
    static const QString placeholders = QStringLiteral("LlAaCc09#");
    QString out;
    int at = 0; // position in the display text: one per character the mask shows
    for (int i = 0; i < mask.size() && at < displayText.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'!' || c == u'>' || c == u'<')
            continue;
        // An escaped literal: its mask character is skipped and its shown character passed over.
        if (c == u'\\') {
            ++i;
            ++at;
            continue;
        }
        const QChar shown = displayText.at(at++);
        if (placeholders.contains(c) && shown != blank)
            out += shown;
    }
    return out;
}

// A null field, or one with no EditMask, gives an empty input mask.
QString fieldInputMask(const db::Field *field)
{
    if (!field)
        return {};
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    return inputMaskOf(field->property("EditMask").toString(),
        separatorOf(fs.shortDateFormat, u'.'), separatorOf(fs.longTimeFormat, u':'));
}

// "Evet;Hayır" gives "Evet" and "Hayır", and text without ';' leaves the false word empty.
// Non-Boolean fields and empty display values give false and leave both words untouched.
bool booleanWords(const db::Field *field, QString &trueWord, QString &falseWord)
{
    if (!field || field->dataType() != db::ftBoolean)
        return false;
    const QString values = field->property("DisplayValues").toString();
    if (values.isEmpty())
        return false;
    trueWord = values.section(u';', 0, 0);
    falseWord = values.section(u';', 1, 1);
    return true;
}

// A Boolean field is either a check box here or has words from booleanWords, never both.
bool isCheckBoxField(const db::Field *field)
{
    return field && field->dataType() == db::ftBoolean
        && field->property("DisplayValues").toString().isEmpty();
}

// The order of the tests decides the text. A check box comes before the null test, so a null
// Boolean shows an empty box, while a null of any other field shows nothing. Boolean words win
// over mask and format. A mask applies only to string values and a display format only to numbers
// and date or time types. Anything left, including a moment the format cannot read, goes to the
// field's own textOf.
QString cellText(const db::Field *field, const QVariant &value)
{
    if (!field)
        return value.toString();
    if (isCheckBoxField(field))
        return !value.isNull() && field->typed(value).toBool() ? QStringLiteral("\u2611")
                                                               : QStringLiteral("\u2610");
    if (value.isNull())
        return {};
    QString yes, no;
    if (booleanWords(field, yes, no))
        return field->typed(value).toBool() ? yes : no;
    const QString mask = field->property("EditMask").toString();
    if (!mask.isEmpty() && value.typeId() == QMetaType::QString)
        return maskedText(mask, value.toString());
    const QString format = field->property("DisplayFormat").toString();
    if (!format.isEmpty()) {
        const QVariant typed = field->typed(value);
        if (db::isNumberType(field->dataType()) && !typed.isNull())
            return report::formatFloat(
                format, typed.toDouble(), report::NumberSeparators::current());
        QDateTime moment;
        if (isMomentType(field->dataType()) && report::toMoment(typed, moment))
            return report::formatDateTime(format, moment);
    }
    return field->textOf(value);
}

// Each name list is split at ';', skipping empty entries, and trimmed, so "ID; KOD" gives "ID" and
// "KOD". The definition is refused when there are no key fields, the two key lists differ in
// length, or no result field is named. A missing or non-DataSet LookupDataSet only leaves
// lookupSet null, which lookupChoices treats as no choices.
std::optional<LookupDefinition> lookupOf(const db::Field *field)
{
    if (!field || field->fieldKind() != db::fkLookup)
        return std::nullopt;
    LookupDefinition l;
    auto names = [](const QString &text) {
        QStringList list;
        for (const QString &name : text.split(u';', Qt::SkipEmptyParts))
            list << name.trimmed();
        return list;
    };
    l.keyFields = names(field->property("KeyFields").toString());
    l.lookupKeyFields = names(field->property("LookupKeyFields").toString());
    l.resultField = field->property("LookupResultField").toString().trimmed();
    l.lookupSet = qobject_cast<db::DataSet *>(field->property("LookupDataSet").value<QObject *>());
    if (l.keyFields.isEmpty() || l.keyFields.size() != l.lookupKeyFields.size()
        || l.resultField.isEmpty())
        return std::nullopt;
    return l;
}

// Empty when the lookup set is missing or inactive, or when the result field or any lookup key
// field is not in it. Every row is fetched before recordCount is read, and rows are then read by
// index through rowValue.
QList<LookupChoice> lookupChoices(const LookupDefinition &lookup)
{
    QList<LookupChoice> choices;
    db::DataSet *set = lookup.lookupSet;
    if (!set || !set->active())
        return choices;
    db::Field *result = set->findField(lookup.resultField);
    QList<db::Field *> keys;
    for (const QString &name : lookup.lookupKeyFields)
        if (db::Field *f = set->findField(name))
            keys << f;
    if (!result || keys.size() != lookup.lookupKeyFields.size())
        return choices;
    set->fetchAll();
    const int n = set->recordCount();
    for (int row = 0; row < n; ++row) {
        LookupChoice c;
        // The choice text goes through cellText, so the result field's display values and format
        // apply.
        c.text = cellText(result, set->rowValue(row, result->index()));
        QVariantList key;
        for (db::Field *f : std::as_const(keys))
            key << f->typed(set->rowValue(row, f->index()));
        // One key field gives a plain value and several give a list in key order, the same shape
        // lookupKey returns.
        c.key = key.size() == 1 ? key.first() : QVariant(key);
        choices << c;
    }
    return choices;
}

// Reads keyFields from the field's own dataset, not the lookup set. A non-lookup field, an
// inactive dataset, or a missing or null key field gives null.
QVariant lookupKey(const db::Field *field)
{
    const auto lookup = lookupOf(field);
    db::DataSet *ds = field ? field->dataSet() : nullptr;
    if (!lookup || !ds || !ds->active())
        return {};
    QVariantList key;
    for (const QString &name : lookup->keyFields) {
        db::Field *f = ds->findField(name);
        if (!f || f->isNull())
            return {};
        key << f->value();
    }
    return key.size() == 1 ? key.first() : QVariant(key);
}

// A null key clears every key field. With one key field the key is written as it is; with several
// it is read as a list, and a list shorter than the key fields clears the rest. A dataset in
// browse state is put into edit first; in any other state the values are written as it stands.
void setLookupKey(db::Field *field, const QVariant &key)
{
    const auto lookup = lookupOf(field);
    db::DataSet *ds = field ? field->dataSet() : nullptr;
    if (!lookup || !ds || !ds->active())
        return;
    QList<db::Field *> keys;
    for (const QString &name : lookup->keyFields)
        keys << ds->fieldByName(name);
    const QVariantList values = key.isNull() ? QVariantList()
        : keys.size() == 1                   ? QVariantList { key }
                                             : key.toList();
    if (ds->state() == db::dsBrowse)
        ds->edit();
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull())
            keys.at(i)->clear();
        else
            keys.at(i)->setValue(v);
    }
}

} // namespace grid
