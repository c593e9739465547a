#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

namespace db {

class DataSet;

// The field types keep the platform's names: diagnosis texts and stored definitions use them.
enum FieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// "ftString", "ftInteger", ...
QString fieldTypeName(FieldType type);
// Numbers and Booleans: the types a text template prints in a numeric (right-aligned) slot.
bool isNumericType(FieldType type);
// Whole numbers of every width, and all number types with the fractional ones: how grids
// align, format and filter a column.
bool isIntegerType(FieldType type);
bool isNumberType(FieldType type);

enum FieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// One column of a dataset. Values are those of the dataset's current record (its edit buffer
// while editing or inserting).
class Field : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName)
    Q_PROPERTY(QString DisplayLabel READ displayLabel WRITE setDisplayLabel)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(int DisplayWidth READ displayWidth WRITE setDisplayWidth)
public:
    Field(DataSet *dataSet, const QString &name, FieldType type, int size = 0,
        FieldKind kind = fkData);
    ~Field() override;

    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind fieldKind() const { return m_kind; }
    bool isCalculated() const { return m_kind == fkCalculated || m_kind == fkInternalCalc; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_dataSet; }

    // Typed value: QDate/QDateTime for date types, bool for ftBoolean, numbers for numeric types;
    // a null QVariant for NULL.
    QVariant value() const;
    void setValue(const QVariant &value);
    // The value as read from the database (before the pending edit or batch change).
    QVariant oldValue() const;
    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    void setAsInteger(int value);
    qint64 asLargeInt() const;
    // Date types read as the day count from 1899-12-30.
    double asFloat() const;
    void setAsFloat(double value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value);
    // The day of asDateTime(), invalid when there is none.
    QDate asDate() const;
    bool asBoolean() const;
    void setAsBoolean(bool value);
    // Text for grids: dates and numbers in the current format settings.
    QString displayText() const;
    // A typed value as asString() would show it.
    QString textOf(const QVariant &typedValue) const;

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isAutoIncrement() const { return m_type == ftAutoInc || m_autoIncrement; }
    QString defaultExpression() const { return m_defaultExpression; }
    void setDefaultExpression(const QString &expression) { m_defaultExpression = expression; }
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }

    // Where the column comes from: the base table and its column (empty for expressions).
    QString originTable() const { return m_originTable; }
    QString originColumn() const { return m_originColumn; }
    bool isKey() const { return m_key; }

    // Reads a text as the user types it (dates in the short date format, the decimal separator
    // of the format settings); a null QVariant when the text is not a value of this type.
    QVariant fromText(const QString &text) const;
    // Converts a stored value to this field's typed form (platform use).
    QVariant typed(const QVariant &stored) const;

private:
    friend class DataSet;
    friend class DataSetWriter;
    friend class DataSetXmlReader;
    // Back to the state of a new data field of the same column.
    void resetDataField(FieldType type, bool autoIncrement);

    DataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    bool m_readOnly = false;
    bool m_autoIncrement = false;
    bool m_required = false;
    bool m_visible = true;
    bool m_key = false;
    int m_displayWidth = 0;
    QString m_defaultExpression;
    QString m_displayLabel;
    QString m_originTable;
    QString m_originColumn;
    // The column the field was made for, as the engine described it.
    QString m_columnName;
    FieldType m_columnType = ftUnknown;
};

} // namespace db
