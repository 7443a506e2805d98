// The fan-out of work parts over threads, with threads that the machine refuses.
#include "platform/ThreadFanOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

/// Starts real threads until `allowed` have started, then refuses as a full process does.
platform::ThreadStarter refusingAfter(int allowed) {
    // The counter is shared, so every copy of the returned starter draws on one budget, and
    // fetch_add keeps the count right when threads are started concurrently.
    auto count = std::make_shared<std::atomic<int>>(0);
    return [count, allowed](std::function<void()> work) {
        // fetch_add returns the value from before the increment. With allowed = 3, start requests
        // 0, 1 and 2 get threads, and the fourth throws resource_unavailable_try_again.
        if (count->fetch_add(1) >= allowed)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(work));
    };
}

TEST(ThreadFanOut, EveryPartRunsOnceAndThoseWithoutAThreadRunOnTheCaller) {
    const struct {
        int parts;
        int threadsAllowed;
    } cases[] = {{1, 8}, {4, 8}, {8, 8}, {4, 0}, {8, 1}, {8, 3}, {0, 8}};
    for (const auto &c : cases) {
        std::mutex lock;
        std::vector<int> runs(static_cast<std::size_t>(c.parts), 0);
        std::vector<std::thread::id> ranOn(static_cast<std::size_t>(c.parts));
        platform::fanOut(
            c.parts,
            [&](int part) {
                // Parts run concurrently, and the lock guards both vectors, which every part
                // writes to.
                const std::lock_guard<std::mutex> guard(lock);
                ++runs[static_cast<std::size_t>(part)];
                ranOn[static_cast<std::size_t>(part)] = std::this_thread::get_id();
            },
            refusingAfter(c.threadsAllowed));
        int onCaller = 0;
        for (int i = 0; i < c.parts; ++i) {
            EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << c.parts << " parts, part " << i;
            onCaller += ranOn[static_cast<std::size_t>(i)] == std::this_thread::get_id();
        }
        // The caller runs one part itself plus every part whose thread was refused, and no part
        // when there are none. For example, 8 parts with 3 threads allowed gives 1 + 4 = 5 parts
        // on the caller, 4 parts with 8 allowed gives 1, and 4 parts with 0 allowed gives all 4.
        const int expectedOnCaller = c.parts == 0 ? 0 : std::max(1, c.parts - c.threadsAllowed);
        EXPECT_EQ(onCaller, expectedOnCaller)
            << c.parts << " parts, " << c.threadsAllowed << " threads allowed";
    }
}

TEST(ThreadFanOut, APartThatThrowsIsReportedAfterEveryPartHasRun) {
    // Both the first part and a later one are made to fail. In each case all four parts still run
    // before the exception reaches the caller, so ran ends at 4.
    for (const int failing : {0, 3}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(platform::fanOut(4,
                                      [&](int part) {
                                          ++ran;
                                          if (part == failing)
                                              throw std::runtime_error("part failed");
                                      }),
                     std::runtime_error)
            << "failing part " << failing;
        EXPECT_EQ(ran, 4) << "failing part " << failing;
    }
}

TEST(ThreadFanOut, AWaitingCallerRunsOnlyThePartsWithoutAThreadAndKeepsCallingItsWait) {
    const struct {
        int parts;
        int threadsAllowed;
        int onCaller;
    } cases[] = {{1, 8, 1}, {4, 8, 0}, {4, 1, 3}, {4, 0, 4}};
    for (const auto &c : cases) {
        std::atomic<int> onCaller{0}, ran{0}, waits{0};
        const auto caller = std::this_thread::get_id();
        platform::fanOutWaiting(
            c.parts,
            [&](int) {
                ++ran;
                onCaller += std::this_thread::get_id() == caller;
                // Only parts on other threads sleep. Those 150 ms force the caller to keep calling
                // its wait while it waits for them, instead of finding them already done.
                if (std::this_thread::get_id() != caller)
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
            },
            [&] { ++waits; }, refusingAfter(c.threadsAllowed));
        EXPECT_EQ(ran, c.parts) << c.parts << " parts, " << c.threadsAllowed << " threads";
        EXPECT_EQ(onCaller, c.onCaller) << c.parts << " parts, " << c.threadsAllowed << " threads";
        // Parts on other threads take a while: the caller keeps its window turning meanwhile.
        if (c.onCaller < c.parts) {
            EXPECT_GE(waits, 2) << c.parts << " parts, " << c.threadsAllowed << " threads";
        }
    }
}

// The work waits until the caller has called its wait once: a caller that ran the work itself
// would never get there.
TEST(ThreadFanOut, WorkAsideRunsOnItsOwnThreadWhileTheCallerKeepsCallingItsWait) {
    const struct {
        int threadsAllowed;
        bool withWait;
        bool aside;
    } cases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
    for (const auto &c : cases) {
        const auto caller = std::this_thread::get_id();
        std::atomic<int> waits{0};
        std::atomic<bool> ranAside{false}, sawAWait{false};
        std::function<void()> wait;
        if (c.withWait)
            wait = [&] { ++waits; };
        platform::runAside(
            [&] {
                ranAside = std::this_thread::get_id() != caller;
                // On the caller the work returns at once, because it would otherwise be waiting
                // for a wait that cannot happen until it returns.
                if (!ranAside)
                    return;
                // Polls about ten seconds in 10 ms steps for the caller's first wait. If the
                // caller only blocked without calling its wait, the loop runs out and sawAWait
                // stays false.
                for (int i = 0; i < 1000 && waits == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sawAWait = waits > 0;
            },
            wait, refusingAfter(c.threadsAllowed));
        EXPECT_EQ(ranAside, c.aside) << c.threadsAllowed << " threads, wait " << c.withWait;
        EXPECT_EQ(sawAWait, c.aside) << c.threadsAllowed << " threads, wait " << c.withWait;
        if (!c.aside) {
            EXPECT_EQ(waits, 0) << c.threadsAllowed << " threads, wait " << c.withWait;
        }
    }
}

TEST(ThreadFanOut, WhatTheWorkAsideThrowsIsThrownToTheCaller) {
    // One thread allowed runs the work aside and zero runs it on the caller. The exception is
    // rethrown to the caller either way.
    for (const int threadsAllowed : {1, 0}) {
        EXPECT_THROW(platform::runAside([] { throw std::runtime_error("work failed"); }, [] {},
                                        refusingAfter(threadsAllowed)),
                     std::runtime_error)
            << threadsAllowed << " threads";
    }
}

} // namespace
