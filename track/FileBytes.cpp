#include "track/FileBytes.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace track {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// How much of the file is looked at before the rest is read.
constexpr size_t kStartBytes = 4096;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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

FileBytes::FileBytes(const QString &path,
                     const std::function<void(size_t read, size_t size)> &progress) {
    const QFileInfo info(path);
    if (!info.exists())
        throw platform::Exception(QStringLiteral("The file does not exist: %1").arg(path));
    if (info.isDir())
        throw platform::Exception(
            QStringLiteral("The path names a folder, not a file: %1").arg(path));
    // Not blocking: opening a FIFO for reading would wait for a writer for ever.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        unreadable(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        unreadable(path, errno);
    if (!S_ISREG(st.st_mode))
        throw platform::Exception(QStringLiteral("The path names no regular file: %1").arg(path));
    if (st.st_size <= 0)
        return;
    const auto size = static_cast<size_t>(st.st_size);
    if (size > availableMemory())
        throw std::bad_alloc();
    // Memory of its own in huge pages where the kernel grants them: on these virtual machines
    // every first touch of a 4 KB page is expensive, and a track file is read in one go.
    m_mapped = (size + kHugePage - 1) / kHugePage * kHugePage;
    void *block =
        mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        m_mapped = 0;
        throw std::bad_alloc();
    }
    madvise(block, m_mapped, MADV_HUGEPAGE);
    m_data = static_cast<char *>(block);
    try {
        // The start first: a file that is no XML is refused before the rest is read.
        readUpTo(fd.get(), std::min(size, kStartBytes), path);
        if (!looksLikeXml(bytes()))
            throw platform::Exception(
                QStringLiteral("The file is not an XML document: %1").arg(path));
        if (m_size == kStartBytes)
            readUpTo(fd.get(), size, path, progress);
    } catch (...) {
        munmap(m_data, m_mapped);
        m_data = nullptr;
        m_size = 0;
        throw;
    }
}

void FileBytes::readUpTo(int fd, size_t size, const QString &path, const Progress &progress) {
    // Slices of the whole only when someone listens: 16 MB take some tens of milliseconds.
    const size_t slice = progress ? size_t(16) << 20 : size;
    while (m_size < size) {
        const ssize_t n = ::read(fd, m_data + m_size, std::min(slice, size - m_size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            unreadable(path, errno);
        if (n == 0)
            break; // the file shrank since it was opened: the reader sees where it ends
        m_size += static_cast<size_t>(n);
        if (progress)
            progress(m_size, size);
    }
}

FileBytes::~FileBytes() {
    if (m_data)
        munmap(m_data, m_mapped);
}

} // namespace track
