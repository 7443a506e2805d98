#pragma once

#include <functional>
#include <thread>

namespace platform {

/// How many parts a fan-out may run at once on this machine: its cores, from one to eight.
int fanOutThreads();

/// Starts a thread that runs `work`; throws std::system_error when no thread can be started.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

/// Runs `part(0)` to `part(parts - 1)`, part 0 on the calling thread and each other part on a
/// thread of its own, and returns when all have ended. A part whose thread cannot be started
/// runs on the calling thread after part 0; no parts, nothing runs. The first exception a part
/// throws is thrown here once every part has ended.
void fanOut(int parts, const std::function<void(int part)> &part);
/// The same with the threads started by `start` (for tests that refuse threads).
void fanOut(int parts, const std::function<void(int part)> &part, const ThreadStarter &start);

/// As fanOut, but with more than one part the calling thread runs only the parts that get no
/// thread, and then calls `whileWaiting` about every 20 ms until every part has ended (a window
/// keeps handling its events so). An empty `whileWaiting` makes it a plain fanOut.
void fanOutWaiting(int parts, const std::function<void(int part)> &part,
                   const std::function<void()> &whileWaiting);
void fanOutWaiting(int parts, const std::function<void(int part)> &part,
                   const std::function<void()> &whileWaiting, const ThreadStarter &start);

/// Runs `work` on a thread of its own and calls `whileWaiting` about every 20 ms until it has
/// ended; what `work` throws is thrown here. When no thread can be started, or `whileWaiting`
/// is empty, `work` runs on the calling thread.
void runAside(const std::function<void()> &work, const std::function<void()> &whileWaiting);
void runAside(const std::function<void()> &work, const std::function<void()> &whileWaiting,
              const ThreadStarter &start);

} // namespace platform
