#pragma once
// The measurement programs' one way of spreading independent items (persons of
// a corpus) over threads: each thread takes the next item until none is left.
#include <atomic>
#include <thread>
#include <vector>

namespace qorv::bench {

template <typename Fn>
void parallelFor(int count, int threads, Fn&& fn) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i; (i = next++) < count;) fn(i);
        });
    for (auto& t : pool) t.join();
}

}  // namespace qorv::bench
