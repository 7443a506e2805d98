#pragma once

#include "platform/BulkMemory.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace platform {

/// A growable array of plain values for bulk data (millions of small records). Its memory is a
/// growable bulk block (platform/BulkMemory.h): once large, a mapping of its own in huge pages
/// that the kernel grows in place; on virtual machines, where each page fault is costly, that
/// makes filling it several times cheaper than a heap vector. New elements are zero.
template <typename T> class BulkArray {
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
    BulkArray() = default;
    ~BulkArray() { release(); }
    BulkArray(const BulkArray &other) { *this = other; }
    BulkArray &operator=(const BulkArray &other) {
        if (this != &other) {
            clear();
            append(other.data(), other.size());
        }
        return *this;
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    /// Room for `count` elements; pages are only taken once they are written.
    void reserve(size_t count);
    /// Grows with zero elements or drops elements from the end.
    void resize(size_t count) {
        if (count > m_capacity)
            reserve(grown(count));
        if (count > m_size)
            std::memset(static_cast<void *>(m_data + m_size), 0, (count - m_size) * sizeof(T));
        m_size = count;
    }
    void append(const T *values, size_t count) {
        if (count == 0)
            return;
        if (m_size + count > m_capacity)
            reserve(grown(m_size + count));
        std::memcpy(static_cast<void *>(m_data + m_size), values, count * sizeof(T));
        m_size += count;
    }
    /// Removes `count` elements from `first` on.
    void erase(size_t first, size_t count) {
        std::memmove(static_cast<void *>(m_data + first), m_data + first + count,
                     (m_size - first - count) * sizeof(T));
        m_size -= count;
    }
    /// Empty, memory returned.
    void clear() { release(); }
    /// Gives the system back the pages of the room after the elements that were backed but
    /// not used (see releaseGrowableRoom).
    void releaseUnusedRoom() { releaseGrowableRoom(m_data, m_blockBytes, m_size * sizeof(T)); }

private:
    size_t grown(size_t need) const { return need > 2 * m_capacity ? need : 2 * m_capacity; }
    void release();

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_blockBytes = 0; // the block's size
};

template <typename T> void BulkArray<T>::reserve(size_t count) {
    if (count <= m_capacity)
        return;
    const size_t bytes = count * sizeof(T);
    m_data = static_cast<T *>(resizeGrowableBlock(m_data, m_blockBytes, bytes));
    m_blockBytes = growableBlockSize(bytes);
    m_capacity = m_blockBytes / sizeof(T);
}

template <typename T> void BulkArray<T>::release() {
    freeGrowableBlock(m_data, m_blockBytes);
    m_data = nullptr;
    m_blockBytes = 0;
    m_size = 0;
    m_capacity = 0;
}

} // namespace platform
