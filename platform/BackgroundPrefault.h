#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace platform {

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
    void start(std::vector<Range> ranges);
    void wait() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace platform
