#pragma once

#include <QString>
#include <QStringList>

namespace platform {

enum class TextEncoding {
    Utf8,        ///< UTF-8 without a byte-order mark
    Windows1252, ///< the 8-bit code page of Windows files
};

/// Writes the lines into the file, replacing it; every line, the last included, ends with
/// CR LF. Throws platform::Exception ("Cannot create file ...") when it cannot be written.
void saveLines(const QString &fileName, const QStringList &lines, TextEncoding encoding);

} // namespace platform
