#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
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

/// Has the kernel back blocks of fresh memory on a thread of its own, while the caller goes on
/// and fills them: the first write to a page of new memory costs the kernel clearing it, and
/// for arrays of millions of records that is a good part of the work. The blocks must stay
/// mapped until wait() (or the destructor) returns; their contents are not touched.
class BackgroundPrefault {
public:
    struct Range {
        void *block;
        std::size_t bytes;
    };

    BackgroundPrefault() = default;
    ~BackgroundPrefault() { wait(); }
    BackgroundPrefault(const BackgroundPrefault &) = delete;
    BackgroundPrefault &operator=(const BackgroundPrefault &) = delete;

    /// Backs the ranges, all a slice at a time, in the order a fill that walks them side by
    /// side writes them. Waits for an earlier start first.
    void start(std::vector<Range> ranges) {
        wait();
#ifdef MADV_POPULATE_WRITE
        try {
            m_thread = std::thread([ranges = std::move(ranges)] {
                constexpr std::size_t slices = 64;
                constexpr std::uintptr_t page = 4096;
                for (std::size_t k = 0; k < slices; ++k)
                    for (const Range &r : ranges) {
                        const auto from =
                            reinterpret_cast<std::uintptr_t>(r.block) + r.bytes * k / slices;
                        const auto to =
                            reinterpret_cast<std::uintptr_t>(r.block) + r.bytes * (k + 1) / slices;
                        const std::uintptr_t begin = (from + page - 1) / page * page;
                        const std::uintptr_t end = to / page * page;
                        if (end > begin) // a refusal only leaves the work to the first write
                            madvise(reinterpret_cast<void *>(begin), end - begin,
                                    MADV_POPULATE_WRITE);
                    }
            });
        } catch (const std::system_error &) {
            // No thread to spare: the first writes do the work, as without this class.
        }
#else
        (void)ranges;
#endif
    }
    void wait() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace platform
