// SPDX-License-Identifier: MIT
// The temporary files: a name found taken is drawn again, and of the
// files at temporary names only a killed run's are removed; a FIFO, a
// link, a directory, another user's file or a file renamed over a
// leftover while the run looks at it are left as they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.hpp"

namespace {

using namespace programtest;

// The index, among the program's openat calls, of the one that creates
// its temporary file, counted by a run under strace.
std::string index_of_temp_creation() {
    ScratchDir dir;
    const fs::path log = dir.path() / "strace.log";
    std::vector<std::string> args = strace({"-o", log.string(), "-e", "trace=openat"});
    args.insert(args.end(), {LOGTABLE_EXE, "2048", "65535"});
    testsupport::run_process(args, dir.path());
    std::ifstream in(log);
    int opens = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("openat(", 0) == 0) {
            ++opens;
            if (line.find("\".logarithm.txt.") != std::string::npos && line.find("O_CREAT") != std::string::npos) {
                return std::to_string(opens);
            }
        }
    }
    return "";
}

// A temporary name found taken when the file is created (strace fails the
// creation with EEXIST): the run draws another and goes on.
TEST(TakenTemporaryName, IsRetriedUnderAnother) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const std::string index = index_of_temp_creation();
    ASSERT_NE(index, "") << "no creation of a temporary file";
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const ProcessResult r = testsupport::run_process(
        strace({"-o", "/dev/null", "-e", "inject=openat:error=EEXIST:when=" + index, LOGTABLE_EXE, "2048", "65535"}),
        dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

// A temporary name: ".logarithm.txt." and 16 lower-case hexadecimal
// digits. Files of such names that are plainly a killed run's (a regular
// file of the user's own with no other name, which no run holds) are
// removed by the next run. Whatever else holds such a name is left as it
// is, and so is every other name, among them the numbered names that
// earlier versions took: a thousand directories of those take no name a
// run needs.
TEST(LeftoverTemporaryFiles, OnlyAKilledRunsFilesAreRemoved) {
    ScratchDir dir;
    ScratchDir elsewhere;
    const std::string prefix = ".logarithm.txt.";
    for (const char* suffix : {"0123456789abcdef", "ffffffffffffffff"}) {
        testsupport::write_file(dir.path() / (prefix + suffix), "partial");
    }
    std::set<std::string> kept;
    for (const char* suffix : {"0123456789abcde", "0123456789abcdef0", "0123456789ABCDEF", "0123456789abcdeg", "old"}) {
        testsupport::write_file(dir.path() / (prefix + suffix), "partial");
        kept.insert(prefix + suffix);
    }
    for (int n = 0; n < 1000; ++n) {
        fs::create_directory(dir.path() / (prefix + std::to_string(n)));
        kept.insert(prefix + std::to_string(n));
    }
    const fs::path target = elsewhere.path() / "target";
    const fs::path other_name = elsewhere.path() / "other_name";
    testsupport::write_file(target, kEarlier);
    testsupport::write_file(other_name, kEarlier);
    const std::string fifo = prefix + "1111111111111111";
    const std::string symlink = prefix + "2222222222222222";
    const std::string hard_link = prefix + "3333333333333333";
    const std::string directory = prefix + "4444444444444444";
    ASSERT_EQ(mkfifo((dir.path() / fifo).c_str(), 0600), 0);  // opening it for writing would block
    fs::create_symlink(target, dir.path() / symlink);
    fs::create_hard_link(other_name, dir.path() / hard_link);
    fs::create_directory(dir.path() / directory);
    testsupport::write_file(dir.path() / directory / "inside", kEarlier);
    kept.insert({fifo, symlink, hard_link, directory});
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    // A set: a directory lists its names in no set order (tmpfs newest first).
    const std::vector<std::string> left = temp_files(dir.path());
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()), kept);
    EXPECT_EQ(testsupport::read_file(target), kEarlier);
    EXPECT_EQ(testsupport::read_file(dir.path() / hard_link), kEarlier);
    EXPECT_EQ(testsupport::read_file(dir.path() / directory / "inside"), kEarlier);
}

// True when a process that `parent` started has `file` open: its own
// descriptors, read where it may end at any moment.
bool a_child_has_open(const testsupport::BackgroundProcess& parent, const fs::path& file) {
    for (const pid_t child : parent.children()) {
        std::error_code ec;
        fs::directory_iterator fd(fs::path("/proc") / std::to_string(child) / "fd", ec);
        for (; !ec && fd != fs::directory_iterator(); fd.increment(ec)) {
            std::error_code link_ec;
            if (fs::read_symlink(fd->path(), link_ec) == file) {
                return true;
            }
        }
    }
    return false;
}

// A leftover whose name is given to a new file while the run is held:
// after it has looked at the leftover and before it opens it for writing
// (strace holds the return of that look), or after it has opened it and
// before it takes its lock. The run finds that the file it opened is not
// the one it saw, or that the name no longer holds the file it locked,
// and leaves the new file alone.
struct RenamedOverCase {
    const char* name;
    const char* hold;  // a strace injection
};

class LeftoverRenamedOver : public testing::TestWithParam<RenamedOverCase> {};

TEST_P(LeftoverRenamedOver, TheNewFileIsLeftAlone) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    const fs::path leftover = dir.path() / ".logarithm.txt.0123456789abcdef";
    testsupport::write_file(leftover, "partial");
    // strace starts the program, so the program is strace's child.
    testsupport::BackgroundProcess run(strace_injecting({GetParam().hold}, {LOGTABLE_EXE, "2048", "65535"}),
                                       dir.path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!a_child_has_open(run, leftover) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The leftover moved aside, not replaced: it keeps its one link, and
    // still looks like a leftover to a run that looked at it.
    fs::rename(leftover, dir.path() / "moved");
    testsupport::write_file(dir.path() / "new", kEarlier);
    fs::rename(dir.path() / "new", leftover);
    const ProcessResult r = run.wait();
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(fs::exists(leftover) && testsupport::read_file(leftover) == kEarlier) << "the new file was removed";
}

INSTANTIATE_TEST_SUITE_P(Holds, LeftoverRenamedOver,
                         testing::Values(RenamedOverCase{"between_its_look_and_its_open", "openat2:delay_exit=1000000:when=1"},
                                         RenamedOverCase{"between_its_open_and_its_lock", "flock:delay_enter=1000000:when=1"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A FIFO at a temporary name, with a reader: the run does not open it,
// so the reader sees no writer come and go.
TEST(FifoAtATemporaryName, IsNotOpened) {
    ScratchDir dir;
    const fs::path fifo = dir.path() / ".logarithm.txt.0123456789abcdef";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    pollfd seen = {reader, POLLIN, 0};
    const int events = poll(&seen, 1, 0);
    close(reader);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(events, 0) << "a writer opened and closed the FIFO (revents " << seen.revents << ")";
}

// Another user's file of a temporary name is not the running user's
// leftover: root's run leaves it.
TEST(RootOnlyLeftoverOfAnotherUser, IsLeftAlone) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: the file belongs to another user";
    }
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const fs::path planted = dir.path() / ".logarithm.txt.0123456789abcdef";
    testsupport::write_file(planted, kEarlier);
    ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(planted), kEarlier);
}

}  // namespace
