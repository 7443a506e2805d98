#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

enum class TextEncoding {
    Utf8,        ///< UTF-8 without a byte-order mark
    Windows1252, ///< the 8-bit code page of Windows files
};

/// Writes the lines into the file, replacing it; every line, the last included, ends with
/// CR LF. Throws platform::Exception ("Cannot create file ...") when it cannot be written;
/// the file is then left as it was.
void saveLines(const QString &fileName, const QStringList &lines, TextEncoding encoding);

/// The text's lines, split at CR LF, CR or LF, each followed by CR LF; a line break at the
/// very end makes no empty line, and empty text stays empty.
QByteArray withCrLfLines(const QByteArray &text);

/// Writes the bytes into the file, replacing it whole (another writer never sees half of
/// it); false when it cannot be written, with the reason in `error` when given. A write
/// that does not complete (a full disk) leaves the file as it was.
bool saveBytes(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
