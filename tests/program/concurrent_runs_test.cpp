// SPDX-License-Identifier: MIT
// Runs at the same time in one directory: a run held at a system call
// while another goes from start to end, two runs that can't see each
// other's locks, and many rounds of runs while the file is read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bindfs_mount.hpp"
#include "concurrent_runs.hpp"
#include "program_runs.hpp"

namespace {

using namespace programtest;

// A run held at a system call while another run goes from start to end:
// the other run must not take the held run's temporary file for a dead
// run's. Held in fsync, the held run has locked its file. Held in flock,
// it has created the file but not yet locked it, so the other run removes
// it, and the held run must see that its name is gone and take another.
// Held in flock again, while the other run holds the lock between its
// check and its unlink: the held run's lock fails, and it must take
// another name, not write into the file that is being removed (its rename,
// held back, would then fail). Both succeed, each with its own table: the
// name ends with a whole one. Which run renames last depends on how fast
// the other run starts, which a loaded machine slows by more than the
// held run's delays, so the order is not checked.
struct MeanwhileCase {
    const char* name;
    std::vector<std::string> held_run;   // strace injections
    std::vector<std::string> other_run;  // strace injections
};

class AnotherRunMeanwhile : public testing::TestWithParam<MeanwhileCase> {};

TEST_P(AnotherRunMeanwhile, BothSucceed) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    ProcessResult held;
    std::thread run([&] {
        held = testsupport::run_process(strace_injecting(GetParam().held_run, {LOGTABLE_EXE, "2048", "65535"}),
                                        dir.path());
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temp_files(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ProcessResult other =
        testsupport::run_process(strace_injecting(GetParam().other_run, {LOGTABLE_EXE, "65535", "1280"}), dir.path());
    run.join();
    EXPECT_EQ(other.exit_status, 0) << other.out;
    EXPECT_EQ(held.exit_status, 0) << held.out << held.err;
    const std::string table = testsupport::read_file(out);
    EXPECT_TRUE(table == fixture("logarithm_2048_65535.txt") || table == fixture("logarithm_65535_1280.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Points, AnotherRunMeanwhile,
    testing::Values(MeanwhileCase{"held_with_its_file_locked", {"fsync:delay_enter=1000000:when=1"}, {}},
                    MeanwhileCase{"held_before_its_lock", {"flock:delay_enter=1000000:when=1"}, {}},
                    MeanwhileCase{"locking_while_the_other_run_removes_its_file",
                                  {"flock:delay_enter=1000000:when=1", "rename:delay_enter=500000:when=1"},
                                  {"unlink,unlinkat:delay_enter=1000000:when=1"}}),
    [](const auto& i) { return std::string(i.param.name); });

// Two runs that can't see each other's locks: one through a bindfs mount
// of the directory (FUSE keeps its locks to itself), one in the directory.
// The first is held in the sync of its table while the second, taking its
// file for a dead run's, removes it and is held in its own sync. Whatever
// each run says must be true when it ends: "All done ..." with its own
// table in place, or status 6 with the earlier table kept; never a
// success over another run's unfinished file.
TEST(RootOnlyLockNotSeen, ARunThroughBindfsAndOneInTheDirectory) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: FUSE mounts need /dev/fuse";
    }
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir backing;
    ScratchDir mount_point;
    const fs::path out = backing.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    testsupport::BindfsMount mount(backing.path(), mount_point.path());
    if (!mount.why_not().empty()) {
        GTEST_SKIP() << mount.why_not();
    }
    ProcessResult first;
    std::string after_first;
    std::thread run([&] {
        first = testsupport::run_process(
            strace_injecting({"fsync:delay_enter=1000000:when=1"}, {LOGTABLE_EXE, "2048", "65535"}), mount_point.path());
        after_first = testsupport::read_file(out);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temp_files(backing.path()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ProcessResult second = testsupport::run_process(
        strace_injecting({"fsync:delay_enter=2000000:when=1"}, {LOGTABLE_EXE, "65535", "1280"}), backing.path());
    run.join();
    mount.unmount();
    if (first.exit_status == 0) {
        EXPECT_TRUE(after_first == fixture("logarithm_2048_65535.txt"))
            << "the first run said \"All done ...\" over " << after_first.size() << " bytes of another table";
    } else {
        EXPECT_EQ(first.exit_status, 6);
        EXPECT_EQ(first.out, kCannotCreate);
        EXPECT_EQ(after_first, kEarlier);
    }
    EXPECT_EQ(second.exit_status, 0) << second.out;
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_65535_1280.txt"));
    EXPECT_EQ(temp_files(backing.path()).size(), 0U);
}

// Runs with two different pairs at once, many rounds, while the file is
// read over and over: every read finds the earlier file or one whole new
// table, and the last one to finish leaves a whole table.
TEST(ConcurrentRuns, TheFileIsAlwaysOneWholeTable) {
    const std::vector<std::string> pairs[] = {{"2048", "65535"}, {"65535", "1280"}};
    const testsupport::RaceRounds race{150, 4, "logarithm.txt", kEarlier,
                                       {fixture("logarithm_2048_65535.txt"), fixture("logarithm_65535_1280.txt")}};
    EXPECT_EQ(testsupport::race_rounds(
                  race, [&](const fs::path& dir, int pair) { return run_in(dir, pairs[pair]); },
                  [](const ProcessResult& r) { return r.exit_status == 0 && r.out == kDone; },
                  [](const fs::path& dir) { return temp_files(dir).size(); }),
              "");
}

}  // namespace
