/*
 * Keeps a result's rows in compact form. Each row slot has one cell per column, made of a one-byte
 * tag and a 64-bit payload, stored column by column in blocks of BlockRows rows. Integers, reals
 * and UTF-8 texts of up to eight bytes sit in the payload itself. Longer texts and blobs up to
 * LongValue are copied into growing text blocks, whose index, offset and size the payload packs.
 * Anything else is kept as a QVariant in a side list that the payload indexes. reset sets the
 * width that every later call relies on, and addRow must hand out a slot before its cells are set.
 */
#include "platform/db/DataSetStore.h"

#include <QByteArray>
#include <cstring>

namespace db {

namespace {

// Longer values go to the side list: a text block never holds one larger than this.
constexpr qsizetype LongValue = 64 * 1024;
constexpr int FirstBlockRows = 16;
constexpr int FirstTextBytes = 4096;

} // namespace

// Drops every block, so the next rows start over with a small first block. clear(), by contrast,
// keeps the allocations for rows of the same width.
void DataSetStore::reset(int width)
{
    m_width = width;
    m_rows = 0;
    m_valueBytes = 0;
    m_blocks.clear();
    m_text.clear();
    m_other.clear();
}

// Empties the store but keeps the width, the row blocks (whose capacity addRow reuses) and the
// last text block.
void DataSetStore::clear()
{
    m_rows = 0;
    m_valueBytes = 0;
    m_other.clear();
    // The last text block is the largest: it takes the texts of the next rows.
    if (m_text.size() > 1)
        m_text.erase(m_text.begin(), m_text.end() - 1);
    // The kept text block is now the only one, so new texts are placed at index 0 from its start;
    // places handed out before no longer hold.
    if (!m_text.empty())
        m_text.front().used = 0;
}

// Hands out the next slot, m_rows, in block slot / BlockRows. The block is grown when the slot
// lies beyond its capacity, and every cell of the new row is set to null.
quint32 DataSetStore::addRow()
{
    const quint32 slot = m_rows;
    const size_t index = slot / BlockRows;
    const int inBlock = int(slot % BlockRows);
    if (index == m_blocks.size())
        m_blocks.emplace_back();
    Block &b = m_blocks[index];
    if (inBlock >= b.capacity) {
        // Only the first block grows step by step; later ones start full size.
        const int capacity
            = index == 0 ? qMin(BlockRows, qMax(FirstBlockRows, b.capacity * 2)) : BlockRows;
        // Cells are column-major, with column c's run starting at c * capacity, so growing moves
        // each column's run to its new start. A zero width still gets one cell per row. Example:
        // slot 16 in a first block of 16 gives capacity 32, and column 1's 16 cells move from
        // offset 16 to offset 32.
        const size_t cells = size_t(qMax(m_width, 1)) * size_t(capacity);
        auto tags = std::make_unique<quint8[]>(cells);
        auto values = std::make_unique<quint64[]>(cells);
        for (int c = 0; c < m_width && b.capacity > 0; ++c) {
            std::memcpy(tags.get() + size_t(c) * capacity, b.tags.get() + size_t(c) * b.capacity,
                size_t(b.capacity));
            std::memcpy(values.get() + size_t(c) * capacity, b.cells.get() + size_t(c) * b.capacity,
                size_t(b.capacity) * sizeof(quint64));
        }
        b.tags = std::move(tags);
        b.cells = std::move(values);
        b.capacity = capacity;
    }
    for (int c = 0; c < m_width; ++c)
        cell(slot, c, TagNull, 0);
    ++m_rows;
    return slot;
}

// Copies the bytes to the end of the last text block, starting a new block when they don't fit;
// the old block's rest stays unused, so a value never spans two blocks. A new block doubles the
// last capacity, up to TextBlockBytes, and the first block is 4096 bytes. A larger capacity is
// reached only by doubling further for a value that does not fit.
quint64 DataSetStore::keepBytes(const void *data, qsizetype size)
{
    if (m_text.empty() || m_text.back().capacity - m_text.back().used < size) {
        const int last = m_text.empty() ? FirstTextBytes / 2 : m_text.back().capacity;
        int capacity = qMin(TextBlockBytes, last * 2);
        while (capacity < size)
            capacity *= 2;
        TextBlock block;
        block.capacity = capacity;
        block.bytes = std::make_unique<char[]>(size_t(capacity));
        m_text.push_back(std::move(block));
    }
    TextBlock &block = m_text.back();
    // Example: 200 bytes placed at offset 300 of block 2 give (2 << 2*SizeBits) | (300 <<
    // SizeBits) | 200, which value() reads back through bytesAt.
    const quint64 place = (quint64(m_text.size() - 1) << (2 * SizeBits))
        | (quint64(block.used) << SizeBits) | quint64(size);
    if (size > 0)
        std::memcpy(block.bytes.get() + block.used, data, size_t(size));
    block.used += int(size);
    return place;
}

quint64 DataSetStore::keepOther(const QVariant &value)
{
    // The payload is the value's index in the side list; only clear() and reset() empty that list.
    m_other.push_back(value);
    return quint64(m_other.size() - 1);
}

void DataSetStore::setInteger(quint32 slot, int column, qint64 value)
{
    cell(slot, column, TagInteger, quint64(value));
}

void DataSetStore::setReal(quint32 slot, int column, double value)
{
    // The payload holds the double's bit pattern, which value() turns back with memcpy.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    cell(slot, column, TagReal, bits);
}

void DataSetStore::setUtf8(quint32 slot, int column, const char *text, qsizetype size)
{
    // Counts the UTF-8 bytes of every text or blob set, wherever it ends up; reset and clear set
    // it back to zero.
    m_valueBytes += size;
    // Texts of up to eight bytes sit in the payload, and their length goes in the tag's low four
    // bits, which value() reads back with t & 0x0f. An empty text is such a cell with length 0.
    if (size <= 8) {
        quint64 bits = 0;
        if (size > 0)
            std::memcpy(&bits, text, size_t(size));
        cell(slot, column, quint8(TagShortText | size), bits);
    } else if (size <= LongValue) {
        cell(slot, column, TagText, keepBytes(text, size));
    } else {
        cell(slot, column, TagOther, keepOther(QString::fromUtf8(text, size)));
    }
}

// Blobs never sit inline, not even short ones. Up to LongValue they go to a text block, and beyond
// it to the side list as a QByteArray.
void DataSetStore::setBlob(quint32 slot, int column, const void *data, qsizetype size)
{
    m_valueBytes += size;
    if (size <= LongValue)
        cell(slot, column, TagBlob, keepBytes(data, size));
    else
        cell(slot, column, TagOther, keepOther(QByteArray(static_cast<const char *>(data), size)));
}

void DataSetStore::setValue(quint32 slot, int column, const QVariant &value)
{
    // A driver's NULL comes typed (a bigint or a number read as double): still no value.
    if (!value.isValid() || value.isNull()) {
        setNull(slot, column);
        return;
    }
    // Only 64-bit integers, doubles, non-null valid texts and non-null byte arrays get a compact
    // cell. Every other type, int included, keeps its QVariant in the side list.
    switch (value.typeId()) {
    case QMetaType::LongLong:
        setInteger(slot, column, value.toLongLong());
        return;
    case QMetaType::Double:
        setReal(slot, column, value.toDouble());
        return;
    case QMetaType::QString: {
        // A null text, and one that UTF-8 cannot carry unchanged, keep their own form.
        const QString *s = static_cast<const QString *>(value.constData());
        if (!s->isNull() && s->isValidUtf16()) {
            const QByteArray utf8 = s->toUtf8();
            setUtf8(slot, column, utf8.constData(), utf8.size());
            return;
        }
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(value.constData());
        if (!b->isNull()) {
            setBlob(slot, column, b->constData(), b->size());
            return;
        }
        break;
    }
    default:
        break;
    }
    cell(slot, column, TagOther, keepOther(value));
}

// Rebuilds a QVariant from the tag; the default branch covers the short-text tags, whose bytes are
// the payload's own.
QVariant DataSetStore::value(quint32 slot, int column) const
{
    const quint8 t = tag(slot, column);
    const quint64 p = payload(slot, column);
    switch (t) {
    case TagNull:
        return {};
    case TagInteger:
        return QVariant(qlonglong(p));
    case TagReal: {
        double d;
        std::memcpy(&d, &p, sizeof d);
        return QVariant(d);
    }
    case TagText: {
        qsizetype size;
        const char *bytes = bytesAt(p, &size);
        return QVariant(QString::fromUtf8(bytes, size));
    }
    case TagBlob: {
        qsizetype size;
        const char *bytes = bytesAt(p, &size);
        return QVariant(QByteArray(bytes, size));
    }
    case TagOther:
        return m_other[size_t(p)];
    default: {
        const char *bytes = reinterpret_cast<const char *>(&p);
        return QVariant(QString::fromUtf8(bytes, t & 0x0f));
    }
    }
}

std::vector<QVariant> DataSetStore::row(quint32 slot) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_width));
    for (int c = 0; c < m_width; ++c)
        values.push_back(value(slot, c));
    return values;
}

