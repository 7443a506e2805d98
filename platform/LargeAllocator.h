#pragma once

#include "platform/BulkMemory.h"

#include <cstddef>
#include <new>
#include <vector>

namespace platform {

/// An allocator for arrays of a million elements, on the bulk blocks of platform/BulkMemory.h:
/// from 2 MB on, aligned to huge pages and backed by them.
template <class T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U> &) {}

    T *allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(allocateBulkBlock(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t) { freeBulkBlock(p); }

    template <class U> bool operator==(const LargeAllocator<U> &) const { return true; }
    template <class U> bool operator!=(const LargeAllocator<U> &) const { return false; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace platform
