/*
 * Wraps the SANE C API for the scanner screens. Two globals track whether sane_init has run and
 * how many device handles are open, so devices() restarts SANE to re-read its configuration only
 * while no Session holds a handle. A Session opens one device and reads its option descriptors
 * into Option values. setOption finds an option again by name and writes it, and acquire runs a
 * single-pass scan into a QImage. cropWhiteBorder trims a scanned image to its dark content.
 */
#include "platform/scan/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <vector>

namespace scan {

namespace {

// Set only after sane_init succeeds, and cleared by restart.
bool g_initialised = false;
// Open Session handles; while any exists, sane_exit would pull SANE out from under them.
int g_open = 0;

void initialise()
{
    if (g_initialised)
        return;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        throw ScanError("SANE başlatılamadı");
    g_initialised = true;
}

// Starts SANE anew, so its configuration and device list are read again.
void restart()
{
    // With a session open, SANE is left running and the device list is the one it already knows.
    if (g_initialised && g_open == 0) {
        sane_exit();
        g_initialised = false;
    }
    initialise();
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString statusText(SANE_Status status)
{
    return text(sane_strstatus(status));
}

// The message is the caller's text, then ": " and SANE's own description of the status.
[[noreturn]] void fail(const QString &what, SANE_Status status)
{
    throw ScanError((what + QStringLiteral(": ") + statusText(status)).toStdString());
}

} // namespace

QString Device::label() const
{
    QString out = (vendor + u' ' + model).trimmed();
    // With vendor and model both empty, the label is just the device name; otherwise the name
    // follows in parentheses.
    return out.isEmpty() ? name : out + QStringLiteral(" (") + name + u')';
}

QList<Device> devices()
{
    QList<Device> out;
    try {
        restart();
    } catch (const ScanError &) {
        // A SANE that cannot start yields an empty list instead of an exception.
        return out;
    }
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    // SANE ends the device array with a null pointer.
    for (int i = 0; list[i]; ++i)
        out << Device { text(list[i]->name), text(list[i]->vendor), text(list[i]->model),
            text(list[i]->type) };
    return out;
}

Session::Session(const QString &deviceName)
    : m_name(deviceName)
{
    // May throw ScanError; if sane_open fails after it, fail throws, g_open stays unchanged and no
    // handle is stored.
    initialise();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(deviceName.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        fail(QStringLiteral("Tarayıcı açılamadı (") + deviceName + u')', status);
    m_handle = handle;
    ++g_open;
}

Session::~Session()
{
    // Only a handle that actually opened was counted, so only it is uncounted.
    if (m_handle) {
        sane_close(static_cast<SANE_Handle>(m_handle));
        --g_open;
    }
}

QList<Option> Session::options() const
{
    QList<Option> out;
    auto *handle = static_cast<SANE_Handle>(m_handle);
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the descriptors run from 1 to
    // count - 1.
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return out;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, i);
        if (!d)
            continue;
        Option o;
        o.index = i;
        o.name = text(d->name);
        o.title = text(d->title);
        o.description = text(d->desc);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        switch (d->type) {
        case SANE_TYPE_BOOL:
            o.type = Option::Type::Bool;
            break;
        case SANE_TYPE_INT:
            o.type = Option::Type::Int;
            break;
        case SANE_TYPE_FIXED:
            o.type = Option::Type::Fixed;
            break;
        case SANE_TYPE_STRING:
            o.type = Option::Type::String;
            break;
        case SANE_TYPE_BUTTON:
            o.type = Option::Type::Button;
            break;
        // Group and any type not named above map to Group, which the dialog shows as a heading.
        default:
            o.type = Option::Type::Group;
            break;
        }
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            const SANE_Range *r = d->constraint.range;
            o.hasRange = true;
            const bool fixed = d->type == SANE_TYPE_FIXED;
            // Fixed ranges are converted from SANE's fixed-point words to doubles; Int ranges are
            // copied as they are.
            o.minimum = fixed ? SANE_UNFIX(r->min) : r->min;
            o.maximum = fixed ? SANE_UNFIX(r->max) : r->max;
            o.step = fixed ? SANE_UNFIX(r->quant) : r->quant;
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            for (int k = 0; d->constraint.string_list[k]; ++k)
                o.choices << text(d->constraint.string_list[k]);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            const SANE_Word *w = d->constraint.word_list;
            // A word list's first word is its length: {3, 100, 200, 300} gives the three choices
            // "100", "200" and "300".
            for (int k = 1; k <= w[0]; ++k)
                o.choices << (d->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(w[k]))
                                                         : QString::number(w[k]));
        }
        // Only single values are shown; vectors (gamma tables) keep the device's own.
        const bool single = d->size == int(sizeof(SANE_Word)) || d->type == SANE_TYPE_STRING;
        if (o.active && single && d->type != SANE_TYPE_BUTTON && d->type != SANE_TYPE_GROUP) {
            // At least one word, plus a zero byte after it, so a string that fills d->size still
            // ends.
            std::vector<char> buffer(size_t(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) + 1, 0);
            if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr)
                == SANE_STATUS_GOOD) {
                SANE_Word word = 0;
                // Only the first word is used for Bool, Int and Fixed; a string reads the whole
                // buffer instead.
                std::memcpy(&word, buffer.data(), sizeof word);
                switch (d->type) {
                case SANE_TYPE_BOOL:
                    o.value = word != 0;
                    break;
                case SANE_TYPE_INT:
                    o.value = int(word);
                    break;
                case SANE_TYPE_FIXED:
                    o.value = SANE_UNFIX(word);
                    break;
                case SANE_TYPE_STRING:
                    o.value = QString::fromUtf8(buffer.data());
                    break;
                default:
                    break;
                }
            }
        } else if (!single) {
            // Vector options cannot be shown, so they are marked unsettable and the dialog leaves
            // them out.
            o.settable = false;
        }
        out << o;
    }
    return out;
}

