#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSetFilter.h"
#include "platform/db/DataSetStatement.h"
#include "platform/db/DataSetStore.h"
#include "platform/db/DataSetWriter.h"
#include "platform/db/DataSetXml.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/TurkishText.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace db {

namespace {

constexpr quint32 NoRow = 0xffffffffu;
// Rows read per step of a long read, between two looks at the stop button.
constexpr int FetchStep = 4096;
// Rows a jump far ahead reads around the row it lands on.
constexpr int PageRows = 1024;
int g_defaultFetchSize = 1000;

// The columns a command compares with the parameter `param` ("A.REFID = :ID", "[KNO]=:KNO").
QStringList linkColumns(const QString &sql, const QString &param)
{
    const QRegularExpression comparison(
        QStringLiteral("(?:\\b\\w+\\.)?(\\[[^\\]]+\\]|\\b\\w+)\\s*=\\s*:%1\\b")
            .arg(QRegularExpression::escape(param)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList columns;
    for (auto it = comparison.globalMatch(sql); it.hasNext();) {
        QString column = it.next().captured(1);
        if (column.startsWith(QLatin1Char('[')))
            column = column.mid(1, column.size() - 2);
        if (!columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    }
    return columns;
}

Bookmark bookmarkOf(quint32 id)
{
    Bookmark b(4, Qt::Uninitialized);
    qToLittleEndian(id, b.data());
    return b;
}

quint32 idOf(const Bookmark &b)
{
    return b.size() == 4 ? qFromLittleEndian<quint32>(b.constData()) : 0;
}

// A locate's key text as the store keeps texts (folded without case when `folded`), for
// comparing rows by their bytes.
struct TextKey
{
    const char *bytes;
    qsizetype size;
    bool partial;
    bool folded;
};

enum class Likeness { No, Yes, Unsure };

// A text of UTF-8 bytes against the key. Equal bytes are equal texts, and other bytes other
// texts, since the key holds no replacement character (what bytes that are not UTF-8 read as).
// Folded, a row's ASCII letters compare by their lower case; a character beyond ASCII leaves the
// answer to the texts.
inline Likeness likeness(const char *bytes, qsizetype size, const TextKey &key)
{
    if (!key.folded) {
        if (size != key.size && !(key.partial && size > key.size))
            return Likeness::No;
        // Texts alike at the start (a name and its number) differ at the end first.
        if (key.size >= 8) {
            quint64 a, b;
            std::memcpy(&a, bytes + key.size - 8, 8);
            std::memcpy(&b, key.bytes + key.size - 8, 8);
            if (a != b)
                return Likeness::No;
        }
        return std::memcmp(bytes, key.bytes, size_t(key.size)) == 0 ? Likeness::Yes : Likeness::No;
    }
    const qsizetype common = qMin(size, key.size);
    for (qsizetype i = 0; i < common; ++i) {
        const uchar c = uchar(bytes[i]);
        if (c >= 0x80)
            return Likeness::Unsure;
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != uchar(key.bytes[i]))
            return Likeness::No;
    }
    if (size == key.size)
        return Likeness::Yes;
    if (size < key.size)
        return Likeness::No; // an ASCII text shorter than the key
    if (key.partial)
        return Likeness::Yes;
    // More characters than the key: some beyond ASCII might fold away.
    for (qsizetype i = common; i < size; ++i)
        if (uchar(bytes[i]) >= 0x80)
            return Likeness::Unsure;
    return Likeness::No;
}

// The first place of view[from, end) whose row's text in `column` may be the key: a row held
// as other than text is left to the caller too, as is the place `edited`.
Q_NEVER_INLINE size_t nextLike(const DataSetStore &store, const quint32 *view, size_t from,
    size_t end, size_t edited, int column, const TextKey &key)
{
    const auto like = [&key](const char *bytes, qsizetype size) {
        return likeness(bytes, size, key) != Likeness::No;
    };
    if (edited >= from && edited < end) {
        const size_t before = store.firstText(view, from, edited, column, like);
        return before < edited ? before : edited;
    }
    return store.firstText(view, from, end, column, like);
}

} // namespace

[[noreturn]] void raiseDataSetError(const DataSet *dataSet, const QString &message)
{
    if (dataSet && !dataSet->objectName().isEmpty())
        raiseStatementError(
            dataSet->connection(), dataSet->objectName() + QStringLiteral(": ") + message);
    raiseStatementError(dataSet ? dataSet->connection() : nullptr, message);
}

struct DataSet::Private
{
    QPointer<Connection> connection;
    QString commandText;
    ParsedCommand parsed;
    Parameters params;
    QVariantList boundValues; // for '?' placeholders
    QString updateTable;

    DataSetState state = dsInactive;
    quint64 opening = 0; // counts opens and closes: a pass of an earlier open ends
    QList<Field *> fields; // data fields, then calculated ones
    QList<Field *> calcFields; // kept across opens
    int dataCount = 0;

    // Rows are slots of the store; per slot its bookmark number and status, and for a cached
    // change the database's values beside the row's.
    DataSetStore store;
    std::vector<quint32> ids;
    std::vector<quint8> status;
    std::unordered_map<quint32, std::vector<QVariant>> original;
    int changed = 0; // slots whose status is not usUnmodified
    std::vector<quint32> all; // fetch order; cached deletes stay until applied
    std::vector<quint32> view; // the rows the cursor walks
    // While the result is read in part and every row of it shows (no filter, no cached
    // changes), a jump far ahead reads only the page it lands on: the view then spans the
    // counted result, positions not read hold NoRow, and the rows of such pages are not in
    // `all` (they are read again, as the same records, when the reading in order gets there).
    bool sparse = false;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    quint32 nextId = 1;

    // The rest of the result, read as it is needed; total counts the result's rows once asked.
    std::unique_ptr<DataSetCursor> cursor;
    qint64 total = -1;
    qint64 read = 0; // rows the result gave so far
    int fetchSize = g_defaultFetchSize;
    bool fetching = false;
    FetchMonitor fetchMonitor;

    std::vector<QVariant> buffer;
    std::vector<char> assigned;
    bool modified = false;
    quint32 insertedRow = NoRow; // the placeholder of a pending insert
    std::vector<QVariant> *calcValues = nullptr;

    bool filtered = false;
    QString filterText;
    std::unique_ptr<DataSetFilter> filter;

    QPointer<DataSource> master;
    QList<QMetaObject::Connection> masterLinks;

    bool cached = false;
    int disableCount = 0;
    bool pendingReset = false;

    bool justRead = false; // while open() resolves the table its SELECT has just read
    DataSetWriter writer;

    explicit Private(const DataSet &set)
        : writer(set, fields, dataCount)
    {
    }

    quint32 current() const
    {
        return cur >= 0 && cur < int(view.size()) ? view[size_t(cur)] : NoRow;
    }
    bool editing() const { return state == dsEdit || state == dsInsert; }
    int width() const { return int(fields.size()); }

    QVariant cell(quint32 slot, int i) const { return store.value(slot, i); }
    std::vector<QVariant> values(quint32 slot) const { return store.row(slot); }
    // What the database holds for the row.
    std::vector<QVariant> stored(quint32 slot) const
    {
        const auto it = original.find(slot);
        return it != original.end() ? it->second : store.row(slot);
    }
    QVariant storedCell(quint32 slot, int i) const
    {
        const auto it = original.find(slot);
        return it != original.end() ? it->second[size_t(i)] : store.value(slot, i);
    }
    UpdateStatus statusOf(quint32 slot) const { return UpdateStatus(status[slot]); }
    void setStatus(quint32 slot, UpdateStatus s)
    {
        changed += (s != usUnmodified) - (status[slot] != usUnmodified);
        status[slot] = quint8(s);
    }
    // Takes the rows of one status out of the set, their status cleared.
    void dropRows(UpdateStatus dropped)
    {
        all.erase(std::remove_if(all.begin(), all.end(),
                      [this, dropped](quint32 r) {
                          if (statusOf(r) != dropped)
                              return false;
                          setStatus(r, usUnmodified);
                          return true;
                      }),
            all.end());
    }
    quint32 newSlot(quint32 id)
    {
        const quint32 slot = store.addRow();
        numberSlot(slot, id);
        return slot;
    }
    // A slot the result's reader added to the store.
    void numberSlot(quint32 slot, quint32 id)
    {
        Q_ASSERT(slot == ids.size());
        Q_UNUSED(slot);
        ids.push_back(id);
        status.push_back(usUnmodified);
    }
    void clearRows(int width)
    {
        sparse = false;
        store.reset(width);
        ids.clear();
        status.clear();
        original.clear();
        changed = 0;
        all.clear();
        view.clear();
    }
    bool complete() const { return !cursor; }
    // Rows of the view read in order from the start.
    qint64 dense() const { return sparse ? qint64(all.size()) : qint64(view.size()); }
    bool shown(qint64 row) const
    {
        return row >= 0 && row < qint64(view.size()) && view[size_t(row)] != NoRow;
    }
    // Whether rows far ahead may be read by page: positions of the view are those of the result.
    bool pages() const
    {
        return cursor && !(filtered && filter) && !cached && changed == 0 && insertedRow == NoRow;
    }
    // The number a record at `row` beyond the rows read in order gets: the one the reading in
    // order gives it when it gets there.
    quint32 idAt(qint64 row) const { return quint32(nextId + (row - qint64(all.size()))); }
};

DataSet::DataSet(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(*this))
{
}

DataSet::~DataSet()
{
    for (const auto &c : d->masterLinks)
        disconnect(c);
    endRead();
}

void DataSet::setConnection(Connection *connection)
{
    // An open set keeps its rows: a set loaded from a file is given its connection afterwards.
    if (connection != d->connection)
        finishRead();
    d->connection = connection;
    d->writer.invalidate();
}

Connection *DataSet::connection() const
{
    return d->connection;
}

void DataSet::setCommandText(const QString &text)
{
    if (text == d->commandText)
        return;
    if (active())
        close();
    d->commandText = text;
    d->parsed = parseCommandText(text);
    d->params.setNames(d->parsed.names);
}

QString DataSet::commandText() const
{
    return d->commandText;
}

void DataSet::setBoundValues(const QVariantList &values)
{
    d->boundValues = values;
}

Parameters &DataSet::parameters()
{
    return d->params;
}

const Parameters &DataSet::parameters() const
{
    return d->params;
}

void DataSet::setUpdateTable(const QString &table)
{
    d->updateTable = table;
    d->writer.invalidate();
}

QString DataSet::updateTable() const
{
    return d->updateTable;
}

QString DataSet::selectText() const
{
    return d->commandText;
}

// ---- events ----

#define VORLANE_STEP(Name)                                                                         \
    void DataSet::Do##Name()                                                                       \
    {                                                                                              \
        if (Name)                                                                                  \
            Name(*this);                                                                           \
    }
VORLANE_STEP(BeforeOpen)
VORLANE_STEP(AfterOpen)
VORLANE_STEP(BeforeClose)
VORLANE_STEP(AfterClose)
VORLANE_STEP(BeforePost)
VORLANE_STEP(AfterPost)
VORLANE_STEP(BeforeDelete)
VORLANE_STEP(AfterDelete)
VORLANE_STEP(BeforeEdit)
VORLANE_STEP(AfterEdit)
VORLANE_STEP(BeforeInsert)
VORLANE_STEP(AfterInsert)
VORLANE_STEP(BeforeCancel)
VORLANE_STEP(AfterCancel)
VORLANE_STEP(BeforeScroll)
VORLANE_STEP(AfterScroll)
VORLANE_STEP(OnNewRecord)
VORLANE_STEP(OnCalcFields)
#undef VORLANE_STEP

// ---- notifications (held back while controls are disabled) ----

bool DataSet::held()
{
    if (d->disableCount > 0) {
        d->pendingReset = true;
        return true;
    }
    return false;
}

void DataSet::disableControls()
{
    ++d->disableCount;
}

void DataSet::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0 && d->pendingReset) {
        d->pendingReset = false;
        // A reset tells followers that the current record may have changed too.
        emit dataReset();
        emit stateChanged();
    }
}

