/*
 * Hands out memory for bulk arrays in two kinds. Fixed blocks come from the C heap and are aligned
 * to 2 MB when they are that large. Growable blocks stay on the heap below 1 MB; from 1 MB they
 * live in an anonymous mapping of their own. Growable blocks grow by realloc or mremap, or by
 * copying when a resize crosses the 1 MB line. Every growable call must be passed the
 * growableBlockSize the block last had, since that size alone decides heap or mapping. Blocks of 2
 * MB and more get huge-page advice, and the release functions hand backed pages back with
 * MADV_DONTNEED.
 */
#include "platform/BulkMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace platform {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Smaller growable blocks stay on the heap: a mapping of their own would cost a system call
// each.
constexpr std::size_t kMappedFrom = std::size_t(1) << 20;

// For example, roundUp(5000, 4096) is 8192.
std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

bool onHeap(std::size_t size) {
    return size < kMappedFrom;
}

void adviseHuge(void *block, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size >= kHugePage)
        madvise(block, size, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// Both failure signs map to std::bad_alloc: a null pointer from the heap and MAP_FAILED from mmap.
void *checked(void *p) {
    if (!p || p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

/// A fresh mapping of `size` bytes; from a huge page on, it starts on a huge page boundary so
/// that every one of its huge pages can be backed by one.
void *mapBlock(std::size_t size) {
    // One extra huge page is mapped so that a 2 MB boundary surely lies inside the mapping. If the
    // mapping starts 1 MB past a boundary, the start moves up 1 MB, and 1 MB is unmapped at each
    // end.
    const std::size_t slack = size >= kHugePage ? kHugePage : 0;
    auto *p = static_cast<char *>(checked(
        mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)));
    if (slack) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        char *aligned = p + (roundUp(address, kHugePage) - address);
        if (aligned > p)
            munmap(p, std::size_t(aligned - p));
        if (p + size + slack > aligned + size)
            munmap(aligned + size, std::size_t(p + size + slack - (aligned + size)));
        p = aligned;
    }
    adviseHuge(p, size);
    return p;
}

} // namespace

void *allocateBulkBlock(std::size_t bytes, std::size_t alignment) {
    // Small blocks with the default alignment come straight from malloc; a request of 0 bytes asks
    // for 1.
    if (bytes < kHugePage && alignment <= alignof(std::max_align_t))
        return checked(std::malloc(bytes ? bytes : 1));
    if (bytes >= kHugePage)
        alignment = std::max(alignment, kHugePage);
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding.
    const std::size_t size = roundUp(std::max<std::size_t>(bytes, 1), alignment);
    void *p = checked(std::aligned_alloc(alignment, size));
    adviseHuge(p, size);
    return p;
}

void freeBulkBlock(void *block) {
    std::free(block);
}

// Heap sizes stay exact. Mapped sizes round up to 4 KB pages, or to 2 MB from 2 MB on: 1.5 MB
// stays page-rounded, and 3 MB plus one byte becomes 4 MB.
std::size_t growableBlockSize(std::size_t bytes) {
    if (onHeap(bytes))
        return bytes;
    return roundUp(bytes, bytes >= kHugePage ? kHugePage : kPage);
}

void *resizeGrowableBlock(void *block, std::size_t size, std::size_t bytes) {
    const std::size_t newSize = growableBlockSize(bytes);
    if (!block)
        return onHeap(newSize) ? checked(std::malloc(newSize ? newSize : 1)) : mapBlock(newSize);
    // The block stays on the heap, so realloc moves or grows it.
    if (onHeap(size) && onHeap(newSize))
        return checked(std::realloc(block, newSize ? newSize : 1));
    // The block stays mapped, and the kernel grows or shrinks it, moving it if it must. The advice
    // is given again because the range may be new.
    if (!onHeap(size) && !onHeap(newSize)) {
        void *p = checked(mremap(block, size, newSize, MREMAP_MAYMOVE));
        adviseHuge(p, newSize);
        return p;
    }
    // The resize crosses the 1 MB line in either direction: a block of the new kind is taken, the
    // smaller of the two sizes is copied, and the old block is freed.
    void *p = resizeGrowableBlock(nullptr, 0, bytes);
    std::memcpy(p, block, size < newSize ? size : newSize);
    freeGrowableBlock(block, size);
    return p;
}

// The size decides between free and munmap, so it must be the size the block really has.
void freeGrowableBlock(void *block, std::size_t size) {
    if (!block)
        return;
    if (onHeap(size))
        std::free(block);
    else
        munmap(block, size);
}

void releaseGrowableRoom(void *block, std::size_t size, std::size_t used) {
    if (!block || onHeap(size))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // begin rounds up to the next huge page boundary, so a huge page that is partly in use is
    // kept. With 3 MB used at a 2 MB-aligned start, the release begins at 4 MB.
    const std::uintptr_t begin = roundUp(start + used, kHugePage);
    const std::uintptr_t end = (start + size) / kPage * kPage;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
}

void releaseGrowableStart(void *block, std::size_t size, std::size_t walked) {
    if (!block || onHeap(size))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Only whole huge pages from the block's start are released; walked is capped at the block's
    // size.
    const std::uintptr_t end = (start + std::min(walked, size)) / kHugePage * kHugePage;
    if (end > start)
        madvise(block, end - start, MADV_DONTNEED);
}

void adviseHugePages(const void *block, std::size_t bytes) {
    // Rounds inward at both ends, so only 2 MB pages that lie wholly inside the block are advised.
    const auto begin = roundUp(reinterpret_cast<std::uintptr_t>(block), kHugePage);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / kHugePage * kHugePage;
    if (end > begin)
        adviseHuge(reinterpret_cast<void *>(begin), end - begin);
}

} // namespace platform
