#include "track/BulkArray.h"

#include <new>

#include <sys/mman.h>

namespace track::detail {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t(2) << 20;

size_t roundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

void *resizeBulkBlock(void *block, size_t &mapped, size_t bytes) {
    if (bytes == 0) {
        if (block)
            munmap(block, mapped);
        mapped = 0;
        return nullptr;
    }
    const size_t size = roundUp(bytes, bytes >= kHugePage ? kHugePage : kPage);
    void *p = block
                  ? mremap(block, mapped, size, MREMAP_MAYMOVE)
                  : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (size >= kHugePage)
        madvise(p, size, MADV_HUGEPAGE);
    mapped = size;
    return p;
}

} // namespace track::detail
