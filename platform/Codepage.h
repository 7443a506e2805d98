#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// The text in Windows-1252, the 8-bit code page of files that Windows programs exchange.
/// A character the code page lacks becomes "?".
QByteArray toWindows1252(const QString &text);

/// Windows-1252 bytes as text. The five bytes the code page leaves undefined (0x81, 0x8D,
/// 0x8F, 0x90, 0x9D) become the characters of the same number, as Windows reads them.
QString fromWindows1252(const QByteArray &bytes);

} // namespace platform
