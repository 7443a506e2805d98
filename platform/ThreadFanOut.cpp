#include "platform/ThreadFanOut.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

int fanOutThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void fanOut(int parts, const std::function<void(int part)> &part) {
    fanOut(parts, part, [](std::function<void()> work) { return std::thread(std::move(work)); });
}

void fanOut(int parts, const std::function<void(int part)> &part, const ThreadStarter &start) {
    if (parts < 1)
        return;
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto run = [&](int i) {
        try {
            part(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        // Joins the helpers however this block is left.
        struct Helpers {
            std::vector<std::thread> threads;
            ~Helpers() {
                for (std::thread &t : threads)
                    t.join();
            }
        } helpers;
        helpers.threads.reserve(static_cast<std::size_t>(parts - 1));
        int started = 1;
        try {
            for (; started < parts; ++started)
                helpers.threads.push_back(start([&run, started] { run(started); }));
        } catch (const std::system_error &) {
            // No thread to spare: the parts without one run here.
        }
        run(0);
        for (int i = started; i < parts; ++i)
            run(i);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
