#include "platform/BulkMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace platform {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kMappedFrom = std::size_t(1) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

bool onHeap(std::size_t size) {
    return size < kMappedFrom;
}

void adviseHuge(void *block, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size >= kHugePage)
        madvise(block, size, MADV_HUGEPAGE); // advice only
#else
    (void)block;
    (void)size;
#endif
}

void *checked(void *p) {
    if (!p || p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

/// A fresh mapping of `size` bytes; from a huge page on, it starts on a huge page boundary so
/// that every one of its huge pages can be backed by one.
void *mapBlock(std::size_t size) {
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

std::size_t bulkBlockSize(std::size_t bytes) {
    if (onHeap(bytes))
        return bytes;
    return roundUp(bytes, bytes >= kHugePage ? kHugePage : kPage);
}

void *allocateBulkBlock(std::size_t bytes) {
    const std::size_t size = bulkBlockSize(bytes);
    return onHeap(size) ? checked(std::malloc(size ? size : 1)) : mapBlock(size);
}

void *resizeBulkBlock(void *block, std::size_t size, std::size_t bytes) {
    if (!block)
        return allocateBulkBlock(bytes);
    const std::size_t newSize = bulkBlockSize(bytes);
    if (onHeap(size) && onHeap(newSize))
        return checked(std::realloc(block, newSize));
    if (!onHeap(size) && !onHeap(newSize)) {
        void *p = checked(mremap(block, size, newSize, MREMAP_MAYMOVE));
        adviseHuge(p, newSize);
        return p;
    }
    void *p = allocateBulkBlock(bytes);
    std::memcpy(p, block, size < newSize ? size : newSize);
    freeBulkBlock(block, size);
    return p;
}

void freeBulkBlock(void *block, std::size_t size) {
    if (!block)
        return;
    if (onHeap(size))
        std::free(block);
    else
        munmap(block, size);
}

void adviseHugePages(const void *block, std::size_t bytes) {
    const auto begin = roundUp(reinterpret_cast<std::uintptr_t>(block), kHugePage);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / kHugePage * kHugePage;
    if (end > begin)
        adviseHuge(reinterpret_cast<void *>(begin), end - begin);
}

} // namespace platform
