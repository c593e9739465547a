#pragma once
// Conversion to and from the byte code pages that raw printers and old files use ("CP857",
// "CP1254", any name iconv knows). A character the code page lacks becomes '?'.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace sys {

class CodePageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throw CodePageError when the code page name is unknown.
QByteArray encode(const QString &text, const char *codePage);
QString decode(const QByteArray &bytes, const char *codePage);
bool codePageKnown(const char *codePage);

// The text of a file written by this station or by the Windows programs: UTF-8 (a byte-order
// mark is dropped) when the bytes are valid UTF-8, else Windows-1254.
QString decodeUtf8OrWindows1254(const QByteArray &bytes);

} // namespace sys
