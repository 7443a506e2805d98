#include "track/FileBytes.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace track {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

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

} // namespace

FileBytes::FileBytes(const QString &path,
                     const std::function<void(size_t read, size_t size)> &progress) {
    const QFileInfo info(path);
    if (!info.exists())
        throw platform::Exception(QStringLiteral("The file does not exist: %1").arg(path));
    if (info.isDir())
        throw platform::Exception(
            QStringLiteral("The path names a folder, not a file: %1").arg(path));
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        unreadable(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        unreadable(path, errno);
    if (st.st_size <= 0)
        return;
    const auto size = static_cast<size_t>(st.st_size);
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
    // Slices of the whole only when someone listens: 16 MB take some tens of milliseconds.
    const size_t slice = progress ? size_t(16) << 20 : size;
    while (m_size < size) {
        const ssize_t n = ::read(fd.get(), m_data + m_size, std::min(slice, size - m_size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            munmap(m_data, m_mapped);
            m_data = nullptr;
            unreadable(path, error);
        }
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