bool DataSet::controlsDisabled() const
{
    return d->disableCount > 0;
}

// ---- open and close ----

bool DataSet::active() const
{
    return d->state != dsInactive;
}

void DataSet::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

DataSetState DataSet::state() const
{
    return d->state;
}

void DataSet::changeState(DataSetState state)
{
    if (d->state == state)
        return;
    d->state = state;
    if (!held())
        emit stateChanged();
}

void DataSet::open()
{
    if (active())
        return;
    DoBeforeOpen();
    auto cursor = std::unique_ptr<DataSetCursor>();
    try {
        if (!d->connection)
            raiseDataSetError(this, QStringLiteral("Veri kümesinin bağlantısı yok"));
        const QString text = selectText();
        if (text.trimmed().isEmpty())
            raiseDataSetError(this, QStringLiteral("Komut metni boş"));
        const ParsedCommand parsed = text == d->commandText ? d->parsed : parseCommandText(text);
        if (text != d->commandText)
            d->params.setNames(parsed.names);

        DataSet *masterSet = d->master && d->master->enabled() ? d->master->dataSet() : nullptr;
        QVariantList values;
        values.reserve(parsed.names.size());
        for (const QString &name : parsed.names) {
            // A parameter named after a master field follows the master's current record.
            Field *mf = masterSet && masterSet->active() ? masterSet->findField(name) : nullptr;
            const Parameter *p = d->params.findParam(name);
            values << (mf ? mf->value() : p ? p->value() : QVariant());
        }
        if (parsed.names.isEmpty())
            values = d->boundValues;

        cursor = std::make_unique<DataSetCursor>(d->connection, parsed.sql);
        cursor->start(values);
        QVector<DataSetColumn> columns = cursor->columns();
        d->clearRows(int(columns.size() + d->calcFields.size()));
        d->nextId = 1;
        const qint64 first = d->fetchSize > 0 ? d->fetchSize : -1;
        d->read = 0;
        cursor->fetch(d->store, first, [this](quint32 slot) {
            ++d->read;
            d->numberSlot(slot, d->nextId++);
            d->all.push_back(slot);
        });
        typeByValues(columns);
        makeFields(columns);
    } catch (...) {
        // The set stays closed, and what the before-open step prepared for this open (a built
        // SELECT) is let go as a close would, so the next open starts afresh.
        d->clearRows(d->width());
        DoAfterClose();
        throw;
    }
    d->total = -1;
    if (!cursor->atEnd()) {
        // The rest is read by later reads of their own: none is held while the user works.
        cursor->pause();
        d->cursor = std::move(cursor);
    }
    cursor.reset();

    d->writer.invalidate();
    ++d->opening;
    d->state = dsBrowse;
    try {
        struct JustRead
        {
            bool &flag;
            ~JustRead() { flag = false; }
        } justRead { d->justRead = true };
        resolveTable();
    } catch (const Error &) {
        // A set that cannot be written back (no table) still reads.
    }
    for (quint32 slot : d->all)
        calculateRow(slot);
    rebuildView();
    fetchToRow(0, false);
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->state = dsInactive;
    changeState(dsBrowse);
    if (!held())
        emit dataReset();
    DoAfterOpen();
    DoAfterScroll();
}

