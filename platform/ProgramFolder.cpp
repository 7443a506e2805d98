#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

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

void setProgramFileOverride(const QString &fullPath) {
    overridePath() = fullPath;
}

} // namespace platform
