#pragma once

#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

/// A small tmpfs mounted over a folder for as long as the object lives, to make writes fail
/// for lack of space the way a full disk does. Mounting needs root (CI runs as root); when
/// it cannot be mounted, mounted() is false and the test should skip.
class SmallFilesystem {
public:
    /// `inodes` (when above 0) bounds the files and folders it can hold.
    explicit SmallFilesystem(const QString &folder, int kilobytes = 512, int inodes = 0)
        : m_folder(QFile::encodeName(folder)) {
        QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (inodes > 0)
            options += ",nr_inodes=" + QByteArray::number(inodes);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~SmallFilesystem() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool mounted() const { return m_mounted; }

    /// Takes every byte still free with a file of its own; true once a write has failed
    /// with "no space left on device".
    bool fill() const {
        const QByteArray path = m_folder + "/~filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block, sizeof block);
            if (n > 0)
                continue;
            full = n < 0 && errno == ENOSPC;
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        // Also the last bytes of a partly used page.
        while (full && ::write(fd, block, 1) == 1) {
        }
        ::close(fd);
        return full;
    }

    /// Takes every inode still free with empty files of its own (~inode0, ~inode1...); true
    /// once creating one has failed with "no space left on device".
    bool fillInodes() const {
        for (int i = 0;; ++i) {
            const QByteArray path = m_folder + "/~inode" + QByteArray::number(i);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
