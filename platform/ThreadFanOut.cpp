/*
 * Runs numbered parts of a job on threads and waits for all of them. Every public function ends in
 * runParts(), differing only in the thread starter and in how many leading parts the calling
 * thread keeps. runParts() counts ended parts under one mutex, keeps the first exception, joins
 * every started thread before rethrowing it, and polls the count while calling whileWaiting.
 */
#include "platform/ThreadFanOut.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::thread startThread(std::function<void()> work) {
    // std::thread's constructor throws std::system_error when no thread can be started, which
    // runParts() catches.
    return std::thread(std::move(work));
}

// Runs the parts; the calling thread runs the first `own` of them itself, and those that get
// no thread.
void runParts(int parts, int own, const std::function<void(int part)> &part,
              const std::function<void()> &whileWaiting, const ThreadStarter &start) {
    if (parts < 1)
        return;
    std::mutex lock;
    std::condition_variable partEnded;
    int ended = 0;
    std::exception_ptr failure;
    const auto run = [&](int i) {
        try {
            part(i);
        } catch (...) {
            const std::lock_guard<std::mutex> guard(lock);
            // Later exceptions are dropped; every part still counts as ended.
            if (!failure)
                failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> guard(lock);
        ++ended;
        partEnded.notify_one();
    };
    {
        // Joins the helpers however this block is left.
        struct Helpers {
            std::vector<std::thread> threads;
            // A std::thread destroyed while still joinable ends the program; joining here also
            // makes the block wait for every part when whileWaiting is empty.
            ~Helpers() {
                for (std::thread &t : threads)
                    t.join();
            }
        } helpers;
        helpers.threads.reserve(static_cast<std::size_t>(parts));
        int started = own;
        try {
            for (; started < parts; ++started)
                helpers.threads.push_back(start([&run, started] { run(started); }));
        } catch (const std::system_error &) {
            // No thread to spare: the parts without one run here.
        }
        for (int i = 0; i < own; ++i)
            run(i);
        for (int i = started; i < parts; ++i)
            run(i);
        while (whileWaiting) {
            std::unique_lock<std::mutex> guard(lock);
            if (partEnded.wait_for(guard, std::chrono::milliseconds(20),
                                   [&] { return ended == parts; }))
                break;
            // Unlocked so that parts can record their end while whileWaiting runs.
            guard.unlock();
            whileWaiting();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

int fanOutThreads() {
    // hardware_concurrency() may return 0 when unknown; 0 becomes 1 and 16 cores become 8.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void fanOut(int parts, const std::function<void(int part)> &part) {
    fanOutWaiting(parts, part, {}, startThread);
}

void fanOut(int parts, const std::function<void(int part)> &part, const ThreadStarter &start) {
    fanOutWaiting(parts, part, {}, start);
}

void fanOutWaiting(int parts, const std::function<void(int part)> &part,
                   const std::function<void()> &whileWaiting) {
    fanOutWaiting(parts, part, whileWaiting, startThread);
}

void fanOutWaiting(int parts, const std::function<void(int part)> &part,
                   const std::function<void()> &whileWaiting, const ThreadStarter &start) {
    // Waiting, the calling thread keeps no part for itself unless the machine makes it.
    runParts(parts, whileWaiting && parts > 1 ? 0 : 1, part, whileWaiting, start);
}

void runAside(const std::function<void()> &work, const std::function<void()> &whileWaiting) {
    runAside(work, whileWaiting, startThread);
}

void runAside(const std::function<void()> &work, const std::function<void()> &whileWaiting,
              const ThreadStarter &start) {
    runParts(
        1, whileWaiting ? 0 : 1, [&work](int) { work(); }, whileWaiting, start);
}

} // namespace platform
