// SPDX-License-Identifier: MIT
#include "replace_runs.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "files.hpp"

namespace testsupport {

// Builds strace command lines that act on a program's system calls, and supplies what a test does
// meanwhile: watch a file for text, swap two names, or repeat a step as another user. The builders
// only assemble arguments; running them is the caller's part. AsAnotherUser forks in its
// constructor and keeps two pipes to the child: closing one ends the child's loop, the other
// brings back the or-ed bits.
std::vector<std::string> strace(const std::vector<std::string>& options) {
    // LeakSanitizer can't work under ptrace: a sanitized program must not
    // try at its exit.
    std::string asan = "ASAN_OPTIONS=";
    if (const char* set = std::getenv("ASAN_OPTIONS"); set != nullptr) {
        // Options already set go first, since a later one overrides an earlier: "a=1" becomes
        // "a=1:detect_leaks=0".
        asan = asan + set + ":";
    }
    std::vector<std::string> args = {"strace", "-E", asan + "detect_leaks=0"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

namespace {

std::vector<std::string> injecting(std::vector<std::string> args, const std::vector<std::string>& injections,
                                   const std::vector<std::string>& program) {
    for (const std::string& inject : injections) {
        args.insert(args.end(), {"-e", "inject=" + inject});
    }
    // The program goes last: strace takes the first argument that is no option as the command to
    // run.
    args.insert(args.end(), program.begin(), program.end());
    return args;
}

}  // namespace

std::vector<std::string> strace_injecting(const std::vector<std::string>& injections,
                                          const std::vector<std::string>& program) {
    return injecting(strace({"-o", "/dev/null"}), injections, program);
}

std::vector<std::string> strace_holding(const std::filesystem::path& log, const std::string& trace,
                                        const std::vector<std::string>& injections,
                                        const std::vector<std::string>& program) {
    return injecting(strace({"-o", log.string(), "-e", "trace=" + trace}), injections, program);
}

bool wait_for_text(const std::filesystem::path& file, const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec) && read_file(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool exchange(const std::filesystem::path& a, const std::filesystem::path& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

AsAnotherUser::AsAnotherUser(uid_t uid, std::function<int()> step) {
    int stop[2];
    int result[2];
    if (pipe2(stop, O_CLOEXEC) != 0 || pipe2(result, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork");
    }
    if (pid_ == 0) {
        // With its own copy of the write end open, the child would never see the parent's close.
        close(stop[1]);
        close(result[0]);
        int bits = -1;
        // Groups and gid change first, as the process may no longer change them once the uid is
        // dropped.
        if (setgroups(0, nullptr) == 0 && setresgid(uid, uid, uid) == 0 && setresuid(uid, uid, uid) == 0) {
            bits = 0;
            pollfd until = {stop[0], POLLIN, 0};
            // A timeout (0, after 1 ms) runs a step; the closed pipe makes poll return 1 and ends
            // the loop.
            while (poll(&until, 1, 1) == 0) {
                bits |= step();
            }
        }
        const ssize_t written = write(result[1], &bits, sizeof bits);
        _exit(written == static_cast<ssize_t>(sizeof bits) ? 0 : 1);
    }
    close(stop[0]);
    close(result[1]);
    stop_pipe_ = stop[1];
    result_pipe_ = result[0];
}

int AsAnotherUser::stop() {
    if (pid_ < 0) {
        return -1;
    }
    close(stop_pipe_);  // the child sees the end of the pipe
    int bits = -1;
    // Blocks until the child has written; if it died first, the read meets end of file and the
    // result is -1.
    if (read(result_pipe_, &bits, sizeof bits) != static_cast<ssize_t>(sizeof bits)) {
        bits = -1;
    }
    close(result_pipe_);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Makes a second stop() return -1 and leaves the destructor nothing to do.
    pid_ = -1;
    return bits;
}

AsAnotherUser::~AsAnotherUser() {
    if (pid_ > 0) {
        // Killed first, so that stop() doesn't wait for a step that is still running.
        kill(pid_, SIGKILL);
        stop();
    }
}

}  // namespace testsupport
