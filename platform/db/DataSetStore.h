#pragma once
// The rows a dataset holds, kept column by column in blocks: per cell a tag byte and eight bytes
// (an integer, a double, a short text in place, or where a longer text or blob lies in the
// store's text blocks). A cell gives back exactly the value put in; values of other kinds (the
// dates and flags an edit sets) stand in a side list.

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class DataSetStore
{
public:
    DataSetStore() = default;
    DataSetStore(const DataSetStore &) = delete;
    DataSetStore &operator=(const DataSetStore &) = delete;

    // Empties the store for rows of `width` cells.
    void reset(int width);
    int width() const { return m_width; }
    quint32 rowCount() const { return m_rows; }

    // Empties the store and keeps its room for as many rows again.
    void clear();

    // A new row of nulls; its slot.
    quint32 addRow();

    QVariant value(quint32 slot, int column) const;
    void setValue(quint32 slot, int column, const QVariant &value);
    std::vector<QVariant> row(quint32 slot) const;
    void setRow(quint32 slot, const std::vector<QVariant> &values);

    // Straight from the engine, without a QVariant in between.
    void setNull(quint32 slot, int column) { cell(slot, column, TagNull, 0); }
    void setInteger(quint32 slot, int column, qint64 value);
    void setReal(quint32 slot, int column, double value);
    void setUtf8(quint32 slot, int column, const char *text, qsizetype size);
    void setBlob(quint32 slot, int column, const void *data, qsizetype size);
    // Bytes of the texts and blobs put in since the store was emptied: what bounds a result.
    qint64 valueBytes() const { return m_valueBytes; }
    void countValueBytes(qint64 bytes) { m_valueBytes += bytes; }

    bool isNull(quint32 slot, int column) const { return tag(slot, column) == TagNull; }
    // What a cell holds, for typing a column by its values.
    enum Kind { Null, Integer, Real, Text, Blob, Other };
    Kind kindOf(quint32 slot, int column) const;
    qint64 integerAt(quint32 slot, int column) const;
    // Characters of a text cell (as a QString would count them).
    qsizetype textLength(quint32 slot, int column) const;
    // The UTF-8 bytes of a text kept in place or in the text blocks, without a copy; false for
    // any other cell (a null, a number, a blob, a text of the side list). Valid while the store
    // is unchanged.
    bool utf8At(quint32 slot, int column, const char **bytes, qsizetype *size) const
    {
        const Block &b = m_blocks[slot / BlockRows];
        const size_t i = at(b, slot, column);
        const quint8 t = b.tags[i];
        if (t & TagShortText) {
            *bytes = reinterpret_cast<const char *>(&b.cells[i]);
            *size = t & 0x0f;
            return true;
        }
        if (t != TagText)
            return false;
        *bytes = bytesAt(b.cells[i], size);
        return true;
    }

    // Bytes held (cells, texts, side values), for the benchmarks.
    size_t memoryBytes() const;

    // The first place of rows[from, end) whose cell in `column` is not a text held by bytes,
    // or whose bytes `stop(bytes, size)` stops at; `end` when none. A walk over many rows: the
    // row's block and text block are looked up only when they change.
    template <class Stop>
    size_t firstText(
        const quint32 *rows, size_t from, size_t end, int column, const Stop &stop) const
    {
        size_t blockIndex = size_t(-1);
        const quint8 *tags = nullptr;
        const quint64 *cells = nullptr;
        quint64 textIndex = quint64(-1);
        const char *text = nullptr;
        for (; from < end; ++from) {
            const quint32 slot = rows[from];
            if (slot / BlockRows != blockIndex) {
                blockIndex = slot / BlockRows;
                const Block &b = m_blocks[blockIndex];
                tags = b.tags.get() + size_t(column) * size_t(b.capacity);
                cells = b.cells.get() + size_t(column) * size_t(b.capacity);
            }
            const quint8 t = tags[slot % BlockRows];
            const quint64 &cell = cells[slot % BlockRows];
            if (t & TagShortText) {
                if (stop(reinterpret_cast<const char *>(&cell), qsizetype(t & 0x0f)))
                    return from;
                continue;
            }
            if (t != TagText)
                return from;
            if (cell >> (2 * SizeBits) != textIndex) {
                textIndex = cell >> (2 * SizeBits);
                text = m_text[size_t(textIndex)].bytes.get();
            }
            if (stop(text + ((cell >> SizeBits) & SizeMask), qsizetype(cell & SizeMask)))
                return from;
        }
        return end;
    }

private:
    enum : quint8 {
        TagNull = 0,
        TagInteger = 1,
        TagReal = 2,
        TagText = 3, // in the text blocks
        TagBlob = 4,
        TagOther = 5, // in the side list
        TagShortText = 0x10, // | length: up to 8 UTF-8 bytes in place
    };
    static constexpr int BlockRows = 4096;
    static constexpr int TextBlockBytes = 1 << 20;

    // A block holds BlockRows rows; the first grows to that size, so a small result stays small.
    struct Block
    {
        int capacity = 0;
        std::unique_ptr<quint8[]> tags;
        std::unique_ptr<quint64[]> cells;
    };

    size_t at(const Block &b, quint32 slot, int column) const
    {
        return size_t(column) * size_t(b.capacity) + slot % BlockRows;
    }
    quint8 tag(quint32 slot, int column) const
    {
        const Block &b = m_blocks[slot / BlockRows];
        return b.tags[at(b, slot, column)];
    }
    quint64 payload(quint32 slot, int column) const
    {
        const Block &b = m_blocks[slot / BlockRows];
        return b.cells[at(b, slot, column)];
    }
    void cell(quint32 slot, int column, quint8 tag, quint64 payload)
    {
        Block &b = m_blocks[slot / BlockRows];
        const size_t i = at(b, slot, column);
        b.tags[i] = tag;
        b.cells[i] = payload;
    }
    // Where `size` bytes were copied into the text blocks: block, offset and size in one word.
    quint64 keepBytes(const void *data, qsizetype size);
    // A text or blob place: text block (24 bits), offset (20 bits) and size (20 bits).
    static constexpr int SizeBits = 20;
    static constexpr quint64 SizeMask = (quint64(1) << SizeBits) - 1;
    const char *bytesAt(quint64 place, qsizetype *size) const
    {
        *size = qsizetype(place & SizeMask);
        return m_text[size_t(place >> (2 * SizeBits))].bytes.get()
            + ((place >> SizeBits) & SizeMask);
    }
    quint64 keepOther(const QVariant &value);

    int m_width = 0;
    quint32 m_rows = 0;
    qint64 m_valueBytes = 0;
    std::vector<Block> m_blocks;
    // Text blocks grow from a few kilobytes to TextBlockBytes each.
    struct TextBlock
    {
        int capacity = 0;
        int used = 0;
        std::unique_ptr<char[]> bytes;
    };
    std::vector<TextBlock> m_text;
    std::vector<QVariant> m_other;
};

} // namespace db
