// SPDX-License-Identifier: MIT
// Test support for the replace rules: runs of a program held at a system
// call by strace (and known to be held from strace's own log), and work
// done meanwhile as another user. POSIX only.
#ifndef LOGTABLE_TESTS_REPLACE_RUNS_HPP
#define LOGTABLE_TESTS_REPLACE_RUNS_HPP

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The user that root runs other users' work as.
inline constexpr uid_t kNobody = 65534;

// strace and these options, for a run of the program under it.
std::vector<std::string> strace(const std::vector<std::string>& options);

// strace, logging nothing, with each of these injections, then the program.
std::vector<std::string> strace_injecting(const std::vector<std::string>& injections,
                                          const std::vector<std::string>& program);

// strace, logging the calls named in `trace` to `log`, with each of these
// injections ("openat2:delay_exit=1000000:when=1"), then the program.
std::vector<std::string> strace_holding(const std::filesystem::path& log, const std::string& trace,
                                        const std::vector<std::string>& injections,
                                        const std::vector<std::string>& program);

// Waits until `file` holds `text` (strace writes the start of a call that
// it holds on entry, and " (DELAYED)" after one it holds on its return);
// false after `seconds`.
bool wait_for_text(const std::filesystem::path& file, const std::string& text, int seconds = 20);

// renameat2 with RENAME_EXCHANGE: the two names swap their files.
bool exchange(const std::filesystem::path& a, const std::filesystem::path& b);

// Work done in a child process as another user (uid and gid `uid`, no
// supplementary groups) until stop() is called: `step` is called over and
// over, a millisecond apart, and stop() returns the bits that the steps
// returned, or-ed together (-1 when the child could not become the user).
class AsAnotherUser {
public:
    AsAnotherUser(uid_t uid, std::function<int()> step);
    ~AsAnotherUser();
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;
    int stop();

private:
    pid_t pid_ = -1;
    int stop_pipe_ = -1;
    int result_pipe_ = -1;
};

}  // namespace testsupport

#endif
