#pragma once

#include <cstddef>

namespace platform {

// Blocks of memory for bulk arrays (millions of small records), the one place that maps them.
// Blocks under 1 MB come from the heap: a mapping of their own would cost a system call each.
// Larger blocks are anonymous mappings of their own in whole pages, from 2 MB on in whole huge
// pages, aligned to them and asked to be backed by them: on these virtual machines each first
// touch of a 4 KB page costs about 10 microseconds, which dominates filling such arrays. A
// mapping's pages are only taken once they are written. Every function throws std::bad_alloc
// when the memory is not there.

/// The size in bytes of the block that holds `bytes`: at least `bytes`.
std::size_t bulkBlockSize(std::size_t bytes);

/// A new block of bulkBlockSize(bytes) bytes (`bytes` above 0).
void *allocateBulkBlock(std::size_t bytes);

/// The block of `size` bytes (a bulkBlockSize) made bulkBlockSize(bytes) bytes large, with its
/// contents kept up to the smaller of the two; it may move. A mapping grows in place where the
/// kernel can, without copying.
void *resizeBulkBlock(void *block, std::size_t size, std::size_t bytes);

/// Gives back a block of `size` bytes (a bulkBlockSize); nothing for a null block.
void freeBulkBlock(void *block, std::size_t size);

/// Asks for huge pages under the whole 2 MB pages of a block not yet written that came from
/// elsewhere, such as the room a large QList or std::vector has just reserved: advice only,
/// ordinary pages if refused.
void adviseHugePages(const void *block, std::size_t bytes);

} // namespace platform
