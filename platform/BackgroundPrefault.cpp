#include "platform/BackgroundPrefault.h"

#include <cstdint>
#include <system_error>
#include <utility>

#include <sys/mman.h>

namespace platform {
namespace {

void populate(const std::vector<BackgroundPrefault::Range> &ranges) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t slices = 64;
    constexpr std::uintptr_t page = 4096;
    for (std::size_t k = 0; k < slices; ++k)
        for (const BackgroundPrefault::Range &r : ranges) {
            const auto from = reinterpret_cast<std::uintptr_t>(r.block) + r.bytes * k / slices;
            const auto to = reinterpret_cast<std::uintptr_t>(r.block) + r.bytes * (k + 1) / slices;
            const std::uintptr_t begin = (from + page - 1) / page * page;
            const std::uintptr_t end = to / page * page;
            if (end > begin) // a refusal only leaves the work to the first write
                madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
        }
#else
    (void)ranges;
#endif
}

} // namespace

void BackgroundPrefault::start(std::vector<Range> ranges) {
    wait();
#ifdef MADV_POPULATE_WRITE
    try {
        m_thread = std::thread([ranges = std::move(ranges)] { populate(ranges); });
    } catch (const std::system_error &) {
        // No thread to spare: the first writes do the work, as without this class.
    }
#else
    (void)ranges;
#endif
}

} // namespace platform