void DataSet::makeFields(const QVector<DataSetColumn> &columns)
{
    // Data fields are made for the columns of each open, calculated ones stay. The same columns
    // as last time get the same field objects back, set as new ones would be.
    bool sameColumns = d->dataCount == int(columns.size());
    for (int i = 0; sameColumns && i < d->dataCount; ++i) {
        const Field *f = d->fields.at(i);
        const DataSetColumn &c = columns[i];
        sameColumns = f->m_columnName == c.name && f->m_columnType == c.type && f->m_size == c.size
            && f->m_originTable == c.table && f->m_originColumn == c.column;
    }
    d->writer.setFieldsReused(sameColumns);
    if (sameColumns) {
        for (int i = 0; i < d->dataCount; ++i) {
            Field *f = d->fields.at(i);
            const DataSetColumn &c = columns[i];
            f->resetDataField(c.type, c.autoIncrement);
        }
    } else {
        for (int i = 0; i < d->dataCount; ++i)
            delete d->fields.at(i);
        d->fields.clear();
        QSet<QString> names;
        for (const DataSetColumn &c : columns) {
            QString name = c.name;
            for (int k = 1; names.contains(name.toUpper()); ++k)
                name = c.name + QStringLiteral("_%1").arg(k);
            names.insert(name.toUpper());
            auto *f = new Field(this, name, c.type, c.size, fkData);
            f->m_columnName = c.name;
            f->m_columnType = c.type;
            f->m_originTable = c.table;
            f->m_originColumn = c.column;
            f->m_autoIncrement = c.autoIncrement;
            f->m_index = int(d->fields.size());
            d->fields << f;
        }
        d->dataCount = int(d->fields.size());
    }
    d->fields.resize(d->dataCount);
    for (Field *f : std::as_const(d->calcFields)) {
        f->m_index = int(d->fields.size());
        d->fields << f;
    }
}

void DataSet::typeByValues(QVector<DataSetColumn> &columns) const
{
    // A column without a declared type (an expression) is typed by its values, those of the
    // first fetch when the result is longer.
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].type != ftUnknown)
            continue;
        FieldType type = ftUnknown;
        qsizetype longest = 0;
        for (quint32 slot : d->all) {
            switch (d->store.kindOf(slot, c)) {
            case DataSetStore::Null:
                break;
            case DataSetStore::Integer: {
                const qint64 n = d->store.integerAt(slot, c);
                if (type != ftLargeint && type != ftFloat && type != ftWideString)
                    type = (n >= INT_MIN && n <= INT_MAX) ? ftInteger : ftLargeint;
                break;
            }
            case DataSetStore::Real:
                if (type != ftWideString)
                    type = ftFloat;
                break;
            case DataSetStore::Blob:
                type = ftBlob;
                break;
            default:
                type = ftWideString;
                longest = qMax(longest, d->store.textLength(slot, c));
            }
        }
        DataSetColumn &column = columns[c];
        column.type = type;
        if (type == ftUnknown || type == ftWideString) {
            column.type = ftWideString;
            column.size = int(qMax<qsizetype>(longest, 1));
        }
    }
}

void DataSet::close()
{
    if (!active())
        return;
    // What runs while rows are read (a progress window lets events through) must not take the
    // rows from under the read.
    if (d->fetching)
        raiseDataSetError(this, QStringLiteral("Kayıtlar okunurken veri kümesi kapatılamaz"));
    DoBeforeClose();
    endRead();
    ++d->opening;
    d->buffer.clear();
    d->assigned.clear();
    d->modified = false;
    d->insertedRow = NoRow;
    d->clearRows(d->width());
    d->cur = -1;
    d->bof = d->eof = true;
    d->writer.invalidate();
    changeState(dsInactive);
    if (!held())
        emit dataReset();
    DoAfterClose();
}

void DataSet::refresh()
{
    if (!active()) {
        open();
        return;
    }
    checkBrowseMode();
    QVariantList key;
    if (const quint32 row = d->current(); row != NoRow)
        for (int k : std::as_const(d->writer.keyFields()))
            key << fieldAt(k)->typed(d->cell(row, k));
    const int oldRec = recNo();
    disableControls();
    struct Enable
    {
        DataSet *ds;
        ~Enable() { ds->enableControls(); }
    } enable { this };
    d->pendingReset = true;
    close();
    open();
    QStringList keyNames;
    for (int k : std::as_const(d->writer.keyFields()))
        keyNames << fieldAt(k)->fieldName();
    if (key.isEmpty()
        || !locate(keyNames.join(u';'), key.size() == 1 ? key.first() : QVariant(key)))
        if (oldRec > 0)
            setRecNo(qMin(oldRec, recordCount()));
}

// ---- fields ----

Field *DataSet::fieldAt(int index) const
{
    return d->fields.at(index);
}

Field *DataSet::findField(const QString &name) const
{
    for (Field *f : std::as_const(d->fields))
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    raiseDataSetError(this, QStringLiteral("%1 alanı bulunamadı").arg(name));
}

QList<Field *> DataSet::fields() const
{
    return d->fields;
}

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        raiseDataSetError(this, QStringLiteral("Alan sırası geçersiz: %1").arg(index));
    return d->fields.at(index);
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    if (active())
        raiseDataSetError(this, QStringLiteral("Hesaplanan alan açık veri kümesine eklenemez"));
    auto *f = new Field(this, name, type, size, fkCalculated);
    f->m_index = int(d->fields.size());
    d->calcFields << f;
    d->fields << f;
    return f;
}

Field *DataSet::addLookupField(const QString &name, FieldType type, int size,
    const QString &keyFields, DataSet *lookupSet, const QString &lookupKeyFields,
    const QString &resultField)
{
    if (active())
        raiseDataSetError(this, QStringLiteral("Bakış alanı açık veri kümesine eklenemez"));
    auto *f = new Field(this, name, type, size, fkLookup);
    f->m_index = int(d->fields.size());
    f->setProperty("KeyFields", keyFields);
    f->setProperty("LookupDataSet", QVariant::fromValue<QObject *>(lookupSet));
    f->setProperty("LookupKeyFields", lookupKeyFields);
    f->setProperty("LookupResultField", resultField);
    d->calcFields << f;
    d->fields << f;
    if (lookupSet && lookupSet != this)
        connect(
            lookupSet, &DataSet::dataReset, this, &DataSet::lookupSetReset, Qt::UniqueConnection);
    return f;
}

void DataSet::lookupSetReset()
{
    // A read under way computes its rows as they come.
    if (!active() || d->fetching)
        return;
    for (quint32 slot : d->all)
        calculateRow(slot);
    for (size_t row = d->all.size(); d->sparse && row < d->view.size(); ++row)
        if (d->view[row] != NoRow)
            calculateRow(d->view[row]);
    if (d->editing())
        calculate(d->buffer);
    if (held())
        return;
    for (int row = 0; row < int(d->view.size()); ++row)
        if (d->view[size_t(row)] != NoRow)
            emit rowUpdated(row);
}

QVariant DataSet::currentValue(const Field *field) const
{
    const int i = field->index();
    if (d->state == dsCalcFields && d->calcValues)
        return (*d->calcValues)[size_t(i)];
    if (d->editing())
        return d->buffer[size_t(i)];
    if (const quint32 row = d->current(); row != NoRow)
        return d->cell(row, i);
    return {};
}

QVariant DataSet::currentOldValue(const Field *field) const
{
    if (field->isCalculated())
        return currentValue(field);
    if (d->state == dsInsert)
        return {};
    if (const quint32 row = d->current(); row != NoRow)
        return d->storedCell(row, field->index());
    return {};
}

void DataSet::setCurrentValue(Field *field, const QVariant &value)
{
    const int i = field->index();
    if (d->state == dsCalcFields && d->calcValues) {
        if (!field->isCalculated())
            raiseDataSetError(this,
                QStringLiteral("%1 alanı hesaplama sırasında değiştirilemez")
                    .arg(field->fieldName()));
        (*d->calcValues)[size_t(i)] = value;
        return;
    }
    if (!d->editing())
        raiseDataSetError(
            this, QStringLiteral("Veri kümesi düzenleme ya da ekleme durumunda değil"));
    if (field->readOnly())
        raiseDataSetError(this, QStringLiteral("%1 alanı değiştirilemez").arg(field->fieldName()));
    d->buffer[size_t(i)] = value;
    d->assigned[size_t(i)] = 1;
    d->modified = true;
    if (!field->isCalculated())
        calculate(d->buffer);
    if (!held())
        emit fieldChanged(field);
}

