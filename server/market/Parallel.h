// ParallelFor: runs fn(i) for every i in [0, n) on up to the machine's cores (at most four
// threads, or the number SetParallelThreads chose), in contiguous blocks. For the model's
// independent per-security work: callers only write what belongs to i, so the results never
// depend on the number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Threads ParallelFor may use; 0 (the default) takes the machine's cores, at most four.
inline std::atomic<int>& ParallelThreads() {
    static std::atomic<int> threads{0};
    return threads;
}
inline void SetParallelThreads(int n) {
    ParallelThreads() = n;
}

template <class F>
void ParallelFor(int n, int min_per_thread, F&& fn) {
    const int chosen = ParallelThreads().load();
    const int cores =
        chosen > 0
            ? chosen
            : static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    const int threads = std::max(1, std::min(cores, n / std::max(1, min_per_thread)));
    if (threads <= 1) {
        for (int i = 0; i < n; ++i) fn(i);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    auto block = [&](int t) {
        const int from = static_cast<int>(static_cast<int64_t>(n) * t / threads);
        const int to = static_cast<int>(static_cast<int64_t>(n) * (t + 1) / threads);
        for (int i = from; i < to; ++i) fn(i);
    };
    for (int t = 1; t < threads; ++t) pool.emplace_back(block, t);
    block(0);
    for (std::thread& th : pool) th.join();
}
