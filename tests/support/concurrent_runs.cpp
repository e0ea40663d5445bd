// SPDX-License-Identifier: MIT
#include "concurrent_runs.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace testsupport {

// Races several runs against one file while the calling thread keeps reading it, then judges what
// was seen. run_concurrently only gathers results, counts odd reads and takes the final contents;
// race_rounds repeats it in fresh folders and stops at the first thing wrong.
ConcurrentRuns run_concurrently(int count, const std::function<ProcessResult(int)>& run,
                                const std::filesystem::path& file, const std::vector<std::string>& accepted) {
    ConcurrentRuns out;
    // Sized before any thread starts, so each thread writes its own element without a lock and
    // nothing is reallocated.
    out.results.resize(static_cast<std::size_t>(count));
    // Starts at the full count, so the reading loop cannot end before late threads have begun.
    std::atomic<int> running{count};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // i is captured by value because the loop goes on changing it.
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

std::string race_rounds(const RaceRounds& race,
                        const std::function<ProcessResult(const std::filesystem::path& dir, int pair)>& run,
                        const std::function<bool(const ProcessResult&)>& succeeded,
                        const std::function<std::size_t(const std::filesystem::path& dir)>& leftovers) {
    for (int round = 0; round < race.rounds; ++round) {
        const std::string in_round = "round " + std::to_string(round) + ": ";
        ScratchDir dir;
        const std::filesystem::path file = dir.path() / race.file_name;
        write_file(file, race.earlier);
        // Even runs take pair 0 and odd runs pair 1: with runs_per_pair = 3, runs 0, 2 and 4
        // against 1, 3 and 5.
        const ConcurrentRuns runs = run_concurrently(
            2 * race.runs_per_pair, [&](int i) { return run(dir.path(), i % 2); }, file,
            {race.earlier, race.tables[0], race.tables[1]});
        if (runs.torn_reads != 0) {
            return in_round + "a read found a mixed or partial file";
        }
        for (const ProcessResult& r : runs.results) {
            if (!succeeded(r)) {
                return in_round + "a run ended with status " + std::to_string(r.exit_status) + ": " + r.out + r.err;
            }
        }
        // The earlier contents no longer count here, since runs that succeeded must have replaced
        // them.
        if (runs.last != race.tables[0] && runs.last != race.tables[1]) {
            return in_round + "the file ended as " + std::to_string(runs.last.size()) + " bytes of neither table";
        }
        if (const std::size_t left = leftovers(dir.path()); left != 0) {
            return in_round + std::to_string(left) + " temporary files left";
        }
    }
    return "";
}

}  // namespace testsupport
