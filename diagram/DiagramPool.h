#pragma once

#include "platform/BulkMemory.h"
#include "platform/LargeAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace diagram {

class DiagramModel;

class DiagramPoolBase {
public:
    virtual ~DiagramPoolBase() = default;
};

/// Pool memory comes in segments of `Bytes`, aligned to their size, each starting with the
/// model its objects belong to: an object finds its model from its own address, without a
/// pointer of its own (a track has a million nodes).
struct DiagramSegment {
    static constexpr std::size_t Bytes = std::size_t(64) << 10;
    static constexpr std::size_t Header = alignof(std::max_align_t);

    static DiagramModel *modelOf(const void *object) {
        const auto start = reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t(Bytes - 1);
        return *reinterpret_cast<DiagramModel *const *>(start);
    }
};

/// Objects of one class in a few large blocks instead of one heap block each: a track has up
/// to a million nodes. Objects never move and live until the pool is destroyed.
template <class T> class DiagramPool final : public DiagramPoolBase {
    static_assert(alignof(T) <= DiagramSegment::Header, "over-aligned diagram objects");
    static constexpr std::size_t PerSegment =
        (DiagramSegment::Bytes - DiagramSegment::Header) / sizeof(T);
    static_assert(PerSegment > 0, "diagram objects fit in a segment");

public:
    explicit DiagramPool(DiagramModel *model) : m_model(model) {}
    DiagramPool(const DiagramPool &) = delete;
    DiagramPool &operator=(const DiagramPool &) = delete;
    ~DiagramPool() override {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
            for (std::size_t i = block->count; i-- > 0;)
                at(*block, i)->~T();
            platform::freeBulkBlock(block->storage);
        }
    }

    template <class... Args> T *emplace(Args &&...args) {
        if (m_blocks.empty() || m_blocks.back().count == m_blocks.back().capacity())
            addBlock();
        Block &block = m_blocks.back();
        if (block.count % PerSegment == 0) // the segment's first object: its header now
            *reinterpret_cast<DiagramModel **>(block.storage + block.count / PerSegment *
                                                                   DiagramSegment::Bytes) = m_model;
        T *object = new (slot(block, block.count)) T(std::forward<Args>(args)...);
        ++block.count;
        return object;
    }

    /// Makes room for n more objects in one block; gives that block's storage and its size in
    /// bytes, or (nullptr, 0) when no block was added.
    std::pair<void *, std::size_t> reserve(std::size_t n) {
        if (n == 0 || (!m_blocks.empty() && m_blocks.back().count < m_blocks.back().capacity()))
            return {nullptr, 0};
        addBlock((n + PerSegment - 1) / PerSegment);
        return {m_blocks.back().storage, m_blocks.back().segments * DiagramSegment::Bytes};
    }

private:
    static constexpr std::size_t LargestBlock =
        std::max<std::size_t>(1, (std::size_t(8) << 20) / DiagramSegment::Bytes); // segments

    struct Block {
        char *storage; // raw: pages are touched only when objects are placed
        std::size_t segments;
        std::size_t count;
        std::size_t capacity() const { return segments * PerSegment; }
    };

    static void *slot(const Block &block, std::size_t i) {
        return block.storage + i / PerSegment * DiagramSegment::Bytes + DiagramSegment::Header +
               i % PerSegment * sizeof(T);
    }
    static T *at(const Block &block, std::size_t i) {
        return std::launder(static_cast<T *>(slot(block, i)));
    }

    void addBlock(std::size_t segments = 0) {
        if (segments == 0)
            segments = m_blocks.empty() ? 1 : std::min(LargestBlock, m_blocks.back().segments * 2);
        const std::size_t bytes = segments * DiagramSegment::Bytes;
        m_blocks.reserve(m_blocks.size() + 1);
        void *storage = platform::allocateBulkBlock(bytes, DiagramSegment::Bytes);
        m_blocks.push_back({static_cast<char *>(storage), segments, 0});
    }

    DiagramModel *m_model;
    std::vector<Block> m_blocks;
};

} // namespace diagram
