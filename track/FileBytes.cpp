#include "track/FileBytes.h"

#include "platform/BackgroundPrefault.h"
#include "track/TrackFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace track {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

FileBytes::FileBytes(const QString &path, const Progress &progress) {
    TrackFile file(path);
    read(file, progress, StopAtNul::No);
}

FileBytes::FileBytes(TrackFile &file, const Progress &progress, StopAtNul stop) {
    read(file, progress, stop);
}

// Ends the bytes after the first NUL at or after `from`; true when there is one.
bool FileBytes::endAtNul(size_t from, StopAtNul stop) {
    if (stop == StopAtNul::Byte) {
        const void *nul = std::memchr(m_data + from, 0, m_size - from);
        if (!nul)
            return false;
        m_size = static_cast<size_t>(static_cast<const char *>(nul) - m_data) + 1;
        return true;
    }
    for (size_t i = from & ~size_t(1); i + 1 < m_size; i += 2)
        if (m_data[i] == 0 && m_data[i + 1] == 0) {
            m_size = i + 2;
            return true;
        }
    return false;
}

void FileBytes::read(TrackFile &file, const Progress &progress, StopAtNul stop) {
    const size_t size = file.size();
    if (size == 0)
        return;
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
    const std::string_view start = file.start();
    std::memcpy(m_data, start.data(), start.size());
    m_size = start.size();
    const bool stops = stop != StopAtNul::No;
    if (m_size < TrackFile::kStartBytes || (stops && endAtNul(0, stop)))
        return;
    try {
        // The kernel backs the rest on another thread while the read copies into it, so the
        // copy mostly meets pages that are there already; only a slice ahead when the read
        // may end early, so that a file that is mostly a hole does not cost its size.
        platform::BackgroundPrefault prefault;
        if (!stops)
            prefault.start({{m_data + m_size, m_mapped - m_size}});
        // Slices of the whole only when someone listens or looks: 16 MB take some tens of
        // milliseconds.
        const size_t slice = progress || stops ? size_t(16) << 20 : size;
        while (m_size < size) {
            const size_t wanted = std::min(slice, size - m_size);
            if (stops && m_size + wanted < size)
                prefault.start(
                    {{m_data + m_size + wanted, std::min(slice, size - m_size - wanted)}});
            const size_t n = file.read(m_data + m_size, wanted);
            if (n == 0)
                break; // the file shrank since it was opened: the reader sees where it ends
            m_size += n;
            if (progress)
                progress(m_size, size);
            if (stops && endAtNul(m_size - n, stop))
                break;
        }
    } catch (...) {
        munmap(m_data, m_mapped);
        m_data = nullptr;
        m_size = 0;
        throw;
    }
}

FileBytes::~FileBytes() {
    if (m_data)
        munmap(m_data, m_mapped);
}

} // namespace track
