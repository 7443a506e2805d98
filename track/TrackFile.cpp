#include "track/TrackFile.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace track {
namespace {

[[noreturn]] void unreadable(const QString &path, int error) {
    throw platform::Exception(QStringLiteral("The file cannot be read: %1 (%2)")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// What the system can still hand out without swapping; no limit when it does not say.
size_t availableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::numeric_limits<size_t>::max();
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        const qulonglong kilobytes = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
        if (ok)
            return static_cast<size_t>(kilobytes) * 1024;
    }
    return std::numeric_limits<size_t>::max();
}

// An XML document (in UTF-8 or UTF-16, with or without a byte-order mark) starts with "<",
// after blanks at most.
bool looksLikeXml(std::string_view start) {
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    else if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF")
        start.remove_prefix(2);
    for (char c : start) {
        if (c == '<')
            return true;
        // UTF-16 carries a zero byte beside every ASCII character.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0')
            return false;
    }
    return false;
}

} // namespace

TrackFile::TrackFile(const QString &path) : m_path(path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw platform::Exception(QStringLiteral("The file does not exist: %1").arg(path));
    if (info.isDir())
        throw platform::Exception(
            QStringLiteral("The path names a folder, not a file: %1").arg(path));
    // Not blocking: opening a FIFO for reading would wait for a writer for ever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        unreadable(path, errno);
    try {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            unreadable(path, errno);
        if (!S_ISREG(st.st_mode))
            throw platform::Exception(
                QStringLiteral("The path names no regular file: %1").arg(path));
        if (st.st_size <= 0)
            return;
        m_size = static_cast<size_t>(st.st_size);
        // A track's records take more memory than its file: one that does not fit is refused
        // before it is read.
        if (m_size > availableMemory())
            throw std::bad_alloc();
        // The start first: a file that is no XML is refused before the rest is read.
        while (m_startBytes < std::min(m_size, kStartBytes)) {
            const size_t n = read(m_start + m_startBytes, kStartBytes - m_startBytes);
            if (n == 0)
                break;
            m_startBytes += n;
        }
        if (!looksLikeXml(start()))
            throw platform::Exception(
                QStringLiteral("The file is not an XML document: %1").arg(path));
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

TrackFile::~TrackFile() {
    ::close(m_fd);
}

size_t TrackFile::read(char *into, size_t room) {
    const size_t wanted = std::min(room, m_size - m_read);
    for (;;) {
        if (wanted == 0)
            return 0;
        const ssize_t n = ::read(m_fd, into, wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            unreadable(m_path, errno);
        m_read += static_cast<size_t>(n);
        return static_cast<size_t>(n); // 0: the file shrank since it was opened
    }
}

} // namespace track
