// SPDX-License-Identifier: MIT
// The cleanup of leftover temporary files and the check after the rename,
// against names swapped while a run is held (renameat2 with
// RENAME_EXCHANGE, as anyone who may write to a directory without the
// sticky bit can), under umasks that take the owner's write or read bit,
// where openat2 is refused, and without /proc.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "program_runs.hpp"

namespace {

using namespace programtest;

const std::string kLeftover = ".logarithm.txt.0123456789abcdef";

bool has_strace(std::string& why) {
    why = "strace is not installed";
    return testsupport::on_path("strace");
}

// A leftover whose name is swapped with another entry while the run is
// held: just after the run has looked at the leftover (a FIFO with a
// reader is swapped in, which an open by name would open: the reader
// would see a writer come and go), or just before it removes what it has
// proven (a file of the same user's, which a removal by name would
// delete). The run opens nothing by name after its look, and removes
// nothing but the file it proved.
enum class SwappedIn { fifo, file };

struct SwapCase {
    const char* name;
    const char* trace;
    const char* hold;
    const char* held;  // what strace's log shows once the run is held
    SwappedIn swapped_in;
};

class LeftoverSwapped : public testing::TestWithParam<SwapCase> {};

TEST_P(LeftoverSwapped, NothingElseIsOpenedOrRemoved) {
    std::string why;
    if (!has_strace(why)) {
        GTEST_SKIP() << why;
    }
    const SwapCase& c = GetParam();
    ScratchDir dir;
    ScratchDir logs;
    const fs::path leftover = dir.path() / kLeftover;
    const fs::path other = dir.path() / "other";
    testsupport::write_file(leftover, "partial");
    int reader = -1;
    if (c.swapped_in == SwappedIn::fifo) {
        ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        reader = open(other.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    } else {
        testsupport::write_file(other, kEarlier);
    }
    const fs::path log = logs.path() / "strace.log";
    testsupport::BackgroundProcess run(
        testsupport::strace_holding(log, c.trace, {c.hold}, {LOGTABLE_EXE, "2048", "65535"}), dir.path());
    ASSERT_TRUE(testsupport::wait_for_text(log, c.held)) << "the run was not held";
    // Where the run has already moved the leftover away from its name,
    // there is nothing left to swap.
    const bool swapped = testsupport::exchange(leftover, other);
    const ProcessResult r = run.wait();
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    const fs::path now_at = swapped ? leftover : other;
    if (c.swapped_in == SwappedIn::fifo) {
        pollfd seen = {reader, POLLIN, 0};
        const int events = poll(&seen, 1, 0);
        close(reader);
        EXPECT_EQ(events, 0) << "a writer opened and closed the FIFO (revents " << seen.revents << ")";
        EXPECT_TRUE(fs::is_fifo(now_at));
    } else {
        EXPECT_TRUE(fs::exists(now_at) && testsupport::read_file(now_at) == kEarlier) << "the other file was removed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, LeftoverSwapped,
    testing::Values(SwapCase{"fifo_after_the_look", "openat2", "openat2:delay_exit=1000000:when=1", "(DELAYED)",
                             SwappedIn::fifo},
                    SwapCase{"file_before_the_removal", "unlinkat", "unlinkat:delay_enter=1000000:when=1", "unlinkat(",
                             SwappedIn::file}),
    [](const auto& i) { return std::string(i.param.name); });

// The run's finished temporary file swapped with another file just before
// the rename: what the rename puts at the name is not the run's table, so
// the run fails to create the file (status 6) rather than say it is done.
TEST(SwappedTemporaryFile, IsStatusSixNotDone) {
    std::string why;
    if (!has_strace(why)) {
        GTEST_SKIP() << why;
    }
    ScratchDir dir;
    ScratchDir logs;
    const fs::path other = dir.path() / "other";
    testsupport::write_file(other, kEarlier);
    const fs::path log = logs.path() / "strace.log";
    testsupport::BackgroundProcess run(
        testsupport::strace_holding(log, "rename", {"rename:delay_enter=1000000:when=1"},
                                    {LOGTABLE_EXE, "2048", "65535"}),
        dir.path());
    ASSERT_TRUE(testsupport::wait_for_text(log, "rename(")) << "the run was not held";
    const std::vector<std::string> temps = temp_files(dir.path());
    ASSERT_EQ(temps.size(), 1U);
    ASSERT_TRUE(testsupport::exchange(dir.path() / temps[0], other));
    const ProcessResult r = run.wait();
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(r.out, kCannotCreate);
    EXPECT_EQ(testsupport::read_file(other), fixture("logarithm_2048_65535.txt"))
        << "the run's table is where it was moved";
}

// A run killed while it writes its table, under a umask that takes the
// owner's write bit from the new file's mode, and the next run under the
// same umask: that run removes the leftover. As a normal user, since
// root may open any file. The runs take the umask from this process, so
// that setpriv starts the program itself.
class KilledUnderAUmask : public testing::TestWithParam<mode_t> {};

TEST_P(KilledUnderAUmask, TheNextRunRemovesItsTemporaryFile) {
    std::string why;
    if (!has_strace(why)) {
        GTEST_SKIP() << why;
    }
    ScratchDir dir;
    std::vector<std::string> as_user;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.path().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
        as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    std::vector<std::string> program = as_user;
    program.insert(program.end(), {LOGTABLE_EXE, "2048", "65535"});
    const mode_t saved = umask(GetParam());
    std::vector<std::string> killed_run = {"strace", "-o", "/dev/null", "-e", "inject=write:signal=KILL:when=1"};
    killed_run.insert(killed_run.end(), program.begin(), program.end());
    const ProcessResult killed = testsupport::run_process(killed_run, dir.path());
    const std::vector<std::string> left = temp_files(dir.path());
    const ProcessResult next = testsupport::run_process(program, dir.path());
    umask(saved);
    ASSERT_EQ(left.size(), 1U) << killed.err;
    EXPECT_EQ(next.exit_status, 0) << next.out;
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Umasks, KilledUnderAUmask, testing::Values(0200, 0222, 0277),
                         [](const auto& i) { return "umask_0" + std::to_string(i.param / 64) +
                                                    std::to_string(i.param / 8 % 8) + std::to_string(i.param % 8); });

// Under a umask that takes the owner's read bit, a killed run's temporary
// file can't be opened for reading by its owner; the next run opens it
// for writing, and removes it. As a normal user, whom the mode stops.
// The runs take the umask from this process, so that setpriv starts the
// program itself, and strace stays this process's user: a shell or a
// tracer of the normal user's own could not reach a program where that
// user may not look (a build in root's 0700 home), which setpriv can.
TEST(KilledUnderAUmaskWithoutTheOwnersReadBit, TheNextRunRemovesItsTemporaryFile) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    const mode_t saved = umask(0400);
    const ProcessResult killed = testsupport::run_process(
        strace_injecting({"write:signal=KILL:when=1"}, as_normal_user(dir.path(), {LOGTABLE_EXE, "2048", "65535"})),
        dir.path());
    const std::size_t left = temp_files(dir.path()).size();
    const ProcessResult next =
        testsupport::run_process(as_normal_user(dir.path(), {LOGTABLE_EXE, "2048", "65535"}), dir.path());
    umask(saved);
    ASSERT_EQ(killed.term_signal, SIGKILL) << killed.err;
    ASSERT_EQ(left, 1U);
    EXPECT_EQ(next.exit_status, 0) << next.out;
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

// openat2 refused, as by a seccomp profile (ENOSYS, as for a call the
// profile does not know; EPERM): the run still removes a killed run's
// file, and still follows no link and opens no FIFO at a temporary name.
class OpenAt2Refused : public testing::TestWithParam<const char*> {};

TEST_P(OpenAt2Refused, LeftoversAreStillRemovedAndNothingElse) {
    ScratchDir dir;
    ScratchDir elsewhere;
    testsupport::write_file(dir.path() / kLeftover, "partial");
    const fs::path target = elsewhere.path() / "target";
    testsupport::write_file(target, kEarlier);
    const fs::path link = dir.path() / ".logarithm.txt.1111111111111111";
    fs::create_symlink(target, link);
    const fs::path fifo = dir.path() / ".logarithm.txt.2222222222222222";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ProcessResult r =
        testsupport::run_process({WITHOUT_OPENAT2_EXE, GetParam(), LOGTABLE_EXE, "2048", "65535"}, dir.path());
    pollfd seen = {reader, POLLIN, 0};
    const int events = poll(&seen, 1, 0);
    close(reader);
    ASSERT_NE(r.exit_status, 126) << r.err;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    const std::vector<std::string> left = temp_files(dir.path());
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{link.filename().string(), fifo.filename().string()}));
    EXPECT_EQ(testsupport::read_file(target), kEarlier);
    EXPECT_EQ(events, 0) << "a writer opened and closed the FIFO";
}

INSTANTIATE_TEST_SUITE_P(Errors, OpenAt2Refused, testing::Values("ENOSYS", "EPERM"),
                         [](const auto& i) { return std::string(i.param); });

}  // namespace

