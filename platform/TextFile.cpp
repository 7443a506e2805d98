#include "platform/TextFile.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"

#include <QDir>
#include <QSaveFile>

namespace platform {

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

    QSaveFile file(fileName);
    // A folder that lets us replace the file but not create a temporary one beside it.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace platform
