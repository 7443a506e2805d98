#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

/// An allocator for arrays of a million elements. Blocks of 2 MB and more are asked to be
/// backed by huge pages: on these virtual machines each first touch of a 4 KB page costs
/// about 10 microseconds, which dominates filling such arrays. Smaller blocks are ordinary.
template <class T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U> &) {}

    T *allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return static_cast<T *>(::operator new(bytes));
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void *p = std::aligned_alloc(HugePage, rounded);
        if (!p)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, rounded, MADV_HUGEPAGE); // advice only; ordinary pages if refused
#endif
        return static_cast<T *>(p);
    }

    void deallocate(T *p, std::size_t n) {
        if (n * sizeof(T) < HugePage)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <class U> bool operator==(const LargeAllocator<U> &) const {
        return true;
    }
    template <class U> bool operator!=(const LargeAllocator<U> &) const {
        return false;
    }

private:
    static constexpr std::size_t HugePage = std::size_t(2) << 20;
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

/// Asks for huge pages under the whole 2 MB pages of a block not yet written, such as the
/// room a large QList or std::vector has just reserved: advice only, for the same reason as
/// LargeAllocator.
inline void adviseHugePages(const void *block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) / huge * huge;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / huge * huge;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace platform