void DataSet::calculate(std::vector<QVariant> &values)
{
    if (d->calcFields.isEmpty())
        return;
    for (int i = d->dataCount; i < d->width(); ++i)
        values[size_t(i)] = QVariant();
    const DataSetState saved = d->state;
    std::vector<QVariant> *savedValues = d->calcValues;
    d->state = dsCalcFields;
    d->calcValues = &values;
    struct Restore
    {
        Private *d;
        DataSetState state;
        std::vector<QVariant> *values;
        ~Restore()
        {
            d->state = state;
            d->calcValues = values;
        }
    } restore { d.get(), saved, savedValues };
    for (Field *f : std::as_const(d->calcFields))
        if (f->fieldKind() == fkLookup)
            values[size_t(f->index())] = lookupValue(f, values);
    DoOnCalcFields();
}

QVariant DataSet::lookupValue(const Field *field, const std::vector<QVariant> &values)
{
    auto *set = qobject_cast<DataSet *>(field->property("LookupDataSet").value<QObject *>());
    const QString result = field->property("LookupResultField").toString();
    if (!set || set == this || !set->active() || result.isEmpty())
        return {};
    QVariantList keys;
    for (const QString &name :
        field->property("KeyFields").toString().split(u';', Qt::SkipEmptyParts)) {
        const Field *key = findField(name.trimmed());
        if (!key || key->index() >= d->dataCount)
            return {};
        const QVariant v = values[size_t(key->index())];
        if (v.isNull())
            return {}; // no key, no row of the lookup
        keys << key->typed(v);
    }
    if (keys.isEmpty())
        return {};
    try {
        return field->typed(set->lookup(field->property("LookupKeyFields").toString(),
            keys.size() == 1 ? keys.first() : QVariant(keys), result));
    } catch (const Error &) {
        return {}; // a lookup naming fields its set lacks shows nothing
    }
}

void DataSet::calculateRow(quint32 slot)
{
    if (d->calcFields.isEmpty())
        return;
    std::vector<QVariant> values = d->values(slot);
    calculate(values);
    for (int i = d->dataCount; i < d->width(); ++i)
        d->store.setValue(slot, i, values[size_t(i)]);
}

// ---- cursor ----

bool DataSet::visible(quint32 slot) const
{
    if (d->statusOf(slot) == usDeleted)
        return false;
    if (d->filtered && d->filter && slot != d->insertedRow)
        return d->filter->matches(
            [this, slot](int i) { return d->fields.at(i)->typed(d->cell(slot, i)); });
    return true;
}

void DataSet::rebuildView()
{
    d->sparse = false;
    d->view.clear();
    d->view.reserve(d->all.size());
    for (quint32 slot : d->all)
        if (visible(slot))
            d->view.push_back(slot);
}

void DataSet::rebuildViewKeeping(const Bookmark &here)
{
    rebuildView();
    const int pos = positionOf(here);
    fetchToRow(0, false);
    d->cur = pos >= 0 ? pos : (d->view.empty() ? -1 : 0);
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    if (!held())
        emit dataReset();
}

// ---- reading the rest ----

bool DataSet::fetchRows(qint64 rows, const std::function<bool()> &enough, bool raise) const
{
    if (!d->cursor || d->fetching)
        return false;
    d->fetching = true;
    DataSet *self = const_cast<DataSet *>(this);
    struct Done
    {
        Private *d;
        ~Done()
        {
            d->fetching = false;
            // The read ends with the operation that wanted it; the next one reads on.
            if (d->cursor)
                d->cursor->pause();
        }
    } done { d.get() };
    const auto took = [self, this](quint32 slot) {
        ++d->read;
        d->numberSlot(slot, d->nextId++);
        const size_t at = d->all.size();
        d->all.push_back(slot);
        self->calculateRow(slot);
        // Read in order where a page far ahead was read or left out: the row takes its place.
        if (d->sparse && at < d->view.size())
            d->view[at] = slot;
        else if (self->visible(slot))
            d->view.push_back(slot);
    };
    bool any = false;
    const qint64 planned = rows;
    try {
        while (d->cursor && !(enough && enough())) {
            const qint64 step = rows < 0 ? FetchStep : qMin<qint64>(rows, FetchStep);
            any = d->cursor->fetch(d->store, step, took, planned) > 0 || any;
            if (d->cursor->atEnd()) {
                self->endRead();
                break;
            }
            if (rows >= 0 && (rows -= step) <= 0)
                break;
            if (d->fetchMonitor && raise)
                d->fetchMonitor(d->cursor->fetched(), d->total);
        }
    } catch (const Error &e) {
        // The rows read so far stay; the result ends where the read failed.
        self->endRead();
        if (!self->held())
            emit self->dataReset();
        if (raise)
            throw;
        const QString message = e.text();
        QMetaObject::invokeMethod(
            self, [self, message] { emit self->fetchFailed(message); }, Qt::QueuedConnection);
        return any;
    }
    return any;
}

void DataSet::endRead() const
{
    d->cursor.reset();
    d->total = -1;
    // The result ends where the reading in order ended.
    if (d->sparse) {
        d->view.resize(d->all.size());
        d->sparse = false;
    }
}

void DataSet::finishRead()
{
    // The set leaves its connection: the rest is read now, or kept as far as it could be read.
    // A read under way goes on.
    if (d->fetching)
        return;
    if (d->cursor)
        fetchRows(-1, {}, false);
    endRead();
}

bool DataSet::fetchToRow(int row, bool raise) const
{
    if (row < 0)
        return false;
    if (d->shown(row))
        return true;
    if (!d->cursor)
        return false;
    if (d->pages() && qint64(row) - d->dense() >= readAhead(0))
        return fetchPage(row, false, raise);
    const bool plain = !(d->filtered && d->filter);
    fetchRows(
        plain ? readAhead(qint64(row) + 1 - d->dense()) : -1,
        [this, row] { return row < d->dense(); }, raise);
    return d->shown(row);
}

bool DataSet::fetchPage(qint64 row, bool toEnd, bool raise) const
{
    if (d->fetching)
        return false;
    if (!d->sparse) {
        // The view spans the result as counted now; a row past it is not there.
        const qint64 count = recordCount();
        if (!d->cursor || d->sparse || row >= count)
            return d->shown(row);
        d->view.resize(size_t(count), NoRow);
        d->sparse = true;
    }
    if (row >= qint64(d->view.size()))
        return false;
    // The page around the row, within the positions not read yet; the last one reads on to the
    // end of the result as it stands now.
    const qint64 dense = d->dense();
    const qint64 size = qint64(d->view.size());
    qint64 from, to;
    if (toEnd) {
        // The last page is read again, on to the end as it is now: rows stored since show.
        from = qMax(dense, qMin(row, size - PageRows));
        to = size;
    } else {
        from = qMin(qMax(dense, row - row % PageRows), row);
        to = qMax(qMin(size, from + PageRows), row + 1);
        for (qint64 p = row; p > from; --p)
            if (d->view[size_t(p - 1)] != NoRow) {
                from = p;
                break;
            }
        for (qint64 p = row; p < to; ++p)
            if (d->view[size_t(p)] != NoRow) {
                to = p;
                break;
            }
    }
    const bool last = to == size;
    DataSet *self = const_cast<DataSet *>(this);
    d->fetching = true;
    struct Done
    {
        bool &fetching;
        ~Done() { fetching = false; }
    } done { d->fetching };
    qint64 at = from;
    const qint64 limit = last ? -1 : to - from;
    try {
        d->cursor->fetchPart(d->store, from, limit, [&](quint32 slot) {
            d->numberSlot(slot, d->idAt(at));
            if (at < qint64(d->view.size()))
                d->view[size_t(at)] = slot;
            else
                d->view.push_back(slot);
            ++at;
            self->calculateRow(slot);
        });
    } catch (const Error &) {
        // A row that cannot be read ends the result where it is: the rows are read in order up
        // to it, and the failure is told as such a read tells it.
        d->fetching = false;
        d->view.resize(d->all.size());
        d->sparse = false;
        fetchRows(-1, {}, raise);
        return d->shown(row);
    }
    // Fewer rows than counted: the result ends there now.
    if (at < to || (last && at < qint64(d->view.size())))
        d->view.resize(size_t(qMax(at, dense)));
    return d->shown(row);
}

