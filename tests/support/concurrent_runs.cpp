// SPDX-License-Identifier: MIT
#include "concurrent_runs.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

namespace testsupport {

ConcurrentRuns run_concurrently(int count, const std::function<ProcessResult(int)>& run,
                                const std::filesystem::path& file, const std::vector<std::string>& accepted) {
    ConcurrentRuns out;
    out.results.resize(static_cast<std::size_t>(count));
    std::atomic<int> running{count};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            out.results[static_cast<std::size_t>(i)] = run(i);
            --running;
        });
    }
    while (running > 0) {
        const std::string seen = read_file(file);
        if (std::find(accepted.begin(), accepted.end(), seen) == accepted.end()) {
            ++out.torn_reads;
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    out.last = read_file(file);
    return out;
}

}  // namespace testsupport
