#include "platform/TextFile.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"

#include <QDir>
#include <QSaveFile>

namespace platform {
namespace {

bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error) {
    QSaveFile file(fileName);
    // A folder that lets us replace the file but not create a temporary one beside it.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every byte reaches the file inside write(): commit() does not see a
    // buffer that fails to reach a full disk, and would put the short file in place.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                   file.write(bytes) == bytes.size() && file.flush() &&
                   file.error() == QFileDevice::NoError;
    if (written)
        written = file.commit();
    // The system's reason ("No space left on device"), before cancelling puts its own there.
    if (!written && error)
        *error = file.errorString();
    if (!written)
        file.cancelWriting();
    return written;
}

} // namespace

void saveLines(const QString &fileName, const QStringList &lines, TextEncoding encoding) {
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = encoding == TextEncoding::Utf8 ? text.toUtf8() : toWindows1252(text);
    QString error;
    if (!writeWhole(fileName, bytes, &error))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), error));
}

QByteArray withCrLfLines(const QByteArray &text) {
    QByteArray lines;
    lines.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text.at(end) != '\r' && text.at(end) != '\n')
            ++end;
        lines.append(text.constData() + start, end - start);
        lines.append("\r\n", 2);
        if (end + 1 < size && text.at(end) == '\r' && text.at(end + 1) == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool saveBytes(const QString &fileName, const QByteArray &bytes, QString *error) {
    return writeWhole(fileName, bytes, error);
}

} // namespace platform
