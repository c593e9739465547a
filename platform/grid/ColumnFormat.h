#pragma once
// How a grid column shows and edits its field: the edit mask, the display values of a Boolean,
// the display format of a number or a date, and the lookup of a lookup field. The field carries
// them as properties (EditMask, DisplayValues, DisplayFormat; the lookup's KeyFields,
// LookupDataSet, LookupKeyFields, LookupResultField), as the forms' layouts set them.

#include <QChar>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace grid {

// The Qt input mask of an edit mask as the layouts write it: "!99/99/0000;1;_" gives
// "00/00/9999;_" ("0" a digit the user must type, "9" one he may; "/" and ":" the date and time
// separators). Empty for an empty mask.
QString inputMaskOf(
    const QString &editMask, QChar dateSeparator = u'/', QChar timeSeparator = u':');
// The same with the station's separators.
QString fieldInputMask(const db::Field *field);
// Whether values keep the mask's literals (";1", the default) or hold only what was typed
// (";0").
bool maskKeepsLiterals(const QString &editMask);
// A value of a mask that keeps no literals shown with them: "5321234567" through
// "!(999) 000-0000;0;_" gives "(532) 123-4567". Other values are returned as they are.
QString maskedText(const QString &editMask, const QString &value);
// The other way: the typed characters of a masked editor's display text (blanks shown as
// `blank`), without the mask's literals.
QString unmaskedText(const QString &editMask, const QString &displayText, QChar blank);

// The words of a Boolean field's display values ("Evet;Hayır"); false when it has none.
bool booleanWords(const db::Field *field, QString &trueWord, QString &falseWord);
// A Boolean without display values: its cells are check boxes, a null one unchecked.
bool isCheckBoxField(const db::Field *field);
// The text a cell of the field shows for a value of a row: its display values, its display
// format, else the field's own text; a check box's cell reads "☑" or "☐" (prints, copies).
QString cellText(const db::Field *field, const QVariant &value);

struct LookupDefinition
{
    QStringList keyFields; // of the field's dataset
    QPointer<db::DataSet> lookupSet;
    QStringList lookupKeyFields; // of the lookup set
    QString resultField; // of the lookup set
};
// The lookup of a lookup field; none for other fields or an incomplete definition.
std::optional<LookupDefinition> lookupOf(const db::Field *field);

struct LookupChoice
{
    QString text; // the result field's text
    QVariant key; // one value, or a QVariantList for several key fields
};
// The rows of the lookup set in its order.
QList<LookupChoice> lookupChoices(const LookupDefinition &lookup);
// The key of the lookup field's current record; null when any key field is empty.
QVariant lookupKey(const db::Field *field);
// Writes the key (null: empties the key fields) into the current record, put in edit first.
void setLookupKey(db::Field *field, const QVariant &key);

} // namespace grid
