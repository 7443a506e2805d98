#pragma once

// Runs a piece of work in a child process of its own and reports its time and the peak of
// its resident memory, so that one case's pages do not count for the next.
#include <chrono>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

struct ChildCost {
    double seconds = -1;
    long peakMiB = -1;
};

inline ChildCost inChild(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    ChildCost cost;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return cost;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    cost.seconds = took.count();
    cost.peakMiB = usage.ru_maxrss / 1024;
    return cost;
}

} // namespace bench