bool Session::setOption(const QString &name, const QVariant &value)
{
    auto *handle = static_cast<SANE_Handle>(m_handle);
    // The options are read again on each call, so settable and active reflect the device after any
    // earlier set that changed them.
    for (const Option &o : options()) {
        if (o.name != name)
            continue;
        if (!o.settable || !o.active)
            return false;
        // Used only for the string's size.
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handle, o.index);
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Int info = 0;
        switch (o.type) {
        case Option::Type::Bool: {
            SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
            status = sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, &w, &info);
            break;
        }
        case Option::Type::Int: {
            // Goes through double because a combo gives text: "300" becomes 300, and "150.7" is
            // truncated to 150.
            SANE_Word w = SANE_Word(value.toDouble());
            status = sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, &w, &info);
            break;
        }
        case Option::Type::Fixed: {
            SANE_Word w = SANE_FIX(value.toDouble());
            status = sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, &w, &info);
            break;
        }
        case Option::Type::String: {
            QByteArray bytes = value.toString().toUtf8();
            // The device's buffer must keep room for the ending zero: a size of 32 allows at most
            // 31 bytes.
            if (bytes.size() >= d->size)
                return false;
            std::vector<char> buffer(size_t(d->size), 0);
            std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
            status
                = sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
            break;
        }
        default:
            return false;
        }
        // The info flags, such as other options having changed, are not passed on.
        return status == SANE_STATUS_GOOD;
    }
    return false;
}

QImage Session::acquire(const Progress &progress)
{
    auto *handle = static_cast<SANE_Handle>(m_handle);
    // The guard calls sane_cancel on every way out: after EOF, on each throw and on a stop from
    // progress.
    struct Cancel
    {
        SANE_Handle h;
        ~Cancel() { sane_cancel(h); }
    } cancel { handle };
    SANE_Status status = sane_start(handle);
    if (status != SANE_STATUS_GOOD)
        fail(QStringLiteral("Tarama başlatılamadı"), status);
    SANE_Parameters p;
    status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        fail(QStringLiteral("Tarama bilgisi alınamadı"), status);
    // Only one-pass gray or RGB frames are handled; separate red, green and blue passes are
    // refused.
    if (!p.last_frame || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB))
        throw ScanError("Bu tarayıcının çok geçişli tarama biçimi desteklenmiyor");
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        throw ScanError("Desteklenmeyen renk derinliği");
    const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    // -1 when the device does not know its line count ahead, as some scanners only learn it while
    // reading.
    const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : -1;

    QByteArray data;
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("Tarama okunamadı"), status);
        data.append(reinterpret_cast<const char *>(buffer.data()), got);
        if (progress) {
            const int percent
                = expected > 0 ? int(std::min<qint64>(100, data.size() * 100 / expected)) : -1;
            if (!progress(percent))
                throw ScanError("Tarama durduruldu");
        }
    }
    // Integer division drops a trailing partial line.
    const int lines = int(data.size() / p.bytes_per_line);
    if (lines <= 0 || p.pixels_per_line <= 0)
        throw ScanError("Tarayıcı görüntü göndermedi");
    QImage image(p.pixels_per_line, lines,
        channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // 16-bit samples keep only their high byte, and SANE sends them in host byte order, hence the
    // endian test.
    const int step = p.depth == 16 ? 2 : 1;
    for (int y = 0; y < lines; ++y) {
        const auto *in
            = reinterpret_cast<const uchar *>(data.constData()) + qint64(y) * p.bytes_per_line;
        uchar *out = image.scanLine(y);
        // Bits are read most significant first: x = 10 reads byte 1 with mask 0x20.
        if (p.depth == 1) {
            // One bit a pixel, 1 for black.
            for (int x = 0; x < p.pixels_per_line * channels; ++x)
                out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        } else {
            for (int x = 0; x < p.pixels_per_line * channels; ++x)
                out[x] = step == 2 ? in[x * 2 + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0)] : in[x];
        }
    }
    // The final 100 is sent even after a complete read, and its answer is ignored.
    if (progress)
        progress(100);
    return image;
}

// Finds the bounding box of every pixel darker than threshold in a grayscale copy, then crops the
// original, keeping its colour.
QImage cropWhiteBorder(const QImage &image, int threshold)
{
    if (image.isNull())
        return image;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int top = gray.height(), bottom = -1, left = gray.width(), right = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] < threshold) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // No pixel darker than threshold: the image comes back unchanged.
    if (bottom < 0)
        return image;
    // Dark pixels from x 10 to 89 give a width of 80.
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

} // namespace scan
