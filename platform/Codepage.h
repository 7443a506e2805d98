#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// Text in Windows-1252, the 8-bit code page that stands for the system's code page, so files
/// written on Windows read the same. The five bytes the code page leaves undefined (0x81, 0x8D,
/// 0x8F, 0x90, 0x9D) map to the control characters of the same number, as Windows maps them.
QString fromWindows1252(const QByteArray &bytes);

/// The text in Windows-1252; a character the code page cannot hold becomes "?".
QByteArray toWindows1252(const QString &text);

} // namespace platform
