// SPDX-License-Identifier: MIT
// Test support: several runs of a program at once against one file, which
// is read over and over while they go on. POSIX only, like process.hpp.
#ifndef LOGTABLE_TESTS_CONCURRENT_RUNS_HPP
#define LOGTABLE_TESTS_CONCURRENT_RUNS_HPP

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process.hpp"

namespace testsupport {

struct ConcurrentRuns {
    std::vector<ProcessResult> results;  // run i's result at index i
    int torn_reads = 0;                  // reads that found none of the accepted contents
    std::string last;                    // the file once every run has ended
};

// Starts run(0) .. run(count - 1) in threads of their own and, until all
// have returned, reads `file` again and again, counting each read whose
// bytes are none of `accepted`.
ConcurrentRuns run_concurrently(int count, const std::function<ProcessResult(int)>& run,
                                const std::filesystem::path& file, const std::vector<std::string>& accepted);

// Rounds of run_concurrently, each in a scratch folder of its own whose
// file holds `earlier` at the start: runs_per_pair runs of each of the two
// pairs at once, pair 0 writing tables[0] and pair 1 tables[1].
struct RaceRounds {
    int rounds;
    int runs_per_pair;
    std::string file_name;
    std::string earlier;
    std::string tables[2];
};

// What went wrong first, or "" when, in every round, every run succeeded
// (as `succeeded` tells), every read found the earlier file or one whole
// table, the file ended as one whole table and no temporary file was left
// (`leftovers` counts those in a folder). run(dir, pair) runs the program
// in dir with that pair.
std::string race_rounds(const RaceRounds& race,
                        const std::function<ProcessResult(const std::filesystem::path& dir, int pair)>& run,
                        const std::function<bool(const ProcessResult&)>& succeeded,
                        const std::function<std::size_t(const std::filesystem::path& dir)>& leftovers);

}  // namespace testsupport

#endif