qint64 DataSet::readAhead(qint64 rows) const
{
    // Each read starts where the rows read end, stepping over them again: reads that grow with
    // the rows already read keep a walk through the whole result within a few reads of it.
    return qMax(rows, qMax<qint64>(FetchStep, d->read));
}

struct DataSet::Pass::State
{
    QPointer<const DataSet> set;
    quint64 opening = 0;
    std::unique_ptr<DataSetCursor::Walk> walk;
    // The rows of the last read; each goes when the next read comes.
    DataSetStore rows;
    qint64 at = -1;
};

DataSet::Pass::Pass(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

DataSet::Pass::~Pass() = default;

bool DataSet::Pass::next()
{
    State &s = *m_state;
    if (!s.set || s.set->d->opening != s.opening)
        return false;
    if (++s.at < qint64(s.rows.rowCount()))
        return true;
    s.rows.clear();
    s.at = 0;
    if (s.walk->atEnd())
        return false;
    s.walk->read(s.rows, FetchStep);
    DataSet *set = const_cast<DataSet *>(s.set.data());
    if (!set->d->calcFields.isEmpty())
        for (quint32 slot = 0; slot < s.rows.rowCount(); ++slot) {
            std::vector<QVariant> values = s.rows.row(slot);
            set->calculate(values);
            for (int i = set->d->dataCount; i < set->d->width(); ++i)
                s.rows.setValue(slot, i, values[size_t(i)]);
        }
    return s.rows.rowCount() > 0;
}

QVariant DataSet::Pass::value(int fieldIndex) const
{
    const State &s = *m_state;
    if (!s.set || s.set->d->opening != s.opening || fieldIndex < 0
        || fieldIndex >= s.set->d->width() || s.at < 0 || s.at >= qint64(s.rows.rowCount()))
        return {};
    return s.set->d->fields.at(fieldIndex)->typed(s.rows.value(quint32(s.at), fieldIndex));
}

std::unique_ptr<DataSet::Pass> DataSet::passFrom(int row) const
{
    if (!active() || d->fetching || !d->pages() || row != d->dense())
        return nullptr;
    std::unique_ptr<DataSetCursor::Walk> walk = d->cursor->walk();
    if (!walk)
        return nullptr;
    auto state = std::make_unique<Pass::State>();
    state->set = this;
    state->opening = d->opening;
    state->walk = std::move(walk);
    state->rows.reset(d->width());
    return std::unique_ptr<Pass>(new Pass(std::move(state)));
}

void DataSet::fetchAll()
{
    checkActive();
    fetchRows(-1, {}, true);
}

bool DataSet::allFetched() const
{
    return d->complete();
}

int DataSet::fetchedCount() const
{
    return int(d->read);
}

void DataSet::setFetchSize(int rows)
{
    d->fetchSize = qMax(0, rows);
}

int DataSet::fetchSize() const
{
    return d->fetchSize;
}

void DataSet::setDefaultFetchSize(int rows)
{
    g_defaultFetchSize = qMax(0, rows);
}

int DataSet::defaultFetchSize()
{
    return g_defaultFetchSize;
}

void DataSet::setFetchMonitor(FetchMonitor monitor)
{
    d->fetchMonitor = std::move(monitor);
}

size_t DataSet::rowMemory() const
{
    return d->store.memoryBytes() + d->ids.capacity() * sizeof(quint32) + d->status.capacity()
        + (d->all.capacity() + d->view.capacity()) * sizeof(quint32);
}

void DataSet::checkActive() const
{
    if (!active())
        raiseDataSetError(this, QStringLiteral("Veri kümesi kapalı"));
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (!d->editing())
        return;
    if (d->modified)
        post();
    else
        cancel();
}

void DataSet::first()
{
    checkBrowseMode();
    fetchToRow(0, true);
    DoBeforeScroll();
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    if (!held())
        emit scrolled();
    DoAfterScroll();
}

void DataSet::last()
{
    checkBrowseMode();
    // Far from the rows read, the last page is read, not everything before it.
    const auto lastShown
        = [this] { return d->view.empty() || d->shown(qint64(d->view.size()) - 1); };
    const bool far = d->cursor && d->pages() && recordCount() - 1 - d->dense() >= readAhead(0);
    if (far) {
        fetchPage(recordCount() - 1, true, true);
        // The result shrank below that page since it was counted: counted again, its end is
        // read where it is now.
        if (!lastShown() && d->cursor && d->sparse) {
            const qint64 now = d->cursor->count();
            if (now >= d->cursor->position()) {
                d->view.resize(size_t(d->dense() + now - d->cursor->position()), NoRow);
                if (!d->view.empty())
                    fetchPage(qint64(d->view.size()) - 1, true, true);
            }
        }
    }
    if (!far || !lastShown())
        fetchRows(-1, {}, true);
    DoBeforeScroll();
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    if (!held())
        emit scrolled();
    DoAfterScroll();
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    const qint64 target = qBound(qint64(-1), qint64(d->cur) + distance, qint64(INT_MAX));
    if ((distance > 0 || d->sparse) && !fetchToRow(int(target), true) && d->cursor)
        // Past the end the move stops on the last row, read by its page when far.
        fetchToRow(recordCount() - 1, true);
    DoBeforeScroll();
    const int count = int(d->view.size());
    const int from = d->cur;
    int to = int(target);
    d->bof = d->eof = false;
    if (to >= count) {
        to = count - 1;
        d->eof = true;
    }
    if (to < 0) {
        to = count > 0 ? 0 : -1;
        d->bof = true;
        d->eof = d->eof || count == 0;
    }
    d->cur = to;
    if (to != from && !held())
        emit scrolled();
    DoAfterScroll();
    return to - from;
}

bool DataSet::eof() const
{
    return !active() || d->eof;
}

bool DataSet::bof() const
{
    return !active() || d->bof;
}

int DataSet::recNo() const
{
    return d->current() != NoRow ? d->cur + 1 : 0;
}

void DataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    // Past the end the last record, read by its page when far.
    if (!fetchToRow(recNo - 1, true) && d->cursor && recNo > 0)
        fetchToRow(recordCount() - 1, true);
    if (d->view.empty())
        return;
    const int to = qBound(0, recNo - 1, int(d->view.size()) - 1);
    if (to == d->cur || !fetchToRow(to, true))
        return;
    moveTo(to);
}

void DataSet::moveTo(int row)
{
    checkBrowseMode();
    DoBeforeScroll();
    d->cur = row;
    d->bof = d->eof = false;
    if (!held())
        emit scrolled();
    DoAfterScroll();
}

int DataSet::recordCount() const
{
    if (!active())
        return 0;
    if (d->sparse)
        return int(d->view.size());
    if (d->cursor && !(d->filtered && d->filter)) {
        // The rows still to read are counted, not read.
        if (d->total < 0)
            d->total = d->cursor->count();
        if (d->total >= d->cursor->position())
            return int(
                qMin<qint64>(qint64(d->view.size()) + d->total - d->cursor->position(), INT_MAX));
    }
    if (d->cursor)
        fetchRows(-1, {}, false);
    return int(d->view.size());
}

bool DataSet::isEmpty() const
{
    return !active() || !fetchToRow(0, false);
}

bool DataSet::hasRow(int row) const
{
    return active() && row >= 0 && fetchToRow(row, false);
}

int DataSet::currentRow() const
{
    return d->current() != NoRow ? d->cur : -1;
}

