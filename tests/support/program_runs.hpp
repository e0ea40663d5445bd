// SPDX-License-Identifier: MIT
// Test support for the programs as processes: the two programs over the
// driver and the file each writes, the lines they print, the tables that
// the independent model wrote (tests/fixtures), a run in a directory, the
// temporary files it may leave, and a run as a normal user. Needs the
// test's LOGTABLE_EXE, LOGTABLE_C_EXE and LOGTABLE_FIXTURE_DIR. POSIX only.
#ifndef LOGTABLE_TESTS_PROGRAM_RUNS_HPP
#define LOGTABLE_TESTS_PROGRAM_RUNS_HPP

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.hpp"
#include "replace_runs.hpp"

namespace programtest {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;
using testsupport::kNobody;
using testsupport::strace;
using testsupport::strace_injecting;

inline const char* const kDone = "All done ...\n";
inline const char* const kCount = "Error - bad parameter count!\n";
inline const char* const kDb0 = "Error - invalid \"db0\" parameter value!\n";
inline const char* const kDbmax = "Error - invalid \"dbmax\" parameter value!\n";
inline const char* const kCannotCreate = "Error - can't create output file \"logarithm.txt\"!\n";
inline const char* const kCannotWrite = "Error - can't write output file \"logarithm.txt\"!\n";

// What a test puts at the name before a run, to see whether it is kept.
inline const std::string kEarlier = "an earlier table\r\n";

// Written by the independent model in tests/reference.
inline std::string fixture(const char* name) {
    return testsupport::read_file(std::string(LOGTABLE_FIXTURE_DIR "/") + name);
}

inline ProcessResult run_in(const fs::path& dir, std::vector<std::string> args, long long file_size_limit = -1,
                            const char* program = LOGTABLE_EXE) {
    args.insert(args.begin(), program);
    return testsupport::run_process(args, dir, {}, 60, file_size_limit);
}

// The temporary files a run may leave: ".logarithm.txt." and a suffix.
inline std::vector<std::string> temp_files(const fs::path& dir, const std::string& output = "logarithm.txt") {
    return testsupport::names_starting_with(dir, "." + output + ".");
}

// The programs over the driver, and the file each writes.
struct Program {
    const char* name;
    const char* path;
    const char* output;
};

inline const Program kPrograms[] = {{"logtable", LOGTABLE_EXE, "logarithm.txt"},
                                    {"logtable_c", LOGTABLE_C_EXE, "logarithm.h"}};

inline mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

inline bool is_root() { return geteuid() == 0; }

// The command line `args` run as the user the write-protection cases run
// as: root may write anyway, so root runs them as nobody, who then owns
// `dir` and everything in it; anyone else runs them as themselves.
inline std::vector<std::string> as_normal_user(const fs::path& dir, std::vector<std::string> args) {
    if (is_root()) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            EXPECT_EQ(lchown(entry.path().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
        }
        EXPECT_EQ(chown(dir.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    return args;
}

}  // namespace programtest

#endif
