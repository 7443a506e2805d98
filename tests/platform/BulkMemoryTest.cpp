#include "platform/BulkArray.h"
#include "platform/BulkMemory.h"
#include "platform/LargeAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

/// Fills a block with a pattern that tells every byte's place.
void fill(void *block, std::size_t bytes) {
    auto *p = static_cast<unsigned char *>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(i * 7 + i / 4093);
}

/// The first byte from which the pattern is lost, or `bytes` when it holds.
std::size_t patternHoldsUpTo(const void *block, std::size_t bytes) {
    const auto *p = static_cast<const unsigned char *>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != static_cast<unsigned char>(i * 7 + i / 4093))
            return i;
    return bytes;
}

// Sizes on both sides of the heap's limit (1 MB) and of the first huge page.
const std::size_t kSizes[] = {1,         4000,          (1 << 20) - 1,
                              1 << 20,   3 << 19,       kHugePage - 1,
                              kHugePage, kHugePage + 1, 5 * kHugePage + 12345};

TEST(BulkMemory, BlocksHoldWhatTheyWereAskedForAndLargeOnesStartOnAHugePage) {
    for (std::size_t bytes : kSizes) {
        void *block = platform::allocateBulkBlock(bytes);
        fill(block, bytes); // every byte asked for is writable
        EXPECT_EQ(patternHoldsUpTo(block, bytes), bytes);
        if (bytes >= kHugePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u) << bytes;
        }
        platform::freeBulkBlock(block);
    }
}

TEST(BulkMemory, BlocksStartWhereTheyWereAskedToEvenWhenSmall) {
    const std::size_t segment = 64 * 1024; // the diagram's pool finds a header at that boundary
    for (std::size_t bytes : kSizes) {
        void *block = platform::allocateBulkBlock(bytes, segment);
        fill(block, bytes);
        EXPECT_EQ(patternHoldsUpTo(block, bytes), bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % segment, 0u) << bytes;
        platform::freeBulkBlock(block);
    }
}

TEST(BulkMemory, GrowableBlocksKeepTheirContentsAcrossHeapAndMappedBlocks) {
    for (std::size_t from : kSizes)
        for (std::size_t to : kSizes) {
            const std::size_t fromSize = platform::growableBlockSize(from);
            const std::size_t toSize = platform::growableBlockSize(to);
            ASSERT_GE(fromSize, from);
            void *block = platform::resizeGrowableBlock(nullptr, 0, from);
            fill(block, fromSize);
            block = platform::resizeGrowableBlock(block, fromSize, to);
            const std::size_t kept = std::min(fromSize, toSize);
            EXPECT_EQ(patternHoldsUpTo(block, kept), kept) << from << " -> " << to;
            std::memset(block, 1, toSize); // the new size is writable
            if (to >= kHugePage) {
                EXPECT_EQ(toSize % kHugePage, 0u) << to;
            }
            platform::freeGrowableBlock(block, toSize);
        }
}

// How many of the block's pages the system holds in memory.
std::size_t residentPages(const void *block, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void *>(block), bytes, in.data()) != 0)
        return 0;
    std::size_t count = 0;
    for (unsigned char c : in)
        count += c & 1;
    return count;
}

TEST(BulkMemory, RoomAfterTheUsedBytesGoesBackFromTheNextHugePageOn) {
    const struct {
        std::size_t size;
        std::size_t used;
        std::size_t kept; // bytes that keep what was written
    } cases[] = {
        {8 * kHugePage, 3 * kHugePage + 5, 4 * kHugePage},
        {8 * kHugePage, 2 * kHugePage, 2 * kHugePage},
        {8 * kHugePage, 0, 0},
        {8 * kHugePage, 8 * kHugePage, 8 * kHugePage},
        {(1 << 20) - 1, 100, (1 << 20) - 1}, // on the heap: nothing goes back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.used);
        const std::size_t size = platform::growableBlockSize(c.size);
        void *block = platform::resizeGrowableBlock(nullptr, 0, c.size);
        fill(block, size);
        platform::releaseGrowableRoom(block, size, c.used);
        const auto *bytes = static_cast<const unsigned char *>(block);
        if (c.kept < size) { // before reading it maps the pages again
            EXPECT_EQ(residentPages(bytes + c.kept, size - c.kept), 0u);
        }
        EXPECT_EQ(patternHoldsUpTo(block, c.kept), c.kept);
        for (std::size_t i = c.kept; i < size; i += 4093)
            ASSERT_EQ(bytes[i], 0) << i;
        platform::freeGrowableBlock(block, size);
    }
}

TEST(BulkMemory, TheWalkedStartGoesBackInWholeHugePages) {
    const struct {
        std::size_t size;
        std::size_t walked;
        std::size_t released; // bytes from the start that read as zero
    } cases[] = {
        {8 * kHugePage, 3 * kHugePage + 5, 3 * kHugePage},
        {8 * kHugePage, kHugePage - 1, 0},
        {8 * kHugePage, 0, 0},
        {8 * kHugePage, 8 * kHugePage, 8 * kHugePage},
        {8 * kHugePage, 9 * kHugePage, 8 * kHugePage},
        {(1 << 20) - 1, 100, 0}, // on the heap: nothing goes back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.walked);
        const std::size_t size = platform::growableBlockSize(c.size);
        void *block = platform::resizeGrowableBlock(nullptr, 0, c.size);
        fill(block, size);
        platform::releaseGrowableStart(block, size, c.walked);
        const auto *bytes = static_cast<const unsigned char *>(block);
        if (c.released > 0) { // before reading it maps the pages again
            EXPECT_EQ(residentPages(bytes, c.released), 0u);
        }
        for (std::size_t i = 0; i < c.released; i += 4093)
            ASSERT_EQ(bytes[i], 0) << i;
        std::vector<unsigned char> kept(bytes + c.released, bytes + size);
        fill(block, size);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), bytes + c.released));
        platform::freeGrowableBlock(block, size);
    }
}

TEST(BulkArray, GrowsWithZeroElementsAndKeepsItsValues) {
    platform::BulkArray<std::uint32_t> values;
    for (std::uint32_t i = 0; i < 100; ++i)
        values.append(&i, 1);
    values.resize(2000000); // from the heap onto a mapping of its own
    ASSERT_EQ(values.size(), 2000000u);
    for (std::uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(values[i], i);
    for (std::size_t i = 100; i < values.size(); i += 997)
        ASSERT_EQ(values[i], 0u) << i;

    // Elements dropped and grown again are zero, not what was written there before.
    values[150] = 77;
    values.resize(120);
    values.resize(200);
    EXPECT_EQ(values[150], 0u);

    values.erase(10, 80);
    ASSERT_EQ(values.size(), 120u);
    EXPECT_EQ(values[9], 9u);
    EXPECT_EQ(values[10], 90u);

    const platform::BulkArray<std::uint32_t> copy = values;
    ASSERT_EQ(copy.size(), values.size());
    EXPECT_EQ(std::memcmp(copy.data(), values.data(), values.size() * sizeof(std::uint32_t)), 0);
    values.clear();
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(values.capacity(), 0u);
}

TEST(LargeAllocator, LargeVectorsGrowAndShrinkThroughEveryBlockKind) {
    platform::LargeVector<std::uint64_t> values;
    for (std::uint64_t i = 0; i < 3000000; ++i) // reallocates from 8 bytes to 32 MB
        values.push_back(i * 3);
    for (std::size_t i = 0; i < values.size(); i += 4099)
        ASSERT_EQ(values[i], i * 3) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePage, 0u);
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), 27u);
}

} // namespace
