#pragma once
// A prepared report: its pages as lists of positioned primitives (text runs, lines, rectangles,
// shapes, pictures), in pixels at 96 dpi from the paper's top left. Fonts, pictures and formats
// are kept once and referred to by index, so memory follows the content and no page is held as
// an image.

#include "platform/report/Design.h"
#include "platform/report/Format.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class QPageLayout;
class QPainter;
class QPrinter;

namespace report {

// A text of a prepared page. Its characters stay in the report's TextStore, so a page's texts
// cost no allocation of their own and a repeated text is kept once.
class TextRef
{
public:
    TextRef() = default;

    bool isEmpty() const { return size() == 0; }
    qsizetype size() const
    {
        return m_data ? qsizetype(quint32(m_data[-2]) | quint32(m_data[-1]) << 16) : 0;
    }
    const QChar *constData() const { return reinterpret_cast<const QChar *>(m_data); }
    QStringView view() const { return QStringView(m_data, size()); }
    operator QStringView() const { return view(); }
    QString toString() const { return view().toString(); }
    operator QString() const { return toString(); }
    // The characters without a copy, for a call that reads them at once (while the report lives).
    QString raw() const { return QString::fromRawData(constData(), size()); }
    bool contains(QChar c) const { return view().contains(c); }
    bool contains(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return view().contains(s, cs);
    }
    bool startsWith(QStringView s) const { return view().startsWith(s); }
    bool startsWith(QChar c) const { return view().startsWith(c); }
    bool endsWith(QStringView s) const { return view().endsWith(s); }
    // The value kept before the characters by TextStore::add with a number.
    double numberBefore() const
    {
        double v = 0;
        if (m_data)
            std::memcpy(&v, m_data - 2 - sizeof(double) / sizeof(char16_t), sizeof v);
        return v;
    }

    friend bool operator==(const TextRef &a, QStringView b) { return a.view() == b; }
    friend bool operator==(const TextRef &a, const QString &b) { return a.view() == b; }
    friend bool operator==(const TextRef &a, const TextRef &b)
    {
        return a.m_data == b.m_data || a.view() == b.view();
    }

private:
    friend class TextStore;
    // Just after the length, kept as two UTF-16 units (low, high) before the characters.
    const char16_t *m_data = nullptr;
};

// The characters of a report's texts in large blocks that never move or shrink while the report
// lives: the pages hold TextRefs into them, and no page's texts are freed and made again.
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore &) = delete;
    TextStore &operator=(const TextStore &) = delete;

    // `number`, when given, is kept before the characters (for TextRef::numberBefore).
    TextRef add(QStringView text, const double *number = nullptr);
    // Bytes of the blocks taken.
    std::size_t bytes() const { return m_bytes; }

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_free = nullptr;
    std::size_t m_left = 0; // units left in the last block
    std::size_t m_next = 4096; // units of the next block
    std::size_t m_bytes = 0;
};

// 48 bytes: what a kind does not use shares its room with what another does, and a number
// shown is kept with its text.
struct Primitive
{
    enum Kind : quint8 { Text, Line, Rect, Shape, Picture };
    // Text flags.
    enum : quint8 {
        AlignRight = 1,
        AlignCenter = 2,
        AlignBlock = 3,
        HAlignMask = 3,
        VAlignBottom = 4,
        VAlignCenter = 8,
        VAlignMask = 12,
        WordWrap = 16,
        HasNumber = 32,
        // Text drawn with the styles of `image`, an index in richTexts.
        Html = 64
    };

    Kind kind = Text;
    // Text: the flags above; Shape: the form (Shape::Form); Line and Rect: the pen style.
    quint8 flags = 0;
    quint16 font = 0; // Text: index in fonts
    quint16 format = 0; // Text with a number: index in formats + 1
    QRgb color = 0; // text, line or frame colour (alpha 0: no frame)
    union {
        QRgb fill = 0; // Rect and Shape; alpha 0: no fill
        qint32 image; // Picture: index in images; Text with Html: index in richTexts
    };
    float x = 0, y = 0, w = 0, h = 0; // a line runs from (x, y) to (x + w, y + h)
    union {
        float penWidth = 0; // Line, Rect and Shape
        float textWidth; // Text: one line's width as measured when prepared; < 0 unknown
    };
    TextRef text;

    QRectF rect() const { return QRectF(x, y, w, h); }
    // Text with HasNumber: the value shown, for spreadsheets.
    double number() const
    {
        return kind == Text && (flags & HasNumber) ? text.numberBefore() : 0;
    }
};

