/*
 * Wraps iconv in a Converter that owns one conversion descriptor. It runs the whole input through
 * the descriptor into a 4 KiB buffer that is emptied into the output after every call. At an
 * unconvertible point it writes "?" and skips ahead: encode skips a whole UTF-8 sequence, decode a
 * single byte. decodeUtf8OrWindows1254 tries strict UTF-8 first and decodes as CP1254 only when
 * that fails.
 */
#include "platform/sys/CodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace sys {

namespace {

class Converter
{
public:
    // codePage is used only in the error text. iconv_open signals failure with (iconv_t)-1.
    Converter(const char *to, const char *from, const char *codePage)
    {
        m_cd = iconv_open(to, from);
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw CodePageError(QStringLiteral("Bilinmeyen kod sayfası: \"%1\"")
                                    .arg(QString::fromLatin1(codePage ? codePage : ""))
                                    .toStdString());
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts `in`; where a sequence cannot be converted, `replacement` goes out and the
    // input moves on by the size `skip` gives for the sequence at that point.
    template <typename Skip>
    QByteArray run(const QByteArray &in, const QByteArray &replacement, Skip skip)
    {
        QByteArray out;
        out.reserve(in.size() + 16);
        // iconv takes a non-const input pointer; the cast is needed for that parameter type.
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        char buffer[4096];
        while (srcLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            // iconv advances src and dst and lowers both counters, even when it stops early. The
            // part converted before the stop is appended first.
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, qsizetype(dst - buffer));
            if (r != size_t(-1))
                continue;
            // E2BIG only means the buffer filled up, so the loop goes round again with an empty
            // buffer.
            if (errno == E2BIG)
                continue;
            // EILSEQ: not representable; EINVAL: cut short at the end.
            out.append(replacement);
            // An incomplete sequence at the end drops the rest of the input. Otherwise skip is
            // capped at the bytes left.
            const size_t n = errno == EINVAL ? srcLeft : std::min(srcLeft, skip(src, srcLeft));
            src += n;
            srcLeft -= n;
            // Resets the descriptor's shift state, so a half-read sequence does not affect what
            // follows the skip.
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state the target needs.
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

// The length comes from the lead byte: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4 (0xC3
// gives 2). A continuation or invalid byte counts as 1, and the result is capped at the bytes
// left.
size_t utf8SequenceLength(const char *p, size_t left)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, left);
}

} // namespace

QByteArray encode(const QString &text, const char *codePage)
{
    Converter c(codePage, "UTF-8", codePage);
    return c.run(text.toUtf8(), QByteArrayLiteral("?"), utf8SequenceLength);
}

QString decode(const QByteArray &bytes, const char *codePage)
{
    Converter c("UTF-8", codePage, codePage);
    return QString::fromUtf8(
        c.run(bytes, QByteArrayLiteral("?"), [](const char *, size_t) { return size_t(1); }));
}

QString decodeUtf8OrWindows1254(const QByteArray &bytes)
{
    // The byte-order mark is dropped before the check. A stateless decoder judges the whole buffer
    // in one call, so hasError covers all of it.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? decode(body, "CP1254") : text;
}

bool codePageKnown(const char *codePage)
{
    // A null or empty name is unknown without asking iconv. Only the UTF-8-to-codePage direction
    // is tested.
    if (!codePage || !*codePage)
        return false;
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

} // namespace sys