QVariant DataSet::rowValue(int row, int fieldIndex) const
{
    if (row < 0 || fieldIndex < 0 || fieldIndex >= d->width() || !fetchToRow(row, false))
        return {};
    if (row == d->cur && d->editing())
        return d->fields.at(fieldIndex)->typed(d->buffer[size_t(fieldIndex)]);
    return d->fields.at(fieldIndex)->typed(d->cell(d->view[size_t(row)], fieldIndex));
}

// ---- bookmarks ----

Bookmark DataSet::bookmark() const
{
    const quint32 row = d->current();
    return row != NoRow ? bookmarkOf(d->ids[row]) : Bookmark();
}

int DataSet::positionOf(const Bookmark &bookmark) const
{
    const quint32 id = idOf(bookmark);
    if (id == 0)
        return -1;
    // A record of a page read far ahead stands where its number says.
    if (d->sparse && id >= d->nextId) {
        const qint64 row = qint64(id) - d->nextId + qint64(d->all.size());
        if (fetchToRow(int(qMin<qint64>(row, INT_MAX)), false)
            && d->ids[d->view[size_t(row)]] == id)
            return int(row);
    }
    // A bookmark names a fetch position: one not read yet (after a reopen) is read up to.
    if (d->cursor && qint64(id) > d->read)
        fetchRows(readAhead(qint64(id) - d->read), {}, false);
    for (size_t i = 0; i < d->view.size(); ++i)
        if (d->view[i] != NoRow && d->ids[d->view[i]] == id)
            return int(i);
    return -1;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    return active() && positionOf(bookmark) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkBrowseMode();
    const int pos = positionOf(bookmark);
    if (pos < 0)
        raiseDataSetError(this, QStringLiteral("Kayıt bulunamadı"));
    moveTo(pos);
}

