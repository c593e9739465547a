#pragma once
// Printer codes in template lines and the raw print of a list of lines to a dot-matrix printer.

#include <QByteArray>
#include <QString>
#include <QStringList>

// "<027015>" becomes ESC and the character 15 followed by blanks, so printed columns stay put.
// A group that is not a number shows the format message and ends that span.
void ConvertPrinterCodes(QString &line);

struct RawPrintSettings
{
    bool condensed = true; // "DOS Çıktısında Dar Yazı Komutu Gönder"
    int pageLength = 55; // "DOS Çıktı Satır Sayısı"; 0, 1 or 2: no paging
    bool formFeedAtEnd = true; // "Sayfa Sonu Komutu Gonder"

    static RawPrintSettings read(); // from the computer's "Printer" section
};

// Pages the lines: condensed mode, form feeds with the captions repeated, the closing form feed.
QStringList LayoutRawPrintLines(
    QStringList lines, QString caption, QString ruler, const RawPrintSettings &settings);
// The bytes of the work file: the printer's OEM code page, CR LF after each line.
QByteArray EncodeRawPrintLines(const QStringList &lines);
// The first "DokumN.Txt" in the folder that opens for writing; empty after a bounded number of
// tries.
QString ChooseRawWorkFile(const QString &folder, int attempts = 100);

// Prints on the named queue; false (and a message) when the work file or the print fails.
bool PrintLinesRaw(const QStringList &lines, const QString &caption, const QString &ruler,
    const QString &printerName);
