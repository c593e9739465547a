/*
 * Turns template lines into a raw dot-matrix print job. ConvertPrinterCodes rewrites bracketed
 * printer codes in one line, and LayoutRawPrintLines pages a list of lines by the computer's
 * "Printer" settings. EncodeRawPrintLines turns them into code-page bytes, and PrintLinesRaw
 * writes those bytes to a DokumN.Txt work file in the Temp folder and hands that file to TTranPrn
 * for the named printer. The settings are read again for each print.
 */
#include "output/RawPrint.h"

#include "core/SDM.h"
#include "output/Tranprn.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFile>

namespace {

// The code page every line of the work file is encoded in.
const char *const OemCodePage = "CP857";

// Gives the trimmed whole number, or def when the text is not one: " 12 " gives 12, "abc" gives
// def.
int toIntOr(const QString &text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

void ConvertPrinterCodes(QString &line)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'<', from);
        if (open < 0)
            return;
        const qsizetype close = line.indexOf(u'>', open);
        if (close < 0)
            return;
        // Spaces inside the brackets are ignored and the rest is read in groups of three digits,
        // so "<027 015>" gives 27 and 15; the last group may be shorter, so "<0270>" gives 27 and
        // 0.
        QString body = line.mid(open + 1, close - open - 1);
        body.remove(u' ');
        QString command;
        for (qsizetype i = 0; i < body.size(); i += 3) {
            bool ok = false;
            const int code = body.mid(i, 3).toInt(&ok);
            // A group that is not a number in 0..255 stops the span with the codes read before it;
            // the whole span is still blanked below.
            if (!ok || code < 0 || code > 255) {
                ui::showMessage(ui::MsgKind::Warning,
                    QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"));
                break;
            }
            command += QChar(code);
        }
        // The span is blanked to its own length and the command is put in front of it, so
        // "<027015>" at the start becomes the two code characters and eight blanks.
        const qsizetype spanLength = close - open + 1;
        line.replace(open, spanLength, QString(spanLength, u' '));
        line.insert(open, command);
        // Codes 060/062 put '<' or '>' into the line: go on past them so no new span forms.
        from = open + command.size();
    }
}

RawPrintSettings RawPrintSettings::read()
{
    // Without the system data module the defaults stand: condensed, 55 lines and a closing form
    // feed. Any stored text other than "1" turns a switch off, and a page length that is not a
    // number becomes 0, which turns paging off.
    RawPrintSettings s;
    if (!FSDM)
        return s;
    const QString sec = QStringLiteral("Printer");
    s.condensed = FSDM->ReadComputerConfig(sec,
                      QStringLiteral("DOS Çıktısında Dar Yazı Komutu Gönder"), QStringLiteral("1"))
        == QLatin1String("1");
    s.pageLength = toIntOr(FSDM->ReadComputerConfig(
                               sec, QStringLiteral("DOS Çıktı Satır Sayısı"), QStringLiteral("55")),
        0);
    s.formFeedAtEnd = FSDM->ReadComputerConfig(
                          sec, QStringLiteral("Sayfa Sonu Komutu Gonder"), QStringLiteral("1"))
        == QLatin1String("1");
    return s;
}

QStringList LayoutRawPrintLines(
    QStringList lines, QString caption, QString ruler, const RawPrintSettings &settings)
{
    if (lines.isEmpty())
        return lines;
    // The condensed command is added to the end of the first line.
    if (settings.condensed)
        lines[0] += QChar(15);
    // A page of one or two lines leaves no room for the captions: print without paging.
    const int n = settings.pageLength > 2 ? settings.pageLength : 0;
    // Without given captions, the first line from the fourth on that holds two dash runs with
    // blanks between them becomes the ruler, and the line above it becomes the caption; pages
    // before that line get no captions.
    bool captionsKnown = !caption.isEmpty() || !ruler.isEmpty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!captionsKnown && i > 2
            && (lines[i].contains(QLatin1String("-- --"))
                || lines[i].contains(QLatin1String("--  --")))) {
            caption = lines[i - 1];
            ruler = lines[i];
            captionsKnown = true;
        }
        // A form feed ends each line whose index is a multiple of n-1, but never the last line:
        // with n = 55 the first page ends after index 54. The inserted caption and ruler are
        // walked by the loop too, so they count toward the following page.
        if (n != 0 && i != 0 && i % (n - 1) == 0 && i != lines.size() - 1) {
            lines[i] += QChar(12);
            if (captionsKnown) {
                lines.insert(i + 1, caption);
                lines.insert(i + 2, ruler);
            }
        }
    }
    if (settings.formFeedAtEnd)
        lines << QString(QChar(12));
    return lines;
}

QByteArray EncodeRawPrintLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // Every line, the last one included, ends in CR LF.
        bytes += sys::encode(line, OemCodePage);
        bytes += "\r\n";
    }
    return bytes;
}

QString ChooseRawWorkFile(const QString &folder, int attempts)
{
    // Each try opens the file for writing, which empties it, and a name that fails to open is
    // passed over. With the default of 100 tries, Dokum0.Txt to Dokum99.Txt are tried in turn;
    // zero tries give an empty path.
    QDir().mkpath(folder);
    for (int n = 0; n < attempts; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("Dokum%1.Txt").arg(n));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return path;
    }
    return {};
}

bool PrintLinesRaw(const QStringList &lines, const QString &caption, const QString &ruler,
    const QString &printerName)
{
    // Nothing to print counts as printed, and no work file is made.
    if (lines.isEmpty())
        return true;
    const QString folder = FSDM ? FSDM->GetProgramFolder(QStringLiteral("Temp"))
                                : QDir::temp().filePath(QStringLiteral("Temp"));
    const QString path = ChooseRawWorkFile(folder);
    if (path.isEmpty()) {
        ui::showDetailedMessage(ui::MsgKind::Error,
            QStringLiteral("Yazıcı iş dosyası oluşturulamadı."), QDir::toNativeSeparators(folder));
        return false;
    }
    const QByteArray bytes
        = EncodeRawPrintLines(LayoutRawPrintLines(lines, caption, ruler, RawPrintSettings::read()));
    // The chosen file is opened again and written whole; a short write is a failure just like a
    // failed open. The file stays in the folder after the print.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        ui::showDetailedMessage(ui::MsgKind::Error, QStringLiteral("Yazıcı iş dosyası yazılamadı."),
            QDir::toNativeSeparators(path) + QStringLiteral(": ") + f.errorString());
        return false;
    }
    f.close();

    TTranPrn prn;
    prn.DefaultMessage = false;
    prn.FileName = path;
    prn.PrinterName = printerName;
    bool ok = false;
    {
        // The wait cursor shows only while the print layer works and is gone before any message.
        ui::WaitCursor wait;
        ok = prn.Print();
    }
    if (!ok)
        // The print layer's own code ("Error:OpenPrinter!") is a detail.
        ui::showDetailedMessage(ui::MsgKind::Error,
            QStringLiteral("Yazdırılamadı (%1).").arg(printerName), prn.lastError());
    return ok;
}
