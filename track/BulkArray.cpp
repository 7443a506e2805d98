/*
 * Resizes the raw memory block behind a bulk array. Blocks under 1 MiB live on the heap through
 * realloc; larger ones are anonymous mappings, rounded to 4 KiB pages or to 2 MiB huge pages and
 * resized with mremap. The caller passes the block together with its mapped size, and the function
 * updates that size. Whether the block is on the heap is judged from that size alone, so the two
 * must always travel together. A request for zero bytes releases the block.
 */
#include "track/BulkArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace track::detail {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t(2) << 20;
// Smaller blocks live on the heap: a mapping of their own would cost a system call each.
constexpr size_t kMappedFrom = size_t(1) << 20;

// For example, roundUp(5000, 4096) gives 8192.
size_t roundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// With no old block this makes a new private anonymous mapping; otherwise mremap may move the old
// one. Failure throws std::bad_alloc. Mappings of 2 MiB or more are advised to use huge pages, and
// the result of that advice is ignored.
void *mapBlock(void *old, size_t oldSize, size_t size) {
    void *p = old ? mremap(old, oldSize, size, MREMAP_MAYMOVE)
                  : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (size >= kHugePage)
        madvise(p, size, MADV_HUGEPAGE);
    return p;
}

} // namespace

void *resizeBulkBlock(void *block, size_t &mapped, size_t bytes) {
    // A heap block's mapped value is its exact byte count, always below kMappedFrom, while a
    // mapping is always rounded to at least kMappedFrom. That is what makes this test enough.
    const bool onHeap = mapped < kMappedFrom;
    if (bytes == 0) {
        if (block && onHeap)
            std::free(block);
        else if (block)
            munmap(block, mapped);
        mapped = 0;
        return nullptr;
    }
    if (bytes < kMappedFrom) {
        void *p = std::realloc(onHeap ? block : nullptr, bytes);
        if (!p)
            throw std::bad_alloc();
        mapped = bytes;
        return p;
    }
    // For example, 1.5 MiB is rounded to whole 4 KiB pages, while 3 MiB is rounded to 2 MiB units,
    // giving 4 MiB.
    const size_t size = roundUp(bytes, bytes >= kHugePage ? kHugePage : kPage);
    void *p = nullptr;
    // When a heap block grows into a mapping, all of its mapped bytes are copied, which is fewer
    // than the new size, and then the heap block is freed.
    if (block && onHeap) {
        p = mapBlock(nullptr, 0, size);
        std::memcpy(p, block, mapped);
        std::free(block);
    } else {
        p = mapBlock(block, mapped, size);
    }
    mapped = size;
    return p;
}

} // namespace track::detail
