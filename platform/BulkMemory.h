#pragma once

#include <cstddef>

namespace platform {

// Memory for bulk arrays (millions of small records), the one place that takes it. On these
// virtual machines each first touch of a 4 KB page costs about 10 microseconds, which
// dominates filling such arrays, so blocks of 2 MB and more are aligned to huge pages and
// asked to be backed by them (advice only: ordinary pages if refused). Blocks come from the C
// heap, which keeps what is given back for the next large block instead of handing out pages
// that must be faulted in again; a growable block of 1 MB and more moves to a mapping of its
// own, which the kernel grows in place without copying. Every function throws std::bad_alloc
// when the memory is not there.

/// A block of `bytes` bytes (above 0) that starts at a multiple of `alignment` (a power of
/// two); give it back with freeBulkBlock.
void *allocateBulkBlock(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));
/// Gives back a block of allocateBulkBlock; nothing for a null block.
void freeBulkBlock(void *block);

/// The size in bytes of the growable block that holds `bytes`: at least `bytes`.
std::size_t growableBlockSize(std::size_t bytes);
/// The growable block of `size` bytes (a growableBlockSize; null and 0 for none) made
/// growableBlockSize(bytes) bytes large, with its contents kept up to the smaller of the two;
/// it may move.
void *resizeGrowableBlock(void *block, std::size_t size, std::size_t bytes);
/// Gives back a growable block of `size` bytes; nothing for a null block.
void freeGrowableBlock(void *block, std::size_t size);
/// Gives the system back the pages of a growable block of `size` bytes that lie after its
/// first `used` bytes, from the next huge page boundary on (backed ahead of a fill that ended
/// sooner); they read as zero when touched again. Nothing for a block on the heap.
void releaseGrowableRoom(void *block, std::size_t size, std::size_t used);
/// Gives the system back the whole huge pages within the first `walked` bytes of a growable
/// block of `size` bytes (read once and not needed again); they read as zero when touched
/// again. Nothing for a block on the heap.
void releaseGrowableStart(void *block, std::size_t size, std::size_t walked);

/// Asks for huge pages under the whole 2 MB pages of a block not yet written that came from
/// elsewhere, such as the room a large QList or std::vector has just reserved.
void adviseHugePages(const void *block, std::size_t bytes);

} // namespace platform