namespace {

// /proc not mounted (an empty tmpfs in its place, in a mount namespace of
// the run's own), with openat2 or without: a leftover can't be reopened
// through its descriptor, so it is left; the run writes its table, and
// the earlier file still hands on its mode (read by name).
class RootOnlyWithoutProc : public testing::TestWithParam<const char*> {};

TEST_P(RootOnlyWithoutProc, TheTableIsWrittenAndTheLeftoverLeft) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: a mount namespace and a mount over /proc";
    }
    if (!testsupport::on_path("unshare")) {
        GTEST_SKIP() << "unshare is not installed";
    }
    if (LOGTABLE_PROGRAMS_SANITIZED) {
        // The sanitizers' runtimes read their options and the threads'
        // stacks through /proc: without it LeakSanitizer ends every run.
        GTEST_SKIP() << "the program is built with the sanitizers, which need /proc";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    testsupport::write_file(dir.path() / kLeftover, "partial");
    std::vector<std::string> args = {"unshare", "-m", "--propagation", "private", "sh", "-c",
                                     "mount -t tmpfs none /proc && exec \"$@\"", "sh"};
    if (std::string(GetParam()) != "openat2") {
        args.insert(args.end(), {WITHOUT_OPENAT2_EXE, GetParam()});
    }
    args.insert(args.end(), {LOGTABLE_EXE, "2048", "65535"});
    const ProcessResult r = testsupport::run_process(args, dir.path());
    ASSERT_NE(r.exit_status, 126) << r.err;
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    struct stat st = {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U);
    EXPECT_EQ(temp_files(dir.path()), std::vector<std::string>{kLeftover});
}

INSTANTIATE_TEST_SUITE_P(Lookups, RootOnlyWithoutProc, testing::Values("openat2", "ENOSYS"),
                         [](const auto& i) { return std::string(i.param); });

}  // namespace
