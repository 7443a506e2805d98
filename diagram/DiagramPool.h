#pragma once

#include "platform/LargeAllocator.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace platform {

class DiagramPoolBase {
public:
    virtual ~DiagramPoolBase() = default;
};

/// Objects of one class in a few large blocks instead of one heap block each: a track has up
/// to a million nodes. Objects never move and live until the pool is destroyed.
template <class T> class DiagramPool final : public DiagramPoolBase {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned diagram objects");

public:
    DiagramPool() = default;
    DiagramPool(const DiagramPool &) = delete;
    DiagramPool &operator=(const DiagramPool &) = delete;
    ~DiagramPool() override {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
            for (std::size_t i = block->count; i-- > 0;)
                block->at(i)->~T();
            LargeAllocator<T>().deallocate(block->storage, block->capacity);
        }
    }

    template <class... Args> T *emplace(Args &&...args) {
        if (m_blocks.empty() || m_blocks.back().count == m_blocks.back().capacity)
            addBlock();
        Block &block = m_blocks.back();
        T *object =
            new (static_cast<void *>(block.storage + block.count)) T(std::forward<Args>(args)...);
        ++block.count;
        return object;
    }

    /// Makes room for n more objects in one block; gives that block's storage and its size in
    /// bytes, or (nullptr, 0) when no block was added.
    std::pair<void *, std::size_t> reserve(std::size_t n) {
        if (n == 0 || (!m_blocks.empty() && m_blocks.back().count < m_blocks.back().capacity))
            return {nullptr, 0};
        addBlock(n);
        return {m_blocks.back().storage, n * sizeof(T)};
    }

private:
    static constexpr std::size_t FirstBlock = 16;
    static constexpr std::size_t LargestBlock =
        std::max<std::size_t>(1, (std::size_t(8) << 20) / sizeof(T));

    struct Block {
        T *storage; // raw: pages are touched only when objects are placed
        std::size_t capacity;
        std::size_t count;
        T *at(std::size_t i) { return std::launder(storage + i); }
    };

    void addBlock(std::size_t capacity = 0) {
        if (capacity == 0)
            capacity = m_blocks.empty() ? FirstBlock
                                        : std::min(LargestBlock, m_blocks.back().capacity * 2);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back({LargeAllocator<T>().allocate(capacity), capacity, 0});
    }

    std::vector<Block> m_blocks;
};

} // namespace platform