// One printed band: where it stands on the page and which primitives it gave.
struct PreparedBand
{
    BandKind kind = BandKind::MasterData;
    float top = 0;
    float height = 0;
    quint32 first = 0;
    quint32 count = 0;
};

// Styled stretches of a text (from simple HTML tags): bold, italic, underline, a colour.
struct RichText
{
    struct Span
    {
        int start = 0;
        int length = 0;
        quint8 style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
        QRgb color = 0; // alpha 0: the text's own colour
    };
    std::vector<Span> spans;
};

// A text with the simple tags <b> <i> <u> <s> <font color=…> <br> (and &lt; &gt; &amp; &quot;
// &nbsp;): `plain` gets the text without tags, line breaks for <br>; other tags are dropped.
// No spans when the text has no styles.
RichText parseSimpleHtml(const QString &tagged, QString *plain);

struct PreparedPage
{
    double widthMm = 210;
    double heightMm = 297;
    bool landscape = false;
    bool dotMatrix = false;
    // Empty while the page is packed: PreparedReport::page gives them.
    std::vector<Primitive> items;
    std::vector<PreparedBand> bands;
    // The page's primitives, bands and texts compressed (PreparedReport::compact); empty while
    // the page is held as it was made.
    QByteArray packed;

    bool isPacked() const { return !packed.isEmpty(); }
    double widthPx() const { return widthMm * 96.0 / 25.4; }
    double heightPx() const { return heightMm * 96.0 / 25.4; }
    // The page's paper for a printer or PDF writer, turned when it is wider than high.
    QPageLayout pageLayout() const;
};

class PreparedReport
{
public:
    // The paper of each page; read items and bands through page(), as a page may be packed.
    std::vector<PreparedPage> pages;
    std::vector<Font> fonts;
    std::vector<QImage> images;
    std::vector<DisplayFormat> formats;
    std::vector<RichText> richTexts;
    // The pages' texts; shared by copies of the report.
    std::shared_ptr<TextStore> texts = std::make_shared<TextStore>();
    // The preparation was stopped: the pages are those made until then.
    bool stopped = false;

    int pageCount() const { return int(pages.size()); }
    // Page `index` with its items and bands. A packed page is unpacked into a small cache of
    // the pages asked for last: the reference holds until several other pages were asked for.
    // Not for two threads at once.
    const PreparedPage &page(int index) const;
    // Packs every page, so that a long report holds about what its PDF does; its texts then
    // live in the packed pages. Pages shown, printed or exported are unpacked as they are asked
    // for and give the same output as before.
    void compact();
    // A copy with every page as it was made, its texts its own.
    PreparedReport unpacked() const;
    // Bytes held by the pages, their texts and pictures.
    std::size_t memoryBytes() const;

    // Paints page `index` into `target` (device coordinates of the painter): the page's 96-dpi
    // pixels scaled to the target's width.
    void paintPage(QPainter &painter, int index, const QRectF &target) const;
    // Every page (or the printer's page range) on the printer, each at its own paper size.
    // `progress` is told after each page; false stops the print (the job is aborted).
    void print(
        QPrinter &printer, const std::function<bool(int done, int total)> &progress = {}) const;
    // A page drawn at `dpi` on white.
    QImage pageImage(int index, double dpi) const;

    // Texts of a page in reading order (top to bottom, left to right).
    QStringList pageTexts(int index) const;
    // First page at or after `from` whose texts contain `text` (no case); -1 when none.
    int findText(const QString &text, int from = 0) const;

private:
    // Pages unpacked last, each with its own texts; a copy of the report starts with none.
    struct PageCache
    {
        struct Entry
        {
            int index = -1;
            quint64 used = 0;
            PreparedPage page;
            std::unique_ptr<TextStore> texts;
        };
        static constexpr std::size_t Size = 8;
        std::vector<std::unique_ptr<Entry>> entries;
        quint64 clock = 0;

        PageCache() = default;
        PageCache(const PageCache &) { }
        PageCache &operator=(const PageCache &)
        {
            entries.clear();
            return *this;
        }
        PageCache(PageCache &&) = default;
        PageCache &operator=(PageCache &&) = default;
    };
    mutable PageCache m_cache;
};

class Renderer;

// Paints page after page on one painter (an export, a print), resolving the report's fonts once
// rather than again for every page.
class PagePainter
{
public:
    PagePainter(QPainter &painter, const PreparedReport &report);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // As PreparedReport::paintPage.
    void paint(int index, const QRectF &target);

private:
    QPainter &m_painter;
    const PreparedReport &m_report;
    std::unique_ptr<Renderer> m_renderer;
};

} // namespace report
