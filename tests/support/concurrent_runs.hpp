// SPDX-License-Identifier: MIT
// Test support: several runs of a program at once against one file, which
// is read over and over while they go on. POSIX only, like process.hpp.
#ifndef LOGTABLE_TESTS_CONCURRENT_RUNS_HPP
#define LOGTABLE_TESTS_CONCURRENT_RUNS_HPP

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

}  // namespace testsupport

#endif