int DataSet::compareBookmarks(const Bookmark &a, const Bookmark &b) const
{
    const int pa = positionOf(a), pb = positionOf(b);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// ---- locate ----

int DataSet::find(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    checkActive();
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    QVariantList values;
    if (names.size() == 1)
        values << (keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                ? keyValues.toList().first()
                : keyValues);
    else
        values = keyValues.toList();
    if (values.size() != names.size())
        raiseDataSetError(
            this, QStringLiteral("Arama alanları ile değerler uyuşmuyor: %1").arg(keyFields));

    const bool partial = options.testFlag(loPartialKey);
    const bool nocase = options.testFlag(loCaseInsensitive);
    struct Key
    {
        Field *field;
        int column;
        QVariant value;
        bool text;
        QString folded;
        // The key's text as the store keeps texts (folded without case): rows are compared by
        // their bytes where that gives the answer, and as texts only where it may not.
        QByteArray bytes;
        bool byBytes;
        TextKey like;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        Field *f = fieldByName(names.at(i).trimmed());
        QVariant v = values.at(i).isNull() ? QVariant() : f->typed(values.at(i));
        const bool text = v.typeId() == QMetaType::QString;
        if (!values.at(i).isNull() && v.isNull())
            return -1; // a value the field cannot hold matches nothing
        Key k { f, f->index(), v, text,
            text && nocase ? sys::turkish::foldForFilter(v.toString()) : QString(), {}, false, {} };
        if (text) {
            const QString &compared
                = nocase ? k.folded : *static_cast<const QString *>(v.constData());
            // A replacement character stands for bytes that are not UTF-8 too: such keys
            // compare as texts.
            k.byBytes = compared.isValidUtf16() && !compared.contains(QChar::ReplacementCharacter);
            if (k.byBytes)
                k.bytes = compared.toUtf8();
        }
        keys.push_back(std::move(k));
    }
    for (Key &k : keys)
        k.like = { k.bytes.constData(), k.bytes.size(), partial, nocase };
    const auto byValue = [&](const Key &k, const QVariant &raw) {
        if (k.value.isNull())
            return raw.isNull();
        if (raw.isNull())
            return false;
        if (k.text) {
            const QString s = raw.typeId() == QMetaType::QString ? raw.toString()
                                                                 : k.field->typed(raw).toString();
            if (nocase) {
                const QString f = sys::turkish::foldForFilter(s);
                return partial ? f.startsWith(k.folded) : f == k.folded;
            }
            const QString key = k.value.toString();
            return partial ? s.startsWith(key) : s == key;
        }
        if (raw.typeId() == QMetaType::LongLong && k.value.typeId() == QMetaType::Int)
            return raw.toLongLong() == k.value.toInt();
        return sameValue(k.field->typed(raw), k.value);
    };
    const bool editedRow = d->editing();
    auto matches = [&](size_t r) {
        const quint32 row = d->view[r];
        const bool edited = editedRow && int(r) == d->cur;
        for (const Key &k : keys) {
            if (!edited) {
                const char *bytes;
                qsizetype size;
                if (k.byBytes && d->store.utf8At(row, k.column, &bytes, &size)) {
                    const Likeness like = likeness(bytes, size, k.like);
                    if (like == Likeness::No)
                        return false;
                    if (like == Likeness::Yes)
                        continue;
                } else if (k.value.typeId() == QMetaType::Int
                    && d->store.kindOf(row, k.column) == DataSetStore::Integer) {
                    if (d->store.integerAt(row, k.column) != k.value.toInt())
                        return false;
                    continue;
                }
            }
            const QVariant raw = edited ? d->buffer[size_t(k.column)] : d->cell(row, k.column);
            if (!byValue(k, raw))
                return false;
        }
        return true;
    };
    // The first key's bytes pass over most rows in a tight loop; the rows they leave are
    // compared in full.
    const Key *lead = keys.empty() ? nullptr : &keys.front();
    size_t r = 0;
    auto scan = [&] {
        const size_t end = size_t(d->dense());
        const size_t edited = editedRow ? size_t(d->cur) : size_t(-1);
        for (; r < end; ++r) {
            if (lead && lead->byBytes) {
                r = nextLike(d->store, d->view.data(), r, end, edited, lead->column, lead->like);
                if (r == end)
                    break;
            }
            if (matches(r))
                return true;
        }
        return false;
    };
    // The rows not read yet are searched as they come in.
    if (!scan() && d->cursor) {
        fetchRows(-1, scan, true);
        scan();
    }
    return r < size_t(d->dense()) ? int(r) : -1;
}

bool DataSet::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkBrowseMode();
    const int pos = find(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    moveTo(pos);
    return true;
}

QVariant DataSet::lookup(
    const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const int pos = find(keyFields, keyValues, {});
    if (pos < 0)
        return {};
    const QStringList names = resultFields.split(u';', Qt::SkipEmptyParts);
    QVariantList out;
    for (const QString &name : names) {
        Field *f = fieldByName(name.trimmed());
        out << rowValue(pos, f->index());
    }
    return out.size() == 1 ? out.first() : QVariant(out);
}

// ---- editing ----

bool DataSet::modified() const
{
    return d->editing() && d->modified;
}

void DataSet::setModified(bool modified)
{
    d->modified = modified;
}

void DataSet::edit()
{
    checkActive();
    if (d->editing())
        return;
    if (d->current() == NoRow) {
        insert();
        return;
    }
    DoBeforeEdit();
    d->buffer = d->values(d->current());
    d->assigned.assign(size_t(d->width()), 0);
    d->modified = false;
    changeState(dsEdit);
    DoAfterEdit();
}

void DataSet::startInsert(bool atEnd)
{
    checkBrowseMode();
    // A new record is numbered after the whole result and may go to its end: the rest is read
    // first.
    fetchRows(-1, {}, true);
    DoBeforeInsert();
    DoBeforeScroll();
    const quint32 raw = d->newSlot(d->nextId++);
    d->setStatus(raw, usInserted);
    int pos;
    if (atEnd || d->current() == NoRow) {
        d->all.push_back(raw);
        pos = int(d->view.size());
        d->view.push_back(raw);
    } else {
        const quint32 here = d->current();
        d->all.insert(std::find(d->all.begin(), d->all.end(), here), raw);
        pos = d->cur;
        d->view.insert(d->view.begin() + pos, raw);
    }
    d->insertedRow = raw;
    d->cur = pos;
    d->bof = d->eof = false;
    d->buffer.assign(size_t(d->width()), QVariant());
    d->assigned.assign(size_t(d->width()), 0);
    d->modified = false;
    if (!held())
        emit rowInserted(pos);
    changeState(dsInsert);
    // The new record starts with the master's values in the link fields: the columns the
    // command compares with a master parameter ("REFID = :ID" fills REFID, never ID).
    if (DataSet *m = d->master ? d->master->dataSet() : nullptr; m && m->active())
        for (const QString &name : d->params.names())
            if (Field *mf = m->findField(name))
                for (const QString &column : linkColumns(commandText(), name))
                    if (Field *own = findField(column); own && !own->isCalculated()) {
                        d->buffer[size_t(own->index())] = own->typed(mf->value());
                        d->assigned[size_t(own->index())] = 1;
                    }
    DoOnNewRecord();
    d->modified = false;
    calculate(d->buffer);
    if (!held())
        emit scrolled();
    DoAfterInsert();
    DoAfterScroll();
}

void DataSet::insert()
{
    checkActive();
    startInsert(false);
}

void DataSet::append()
{
    checkActive();
    startInsert(true);
}

void DataSet::removeFromView(quint32 row)
{
    auto it = std::find(d->view.begin(), d->view.end(), row);
    if (it == d->view.end())
        return;
    const int pos = int(it - d->view.begin());
    d->view.erase(it);
    if (!held())
        emit rowRemoved(pos);
}

void DataSet::dropRow(quint32 row)
{
    removeFromView(row);
    auto it = std::find(d->all.begin(), d->all.end(), row);
    if (it != d->all.end())
        d->all.erase(it);
    d->setStatus(row, usUnmodified);
    d->original.erase(row);
}

void DataSet::cancel()
{
    checkActive();
    if (!d->editing())
        return;
    DoBeforeCancel();
    const bool wasInsert = d->state == dsInsert;
    const quint32 placeholder = wasInsert ? d->insertedRow : NoRow;
    d->insertedRow = NoRow;
    d->buffer.clear();
    d->assigned.clear();
    d->modified = false;
    // The dataset browses before its views learn that the placeholder left: a grid that moves
    // its current row off the removed one must find nothing left to post.
    int removedAt = -1;
    if (placeholder != NoRow) {
        const int pos = d->cur;
        const auto it = std::find(d->view.begin(), d->view.end(), placeholder);
        if (it != d->view.end()) {
            removedAt = int(it - d->view.begin());
            d->view.erase(it);
        }
        d->cur = d->view.empty() ? -1 : qMin(pos, int(d->view.size()) - 1);
        d->bof = d->cur <= 0;
        d->eof = d->view.empty();
    }
    changeState(dsBrowse);
    if (placeholder != NoRow) {
        if (removedAt >= 0 && !held())
            emit rowRemoved(removedAt);
        const auto owned = std::find(d->all.begin(), d->all.end(), placeholder);
        if (owned != d->all.end())
            d->all.erase(owned);
        d->setStatus(placeholder, usUnmodified);
    }
    if (!wasInsert && d->current() != NoRow && !held())
        emit rowUpdated(d->cur);
    if (wasInsert && !held())
        emit scrolled();
    DoAfterCancel();
}

void DataSet::resolveTable()
{
    d->writer.resolve(d->updateTable.isEmpty() ? selectText() : d->updateTable,
        d->updateTable.isEmpty(), d->justRead);
}

void DataSet::post()
{
    checkActive();
    if (!d->editing())
        return;
    DoBeforePost();
    if (!d->editing())
        return; // the step cancelled the change itself
    for (int i = 0; i < d->dataCount; ++i) {
        const Field *f = d->fields.at(i);
        if (f->required() && !f->isAutoIncrement() && d->buffer[size_t(i)].isNull())
            raiseDataSetError(
                this, QStringLiteral("%1 alanına değer girilmeli").arg(f->fieldName()));
    }
    // The row is held by its slot, not its place: reading the rest of the result (the write
    // has it read first) adds rows behind it.
    const quint32 row = d->state == dsInsert ? d->insertedRow : d->current();
    if (row == NoRow)
        raiseDataSetError(this, QStringLiteral("Kaydedilecek kayıt yok"));
    const bool inserting = d->state == dsInsert;
    if (d->cached) {
        if (!inserting) {
            if (!d->original.count(row))
                d->original.emplace(row, d->values(row));
            if (d->statusOf(row) == usUnmodified)
                d->setStatus(row, usModified);
        }
        d->store.setRow(row, d->buffer);
    } else {
        resolveTable();
        std::vector<QVariant> result;
        if (inserting)
            d->writer.insert(d->buffer, d->assigned, result);
        else
            d->writer.update(d->values(row), d->buffer);
        d->store.setRow(row, inserting ? result : d->buffer);
        d->setStatus(row, usUnmodified);
    }
    calculateRow(row);
    d->insertedRow = NoRow;
    d->buffer.clear();
    d->assigned.clear();
    d->modified = false;
    changeState(dsBrowse);
    if (!held())
        emit rowUpdated(d->cur);
    DoAfterPost();
}

void DataSet::deleteRecord()
{
    checkActive();
    if (d->state == dsInsert) {
        cancel();
        return;
    }
    if (d->state == dsEdit)
        cancel();
    const quint32 row = d->current();
    if (row == NoRow)
        raiseDataSetError(this, QStringLiteral("Silinecek kayıt yok"));
    DoBeforeDelete();
    DoBeforeScroll();
    const int pos = d->cur;
    if (d->cached) {
        if (d->statusOf(row) == usInserted) {
            dropRow(row);
        } else {
            d->setStatus(row, usDeleted);
            removeFromView(row);
        }
    } else {
        resolveTable();
        d->writer.remove(d->values(row));
        rowGone(row, pos);
    }
    // The record after the deleted one may not be read yet.
    fetchToRow(pos, true);
    const int count = int(d->view.size());
    d->bof = false;
    d->eof = pos >= count;
    d->cur = count == 0 ? -1 : qMin(pos, count - 1);
    if (count == 0)
        d->bof = d->eof = true;
    if (!held())
        emit scrolled();
    DoAfterDelete();
    DoAfterScroll();
}

void DataSet::rowGone(quint32 row, int pos)
{
    const bool inOrder = std::find(d->all.begin(), d->all.end(), row) != d->all.end();
    dropRow(row);
    if (!d->cursor)
        return;
    // The rows after it in the database moved up by one: the rows still to read start one
    // earlier, and pages read beyond it are read again where they are now.
    if (inOrder) {
        d->cursor->forgetRow();
        if (d->total > 0)
            --d->total;
    }
    for (size_t p = size_t(qMax<qint64>(pos, d->dense())); d->sparse && p < d->view.size(); ++p)
        d->view[p] = NoRow;
}

void DataSet::resyncCurrent()
{
    checkBrowseMode();
    const quint32 row = d->current();
    if (row == NoRow)
        return;
    resolveTable();
    QVariantList params;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                            .arg(d->writer.tableText(), d->writer.whereKey(d->stored(row), params));
    DataSetRows fresh = DataSetStatement(d->connection, sql).select(params);
    if (fresh.rowCount() == 0) {
        // Gone from the database: it leaves the set too.
        const int pos = d->cur;
        rowGone(row, pos);
        fetchToRow(pos, false);
        const int count = int(d->view.size());
        d->cur = count == 0 ? -1 : qMin(pos, count - 1);
        d->eof = pos >= count;
        d->bof = count == 0;
        if (!held())
            emit scrolled();
        return;
    }
    for (int i = 0; i < d->dataCount; ++i) {
        const QString column = d->writer.columnOf(d->fields.at(i));
        if (column.isEmpty())
            continue;
        for (int c = 0; c < fresh.columns.size(); ++c)
            if (fresh.columns[c].name.compare(column, Qt::CaseInsensitive) == 0) {
                d->store.setValue(row, i, fresh.rows[0][size_t(c)]);
                break;
            }
    }
    d->original.erase(row);
    d->setStatus(row, usUnmodified);
    calculateRow(row);
    if (!held())
        emit rowUpdated(d->cur);
}

// ---- filter ----

bool DataSet::filtered() const
{
    return d->filtered;
}

QString DataSet::filter() const
{
    return d->filterText;
}

void DataSet::applyFilter()
{
    if (!active())
        return;
    checkBrowseMode();
    const Bookmark here = bookmark();
    // Rows not read yet meet the filter as they come in.
    rebuildViewKeeping(here);
}

void DataSet::compileFilter()
{
    d->filter.reset();
    if (d->filterText.trimmed().isEmpty() || d->fields.isEmpty())
        return;
    d->filter = std::make_unique<DataSetFilter>(
        d->filterText, [this](const QString &name) { return findField(name); });
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    d->filtered = filtered;
    if (active()) {
        if (filtered && !d->filter)
            compileFilter();
        applyFilter();
    }
}

void DataSet::SetFilterText(const QString &text)
{
    if (active()) {
        // Compiled first, so a bad text leaves the filter as it was.
        auto compiled = text.trimmed().isEmpty()
            ? nullptr
            : std::make_unique<DataSetFilter>(
                text, [this](const QString &name) { return findField(name); });
        d->filterText = text;
        d->filter = std::move(compiled);
        if (d->filtered)
            applyFilter();
        return;
    }
    d->filterText = text;
    d->filter.reset();
}

// ---- master/detail ----

void DataSet::setMasterSource(DataSource *source)
{
    for (const auto &c : std::as_const(d->masterLinks))
        disconnect(c);
    d->masterLinks.clear();
    d->master = source;
    if (!source)
        return;
    auto follow = [this] {
        if (!active())
            return;
        checkBrowseMode();
        close();
        open();
    };
    d->masterLinks << connect(source, &DataSource::scrolled, this, follow);
    d->masterLinks << connect(source, &DataSource::dataChanged, this, follow);
    d->masterLinks << connect(source, &DataSource::rowUpdated, this, [this](int row) {
        DataSet *m = d->master ? d->master->dataSet() : nullptr;
        if (active() && m && m->currentRow() == row && m->state() == dsBrowse) {
            checkBrowseMode();
            close();
            open();
        }
    });
}

DataSource *DataSet::masterSource() const
{
    return d->master;
}

// ---- cached updates ----

void DataSet::setCachedUpdates(bool cached)
{
    if (cached == d->cached)
        return;
    // Pending changes are kept in the rows read in order.
    if (cached && d->sparse)
        fetchRows(-1, {}, true);
    if (!cached && pendingCount() > 0)
        raiseDataSetError(
            this, QStringLiteral("Bekleyen değişiklikler varken toplu güncelleme kapatılamaz"));
    d->cached = cached;
}

bool DataSet::cachedUpdates() const
{
    return d->cached;
}

int DataSet::pendingCount() const
{
    const bool placeholder = d->insertedRow != NoRow && d->statusOf(d->insertedRow) != usUnmodified;
    return d->changed - (placeholder ? 1 : 0);
}

QList<Bookmark> DataSet::pendingBookmarks() const
{
    QList<Bookmark> list;
    if (d->changed == 0)
        return list;
    for (quint32 row : d->all)
        if (d->statusOf(row) != usUnmodified && d->statusOf(row) != usDeleted
            && row != d->insertedRow)
            list << bookmarkOf(d->ids[row]);
    return list;
}

UpdateStatus DataSet::updateStatus() const
{
    const quint32 row = d->current();
    if (row == NoRow || row == d->insertedRow)
        return d->state == dsInsert ? usInserted : usUnmodified;
    return d->statusOf(row);
}

void DataSet::updateBatch()
{
    checkBrowseMode();
    if (pendingCount() == 0)
        return;
    if (!d->connection)
        raiseDataSetError(this, QStringLiteral("Veri kümesinin bağlantısı yok"));
    // The rest is read before the writes move the rows not read yet.
    fetchRows(-1, {}, true);
    resolveTable();
    // The new keys are taken into the rows only once everything is committed.
    std::vector<std::pair<quint32, std::vector<QVariant>>> inserted;
    d->connection->beginTrans();
    try {
        for (quint32 row : d->all)
            if (d->statusOf(row) == usDeleted)
                d->writer.remove(d->stored(row));
        for (quint32 row : d->all)
            if (d->statusOf(row) == usModified)
                d->writer.update(d->stored(row), d->values(row));
        for (quint32 row : d->all)
            if (d->statusOf(row) == usInserted && row != d->insertedRow) {
                std::vector<QVariant> result;
                const std::vector<QVariant> values = d->values(row);
                std::vector<char> assigned(values.size(), 1);
                d->writer.insert(values, assigned, result);
                inserted.emplace_back(row, std::move(result));
            }
        d->connection->commitTrans();
    } catch (...) {
        if (d->connection->inTransaction())
            d->connection->rollbackTrans();
        throw;
    }
    for (auto &[row, values] : inserted)
        d->store.setRow(row, values);
    d->dropRows(usDeleted);
    for (quint32 row : d->all) {
        if (row == d->insertedRow)
            continue;
        d->setStatus(row, usUnmodified);
        d->original.erase(row);
        calculateRow(row);
    }
    if (!held())
        emit dataReset();
}

void DataSet::cancelBatch()
{
    checkActive();
    if (d->editing())
        cancel();
    const Bookmark here = bookmark();
    d->dropRows(usInserted);
    for (quint32 row : d->all) {
        if (const auto it = d->original.find(row); it != d->original.end()) {
            d->store.setRow(row, it->second);
            d->original.erase(it);
            calculateRow(row);
        }
        d->setStatus(row, usUnmodified);
    }
    rebuildViewKeeping(here);
}

// ---- file ----

void DataSet::saveToFile(const QString &path) const
{
    checkActive();
    fetchRows(-1, {}, true);
    DataSetXmlWriter file(*this, path);
    file.writeFields(d->updateTable.isEmpty() ? tableTextFromSelect(selectText()) : d->updateTable,
        d->fields.mid(0, d->dataCount));
    for (quint32 row : d->all) {
        if (row == d->insertedRow)
            continue;
        const auto it = d->original.find(row);
        file.writeRow(
            d->statusOf(row), d->values(row), it != d->original.end() ? &it->second : nullptr);
    }
    file.commit();
}

void DataSet::loadFromFile(const QString &path)
{
    DataSetXmlReader file(*this, path);
    close();
    file.read();
    const QList<Field *> &fields = file.fields;
    std::vector<DataSetFileRow> &rows = file.rows;
    const QString &table = file.table;

    for (Field *f : std::as_const(d->fields))
        if (!d->calcFields.contains(f))
            delete f;
    d->fields = fields;
    d->dataCount = int(fields.size());
    for (Field *f : std::as_const(d->calcFields)) {
        f->m_index = int(d->fields.size());
        d->fields << f;
    }
    d->clearRows(d->width());
    d->nextId = 1;
    d->read = 0;
    for (DataSetFileRow &row : rows) {
        const quint32 slot = d->newSlot(d->nextId++);
        row.values.resize(size_t(d->width()));
        d->store.setRow(slot, row.values);
        if (!row.original.empty()) {
            row.original.resize(size_t(d->width()));
            d->original.emplace(slot, std::move(row.original));
        }
        d->setStatus(slot, row.status);
        d->all.push_back(slot);
        ++d->read;
    }
    if (d->updateTable.isEmpty())
        d->updateTable = table;
    d->writer.invalidate();
    d->state = dsBrowse;
    for (quint32 slot : d->all)
        calculateRow(slot);
    if (d->filtered && !d->filterText.trimmed().isEmpty())
        compileFilter();
    rebuildView();
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    d->state = dsInactive;
    changeState(dsBrowse);
    if (!held())
        emit dataReset();
}

} // namespace db
