#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {
namespace {
QString &overridePath() {
    static QString path;
    return path;
}
} // namespace

QString programFilePath() {
    if (!overridePath().isEmpty())
        return overridePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

WriteFolders writeFolders() {
    const QString program = QFileInfo(programFilePath()).absolutePath() + QLatin1Char('/');
    if (::access(QFile::encodeName(program).constData(), W_OK) == 0)
        return {program, program + QStringLiteral("cache/"), true};
    const QString own = QStringLiteral("/Vortelan/");
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + own,
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + own +
                QStringLiteral("cache/"),
            false};
}

void setProgramFileOverride(const QString &fullPath) {
    overridePath() = fullPath;
}

} // namespace platform
