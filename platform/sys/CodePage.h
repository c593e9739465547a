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

} // namespace sys
