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

    bool isNull(quint32 slot, int column) const { return tag(slot, column) == TagNull; }
    // What a cell holds, for typing a column by its values.
    enum Kind { Null, Integer, Real, Text, Blob, Other };
    Kind kindOf(quint32 slot, int column) const;
    qint64 integerAt(quint32 slot, int column) const;
    // Characters of a text cell (as a QString would count them).
    qsizetype textLength(quint32 slot, int column) const;

    // Bytes held (cells, texts, side values), for the benchmarks.
    size_t memoryBytes() const;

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
    const char *bytesAt(quint64 place, qsizetype *size) const;
    quint64 keepOther(const QVariant &value);

    int m_width = 0;
    quint32 m_rows = 0;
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
