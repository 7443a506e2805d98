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
    read(file, progress);
}

FileBytes::FileBytes(TrackFile &file, const Progress &progress) {
    read(file, progress);
}

void FileBytes::read(TrackFile &file, const Progress &progress) {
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
    if (m_size < TrackFile::kStartBytes)
        return;
    try {
        // The kernel backs the rest on another thread while the read copies into it, so the
        // copy mostly meets pages that are there already.
        platform::BackgroundPrefault prefault;
        prefault.start({{m_data + m_size, m_mapped - m_size}});
        // Slices of the whole only when someone listens: 16 MB take some tens of milliseconds.
        const size_t slice = progress ? size_t(16) << 20 : size;
        while (m_size < size) {
            const size_t n = file.read(m_data + m_size, std::min(slice, size - m_size));
            if (n == 0)
                break; // the file shrank since it was opened: the reader sees where it ends
            m_size += n;
            if (progress)
                progress(m_size, size);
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
