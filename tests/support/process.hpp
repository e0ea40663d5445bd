// SPDX-License-Identifier: MIT
// Test support: run a program as a child process in a chosen directory and
// collect its exit status and standard output; and scratch directories.
// POSIX only.
#ifndef LOGTABLE_TESTS_PROCESS_HPP
#define LOGTABLE_TESTS_PROCESS_HPP

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.hpp"

namespace testsupport {

struct ProcessResult {
    int exit_status = -1;  // -1 when the child did not exit normally
    int term_signal = 0;   // the signal that ended it, if one did
    bool timed_out = false;
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs argv[0] (looked up on PATH when it has no slash) with the given
// arguments and extra environment entries ("NAME=value"), in cwd. The child
// is killed after timeout_seconds. A file_size_limit of 0 or more is set
// as the child's RLIMIT_FSIZE, in bytes.
ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                          const std::vector<std::string>& extra_env = {}, int timeout_seconds = 60,
                          long long file_size_limit = -1);

// A child started as run_process starts one, whose pid is known while it
// runs: a test signals it, or looks at the processes it started, without
// looking for it among other processes. Its output is read in a thread of
// its own; wait() gives what run_process would have given. A child still
// running when the object goes is killed, with its process group.
class BackgroundProcess {
public:
    BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                      int timeout_seconds = 60);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    pid_t pid() const { return pid_; }
    // The pids of the processes that the child has started and not yet reaped.
    std::vector<pid_t> children() const;
    ProcessResult wait();

private:
    pid_t pid_ = -1;
    ProcessResult result_;
    std::thread collector_;
};

// True when a program of that name is on PATH.
bool on_path(const std::string& name);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};


}  // namespace testsupport

#endif
