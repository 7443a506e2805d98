/*
 * Finds where the running program lives and where it may write, and gives each running process a
 * cache folder of its own. writeFolders() builds its paths anew on every call from
 * programFilePath() and claimedCacheName(), which only CacheFolderClaim sets and clears. claim()
 * clears the name so that writeFolders() yields the default folder, then locks "cache",
 * "cache-2"... beside it until one lock holds; the destructor clears the name again, so later
 * paths fall back to "cache".
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {
QString &overridePath() {
    static QString path;
    return path;
}

// The name of the cache folder this process has claimed; empty while it holds none.
QString &claimedCacheName() {
    static QString name;
    return name;
}

// Weak, so claim() can hand back the claim still held elsewhere in the process without keeping it
// alive itself; once every holder lets go, the next call claims anew.
std::weak_ptr<CacheFolderClaim> &heldClaim() {
    static std::weak_ptr<CacheFolderClaim> claim;
    return claim;
}

const QString kCacheName = QStringLiteral("cache");
constexpr int kMostInstances = 100;

// Opens the folder, creating it, and locks it for this process; -1 when another process
// holds it (or it cannot be made).
int lockFolder(const QString &folder) {
    QDir().mkpath(folder);
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Non-blocking and exclusive: a folder locked by any other holder makes flock fail at once
    // instead of waiting. The lock lasts until this descriptor is closed or the process ends, and
    // O_CLOEXEC keeps programs started from here from inheriting it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

} // namespace

QString programFilePath() {
    if (!overridePath().isEmpty())
        return overridePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Reached before an application object exists: the link names the executable itself.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

WriteFolders writeFolders() {
    const QString program = QFileInfo(programFilePath()).absolutePath() + QLatin1Char('/');
    const QString cache =
        (claimedCacheName().isEmpty() ? kCacheName : claimedCacheName()) + QLatin1Char('/');
    if (::access(QFile::encodeName(program).constData(), W_OK) == 0)
        return {program, program + cache, true};
    const QString own = QStringLiteral("/Vortelan/");
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + own,
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + own + cache,
            false};
}

std::shared_ptr<CacheFolderClaim> CacheFolderClaim::claim() {
    if (std::shared_ptr<CacheFolderClaim> held = heldClaim().lock())
        return held;
    std::shared_ptr<CacheFolderClaim> claim(new CacheFolderClaim);
    claimedCacheName().clear();
    QString base = writeFolders().cache;
    // Drops "cache/" (the name plus its slash, six characters) to leave the folder the numbered
    // names sit in.
    base.chop(kCacheName.size() + 1);
    for (int n = 1; n <= kMostInstances && claim->m_descriptor < 0; ++n) {
        const QString name = n == 1 ? kCacheName : kCacheName + QStringLiteral("-%1").arg(n);
        claim->m_descriptor = lockFolder(base + name);
        if (claim->m_descriptor >= 0)
            claimedCacheName() = name;
    }
    // With no folder to be had, the program goes on with the usual one, as before.
    heldClaim() = claim;
    return claim;
}

CacheFolderClaim::~CacheFolderClaim() {
    claimedCacheName().clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void setProgramFileOverride(const QString &fullPath) {
    overridePath() = fullPath;
}

QString picturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    folder = QDir(folder).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace platform
