/*
 * Maps a whole file read-only into memory and unmaps it on destruction, after refusing missing
 * paths, folders and files that cannot be opened.
 */
#include "track/MappedFile.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>

namespace track {

MappedFile::MappedFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw platform::Exception(QStringLiteral("The file does not exist: %1").arg(path));
    if (info.isDir())
        throw platform::Exception(
            QStringLiteral("The path names a folder, not a file: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(
            QStringLiteral("The file cannot be read: %1 (%2)").arg(path, file.errorString()));
    const qint64 size = file.size();
    // An empty file is not mapped: m_data stays null and bytes() returns an empty view.
    if (size <= 0)
        return;
    m_size = static_cast<size_t>(size);
    // Populating at once costs far fewer page faults than touching the pages one by one.
    void *data = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0);
    if (data == MAP_FAILED) {
        m_size = 0;
        throw platform::Exception(QStringLiteral("The file cannot be read: %1").arg(path));
    }
    // The QFile closes when the constructor returns; the mapping stays valid after its descriptor
    // is closed.
    m_data = data;
}

MappedFile::~MappedFile() {
    if (m_data)
        munmap(m_data, m_size);
}

} // namespace track
