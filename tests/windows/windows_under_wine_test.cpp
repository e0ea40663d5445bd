// SPDX-License-Identifier: MIT
// The Windows program where Wine itself looks at files: Wine opens every
// file it is asked about (for reading, through a symbolic link), lists
// FIFOs, devices and links to them as empty regular files, and asks the
// file system about every name it lists. So the cleanup there leaves an
// empty file of a temporary name unopened, and a run looks at no more
// than a hundred names of the temporary files' pattern; a FIFO at the
// name is a failure to create; a stalled file system mounted on the name
// holds the run until it answers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "bindfs_mount.hpp"
#include "process.hpp"
#include "wine_runs.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;
using namespace winetest;

const Program& kLogtable = kPrograms[0];

// The opens of a file, counted by inotify (an open through a link counts
// on the file it leads to).
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, file.c_str(), IN_OPEN), 0) << file;
    }
    ~OpenWatch() { close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool opened() const {
        char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// A FIFO at a temporary name, a symbolic link there to a FIFO elsewhere,
// and an empty file there, beside a killed run's file: the run removes
// the killed run's file and opens none of the others.
TEST(WindowsCleanup, OpensNoEmptyFileUnderWine) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path fifo = dir.path() / ".logarithm.txt.1111111111111111";
    const fs::path link = dir.path() / ".logarithm.txt.2222222222222222";
    const fs::path empty = dir.path() / ".logarithm.txt.3333333333333333";
    const fs::path target = elsewhere.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    fs::create_symlink(target, link);
    testsupport::write_file(empty, "");
    testsupport::write_file(dir.path() / ".logarithm.txt.0123456789abcdef", "partial");
    const OpenWatch fifo_opens(fifo);
    const OpenWatch target_opens(target);
    const ProcessResult r = run_windows(kLogtable, dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(without_cr(r.out), "All done ...\n");
    EXPECT_FALSE(fifo_opens.opened()) << "the FIFO was opened";
    EXPECT_FALSE(target_opens.opened()) << "the link's target was opened";
    const std::vector<std::string> left = temp_files(kLogtable, dir.path());
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{fifo.filename(), link.filename(), empty.filename()}));
}

// 150 killed runs' files: a run removes the hundred it looks at, the next
// run the rest.
TEST(WindowsCleanup, LooksAtAHundredNamesARun) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ScratchDir dir;
    for (int i = 0; i < 150; ++i) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016x", i);
        testsupport::write_file(dir.path() / (std::string(".logarithm.txt.") + suffix), "partial");
    }
    const ProcessResult first = run_windows(kLogtable, dir.path(), {"2048", "65535"});
    const std::size_t after_first = temp_files(kLogtable, dir.path()).size();
    const ProcessResult second = run_windows(kLogtable, dir.path(), {"2048", "65535"});
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_EQ(after_first, 50U);
    EXPECT_EQ(temp_files(kLogtable, dir.path()).size(), 0U);
}

}  // namespace

namespace {

// A FIFO at the name: Wine can't rename over it, so the Windows program
// there fails to create the file (status 6) and leaves the FIFO, where
// the native program replaces it; it does not open it.
TEST(WindowsFifoAtTheName, IsStatusSixUnderWine) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ScratchDir dir;
    const fs::path fifo = dir.path() / "logarithm.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const OpenWatch opens(fifo);
    const ProcessResult r = run_windows(kLogtable, dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(without_cr(r.out), "Error - can't create output file \"logarithm.txt\"!\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(opens.opened()) << "the FIFO was opened";
    EXPECT_EQ(temp_files(kLogtable, dir.path()).size(), 0U);
}

}  // namespace

namespace {

// A FUSE file system mounted on the name or on a leftover's name, its
// server stopped: Wine asks it about the name (it looks at every name it
// lists), and the run waits for as long as the server is stopped (the
// native program does not: tests/program/stalled_mounts_test.cpp). Once
// the server goes on, the run ends: with status 6 for a mount on the
// name, since a rename can't replace a mount point, and with the table
// beside a mount on a leftover, which is left alone.
struct WineMountCase {
    const char* name;
    const char* mounted_on;
    int status;
};

class RootOnlyWindowsStalledMount : public testing::TestWithParam<WineMountCase> {};

TEST_P(RootOnlyWindowsStalledMount, HoldsTheRunUntilItAnswers) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: mount --bind, and FUSE mounts need /dev/fuse";
    }
    ScratchDir dir;
    ScratchDir source;
    ScratchDir fuse;
    testsupport::write_file(source.path() / "file", "partial");
    const fs::path name = dir.path() / GetParam().mounted_on;
    testsupport::write_file(name, "partial");
    testsupport::BindfsMount mount(source.path(), fuse.path(), {"-o", "attr_timeout=0,entry_timeout=0"});
    if (!mount.why_not().empty()) {
        GTEST_SKIP() << mount.why_not();
    }
    if (!mount.bind_over(fuse.path() / "file", name)) {
        GTEST_SKIP() << "a file could not be bind-mounted here";
    }
    start_wine_server(LOGTABLE_WINE_PREFIX);
    ASSERT_TRUE(mount.stall());
    ProcessResult r;
    std::atomic<bool> ended{false};
    std::thread run([&] {
        r = run_windows(kLogtable, dir.path(), {"2048", "65535"});
        ended = true;
    });
    // Whatever the time, the run can't end while the server is stopped.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const bool ended_meanwhile = ended;
    mount.resume();
    run.join();
    mount.unmount();
    EXPECT_FALSE(ended_meanwhile) << "the run ended while the file system was stalled";
    EXPECT_EQ(r.exit_status, GetParam().status) << r.out << r.err;
    EXPECT_EQ(testsupport::read_file(name), "partial");
}

INSTANTIATE_TEST_SUITE_P(Places, RootOnlyWindowsStalledMount,
                         testing::Values(WineMountCase{"at_the_name", "logarithm.txt", 6},
                                         WineMountCase{"at_a_leftover", ".logarithm.txt.0123456789abcdef", 0}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