// Missing trailing values become null and extra ones are ignored; the slot must already exist.
void DataSetStore::setRow(quint32 slot, const std::vector<QVariant> &values)
{
    for (int c = 0; c < m_width; ++c)
        setValue(slot, c, size_t(c) < values.size() ? values[size_t(c)] : QVariant());
}

DataSetStore::Kind DataSetStore::kindOf(quint32 slot, int column) const
{
    switch (tag(slot, column)) {
    case TagNull:
        return Null;
    case TagInteger:
        return Integer;
    case TagReal:
        return Real;
    case TagBlob:
        return Blob;
    // Side-list values report Text or Blob by their type, so a long text kept there looks the same
    // as an inline one.
    case TagOther: {
        const QVariant &v = m_other[size_t(payload(slot, column))];
        return v.typeId() == QMetaType::QString   ? Text
            : v.typeId() == QMetaType::QByteArray ? Blob
                                                  : Other;
    }
    default:
        return Text;
    }
}

qint64 DataSetStore::integerAt(quint32 slot, int column) const
{
    return tag(slot, column) == TagInteger ? qint64(payload(slot, column)) : 0;
}

// Counts the UTF-16 units of the decoded string, not the stored UTF-8 bytes: a character stored as
// three UTF-8 bytes counts 1.
qsizetype DataSetStore::textLength(quint32 slot, int column) const
{
    return kindOf(slot, column) == Text ? value(slot, column).toString().size() : 0;
}

// An estimate from capacities. Each row block costs width times capacity times nine bytes (tag
// plus payload), each text block its capacity, and side-list texts and byte arrays their buffers.
// Other side-list values count only as a QVariant.
size_t DataSetStore::memoryBytes() const
{
    size_t bytes = sizeof(*this) + m_blocks.capacity() * sizeof(Block)
        + m_text.capacity() * sizeof(TextBlock) + m_other.capacity() * sizeof(QVariant);
    for (const Block &b : m_blocks)
        bytes += size_t(qMax(m_width, 1)) * size_t(b.capacity) * (1 + sizeof(quint64));
    for (const TextBlock &t : m_text)
        bytes += size_t(t.capacity);
    for (const QVariant &v : m_other)
        if (v.typeId() == QMetaType::QString)
            bytes += size_t(v.toString().capacity()) * 2;
        else if (v.typeId() == QMetaType::QByteArray)
            bytes += size_t(v.toByteArray().capacity());
    return bytes;
}

} // namespace db
