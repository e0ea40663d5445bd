// SPDX-License-Identifier: MIT
// The generator as a process: statuses, messages and what happens to
// "logarithm.txt", each case in a fresh directory. The argument rules run
// for logtable-c too, over the same driver (tests/logtable_c_test.cpp has
// the rest of its cases).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "crash_filesystem.hpp"
#include "full_filesystem.hpp"
#include "concurrent_runs.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;

const char* const kDone = "All done ...\n";
const char* const kCount = "Error - bad parameter count!\n";
const char* const kDb0 = "Error - invalid \"db0\" parameter value!\n";
const char* const kDbmax = "Error - invalid \"dbmax\" parameter value!\n";
const char* const kCannotCreate = "Error - can't create output file \"logarithm.txt\"!\n";
const char* const kCannotWrite = "Error - can't write output file \"logarithm.txt\"!\n";

const std::string kEarlier = "an earlier table\r\n";

// Written by the independent model in tests/reference.
std::string fixture(const char* name) { return testsupport::read_file(std::string(LOGTABLE_FIXTURE_DIR "/") + name); }

ProcessResult run_in(const fs::path& dir, std::vector<std::string> args, long long file_size_limit = -1,
                     const char* program = LOGTABLE_EXE) {
    args.insert(args.begin(), program);
    return testsupport::run_process(args, dir, {}, 60, file_size_limit);
}

// The temporary files a run may leave: ".logarithm.txt." and a suffix.
std::vector<std::string> temp_files(const fs::path& dir, const std::string& output = "logarithm.txt") {
    return testsupport::names_starting_with(dir, "." + output + ".");
}

// The programs over the driver, and the file each writes.
struct Program {
    const char* name;
    const char* path;
    const char* output;
};

const Program kPrograms[] = {{"logtable", LOGTABLE_EXE, "logarithm.txt"},
                             {"logtable_c", LOGTABLE_C_EXE, "logarithm.h"}};

mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

class FailedValidation : public testing::TestWithParam<std::tuple<Program, FailureCase>> {};

TEST_P(FailedValidation, ReportsOnceAndTouchesNoFile) {
    const auto& [program, c] = GetParam();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "with an existing file" : "without a file");
        ScratchDir dir;
        const fs::path out = dir.path() / program.output;
        if (existing) {
            testsupport::write_file(out, kEarlier);
        }
        const ProcessResult r = run_in(dir.path(), c.args, -1, program.path);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        if (existing) {
            EXPECT_EQ(testsupport::read_file(out), kEarlier);
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
        EXPECT_EQ(temp_files(dir.path(), program.output).size(), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FailedValidation,
    testing::Combine(testing::ValuesIn(kPrograms), testing::Values(FailureCase{"no_arguments", {}, 1, kCount}, FailureCase{"one_argument", {"2048"}, 1, kCount},
                    FailureCase{"three_arguments", {"2048", "4096", "8192"}, 1, kCount},
                    FailureCase{"db0_letters", {"abc", "4096"}, 2, kDb0}, FailureCase{"db0_empty", {"", "4096"}, 2, kDb0},
                    FailureCase{"db0_lone_minus_dbmax_letters", {"-", "xyz"}, 2, kDb0},
                    // Full-width digits, as UTF-8: not ASCII digits.
                    FailureCase{"db0_full_width_digits",
                                {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x98\xef\xbc\x90", "4096"},
                                2,
                                kDb0},
                    FailureCase{"db0_below_range", {"1279", "4096"}, 3, kDb0},
                    FailureCase{"db0_above_range_dbmax_letters", {"65536", "abc"}, 3, kDb0},
                    FailureCase{"db0_hex", {"0x500", "4096"}, 3, kDb0},
                    FailureCase{"db0_wraps_32_bits", {"4294968576", "4096"}, 3, kDb0},
                    FailureCase{"dbmax_letters", {"2048", "dB"}, 4, kDbmax},
                    FailureCase{"dbmax_empty", {"2048", ""}, 4, kDbmax},
                    FailureCase{"dbmax_below_range", {"2048", "1279"}, 5, kDbmax},
                    FailureCase{"dbmax_above_range", {"2048", "65536"}, 5, kDbmax},
                    FailureCase{"dbmax_wraps_32_bits", {"2048", "4294968576"}, 5, kDbmax})),
    [](const auto& i) { return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name; });

TEST(Success, ReplacesAnExistingFile) {
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, std::string(10000, 'x'));
    const std::string expected = fixture("logarithm_2048_65535.txt");
    for (const auto& args : {std::vector<std::string>{"2048", "65535"},
                             std::vector<std::string>{" +2048", "65535.0 dB"}}) {
        const ProcessResult r = run_in(dir.path(), args);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, kDone);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(testsupport::read_file(out), expected);
        EXPECT_EQ(temp_files(dir.path()).size(), 0U);
    }
}

// Whatever holds the name "logarithm.txt", a successful run leaves a new
// regular file there, and nothing that the name pointed to is changed.
enum class Holder { nothing, file_0640, symlink_to_file, fifo, hard_link };

struct HolderCase {
    const char* name;
    Holder holder;
};

class NameHolder : public testing::TestWithParam<HolderCase> {};

TEST_P(NameHolder, GetsANewRegularFile) {
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path out = dir.path() / "logarithm.txt";
    const fs::path other = elsewhere.path() / "other.txt";
    mode_t expected_mode = 0666 & ~current_umask();
    switch (GetParam().holder) {
    case Holder::nothing:
        break;
    case Holder::file_0640:
        // Its permission bits, never setuid or setgid.
        testsupport::write_file(out, kEarlier);
        ASSERT_EQ(chmod(out.c_str(), 06640), 0);
        expected_mode = 0640;
        break;
    case Holder::symlink_to_file:
        // The target's mode is not handed on: the link is what is replaced.
        testsupport::write_file(other, kEarlier);
        ASSERT_EQ(chmod(other.c_str(), 0604), 0);
        fs::create_symlink(other, out);
        break;
    case Holder::fifo:
        ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);  // opening it would block
        break;
    case Holder::hard_link:
        // Not the earlier table alone: whoever made the link may write to
        // the other name, and its mode is not handed on.
        testsupport::write_file(other, kEarlier);
        ASSERT_EQ(chmod(other.c_str(), 0606), 0);
        fs::create_hard_link(other, out);
        break;
    }
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, expected_mode);
    EXPECT_EQ(st.st_nlink, 1U);
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    if (fs::exists(other)) {
        EXPECT_EQ(testsupport::read_file(other), kEarlier) << "the link's target is untouched";
    }
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Holders, NameHolder,
                         testing::Values(HolderCase{"nothing", Holder::nothing},
                                         HolderCase{"file_hands_on_its_permission_bits", Holder::file_0640},
                                         HolderCase{"symlink_is_replaced", Holder::symlink_to_file},
                                         HolderCase{"fifo_is_replaced_unopened", Holder::fifo},
                                         HolderCase{"hard_link_is_split_with_the_default_mode", Holder::hard_link}),
                         [](const auto& i) { return std::string(i.param.name); });

// strace and its options, for a run of the program under it.
// LeakSanitizer can't work under ptrace: a sanitized program must not try
// at its exit.
std::vector<std::string> strace(std::initializer_list<std::string> options) {
    std::string asan = "ASAN_OPTIONS=";
    if (const char* set = std::getenv("ASAN_OPTIONS"); set != nullptr) {
        asan = asan + set + ":";
    }
    std::vector<std::string> args = {"strace", "-E", asan + "detect_leaks=0"};
    args.insert(args.end(), options);
    return args;
}

bool is_root() { return geteuid() == 0; }

// The user the write-protection cases run as: root may write anyway, so
// root runs them as nobody (65534), who then owns the scratch directory.
constexpr uid_t kNobody = 65534;

std::vector<std::string> as_normal_user(const fs::path& dir, std::vector<std::string> args) {
    if (is_root()) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        EXPECT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    return args;
}

// The index, among the program's close calls, of the first one after its
// fsync: that closes the temporary file. Counted by a run under strace,
// since the dynamic loader's closes come first, with or without an
// earlier file, as the run that it is for (the look at an earlier file
// closes a descriptor).
std::string index_of_close_after_fsync(bool earlier) {
    ScratchDir dir;
    if (earlier) {
        testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    }
    const fs::path log = dir.path() / "strace.log";
    std::vector<std::string> args = strace({"-o", log.string(), "-e", "trace=close,fsync"});
    args.insert(args.end(), {LOGTABLE_EXE, "2048", "65535"});
    testsupport::run_process(args, dir.path());
    std::ifstream in(log);
    int closes = 0;
    bool synced = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("fsync(", 0) == 0) {
            synced = true;
        } else if (line.rfind("close(", 0) == 0) {
            ++closes;
            if (synced) {
                return std::to_string(closes);
            }
        }
    }
    return "";
}

// A run that can't put its table in place ends with status 6 and leaves
// the directory as it found it: the earlier file, byte for byte, and no
// temporary file.
enum class Fault {
    size_limit,
    no_space,
    no_inode,
    directory_in_the_way,
    write_protected_file,
    write_protected_directory,
    unreadable_directory,
    sync_fails,
    close_fails,
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* message;
};

class OutputFault : public testing::TestWithParam<FaultCase> {};

TEST_P(OutputFault, LeavesTheEarlierFile) {
    const FaultCase& c = GetParam();
    const bool injected = c.fault == Fault::sync_fails || c.fault == Fault::close_fails;
    if (injected && !testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    for (const bool earlier : {false, true}) {
        if (!earlier && c.fault == Fault::write_protected_file) {
            continue;
        }
        SCOPED_TRACE(earlier ? "with an earlier file" : "without a file");
        std::vector<std::pair<std::string, std::string>> files;
        if (earlier && c.fault != Fault::directory_in_the_way) {
            files.emplace_back("logarithm.txt", kEarlier);
        }
        ScratchDir scratch;
        std::unique_ptr<testsupport::FullFilesystem> full;
        fs::path dir = scratch.path();
        std::vector<std::string> args = {LOGTABLE_EXE, "2048", "65535"};
        long long limit = -1;
        switch (c.fault) {
        case Fault::size_limit:
            limit = 1024;  // the table is 3,322 bytes
            break;
        case Fault::no_space:
        case Fault::no_inode:
            full = std::make_unique<testsupport::FullFilesystem>(
                files, c.fault == Fault::no_space ? testsupport::Exhausted::space : testsupport::Exhausted::inodes);
            if (!full->why_not().empty()) {
                GTEST_SKIP() << full->why_not();
            }
            dir = full->path();
            files.clear();
            break;
        case Fault::directory_in_the_way:
            fs::create_directory(dir / "logarithm.txt");
            if (earlier) {
                testsupport::write_file(dir / "logarithm.txt" / "inside", kEarlier);
            }
            break;
        case Fault::write_protected_file:
        case Fault::write_protected_directory:
        case Fault::unreadable_directory:
            break;
        case Fault::sync_fails:
            args = strace({"-o", "/dev/null", "-e", "inject=fsync:error=EIO", LOGTABLE_EXE, "2048", "65535"});
            break;
        case Fault::close_fails: {
            const std::string index = index_of_close_after_fsync(earlier);
            ASSERT_NE(index, "") << "no close after the fsync";
            args = strace({"-o", "/dev/null", "-e", "inject=close:error=EIO:when=" + index, LOGTABLE_EXE, "2048", "65535"});
            break;
        }
        }
        for (const auto& [name, bytes] : files) {
            testsupport::write_file(dir / name, bytes);
        }
        if (c.fault == Fault::write_protected_file) {
            ASSERT_EQ(chmod((dir / "logarithm.txt").c_str(), 0444), 0);
        }
        const bool closed_directory =
            c.fault == Fault::write_protected_directory || c.fault == Fault::unreadable_directory;
        if (c.fault == Fault::write_protected_file || closed_directory) {
            args = as_normal_user(dir, args);
        }
        if (closed_directory) {
            // 0333: files can be created there, but it can't be opened to
            // be synced.
            ASSERT_EQ(chmod(dir.c_str(), c.fault == Fault::write_protected_directory ? 0555 : 0333), 0);
        }
        const ProcessResult r = testsupport::run_process(args, dir, {}, 60, limit);
        if (closed_directory) {
            ASSERT_EQ(chmod(dir.c_str(), 0755), 0);  // so that it can be removed
        }
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_EQ(r.out, c.message);
        if (!injected) {
            EXPECT_EQ(r.err, "");
        }
        const fs::path out = dir / "logarithm.txt";
        if (c.fault == Fault::directory_in_the_way) {
            EXPECT_TRUE(fs::is_directory(out));
            EXPECT_EQ(fs::exists(out / "inside"), earlier);
        } else if (earlier) {
            EXPECT_EQ(testsupport::read_file(out), kEarlier);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(out)));
        }
        EXPECT_EQ(temp_files(dir).size(), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputFault,
    testing::Values(FaultCase{"file_size_limit", Fault::size_limit, kCannotWrite},
                    FaultCase{"full_file_system", Fault::no_space, kCannotWrite},
                    FaultCase{"no_inode_left", Fault::no_inode, kCannotCreate},
                    FaultCase{"directory_in_the_way", Fault::directory_in_the_way, kCannotCreate},
                    FaultCase{"write_protected_file", Fault::write_protected_file, kCannotCreate},
                    FaultCase{"write_protected_directory", Fault::write_protected_directory, kCannotCreate},
                    FaultCase{"unreadable_directory", Fault::unreadable_directory, kCannotCreate},
                    FaultCase{"sync_fails", Fault::sync_fails, kCannotWrite},
                    FaultCase{"close_fails", Fault::close_fails, kCannotWrite}),
    [](const auto& i) { return std::string(i.param.name); });

// The fsync of the directory after the rename fails: the new table has
// the name, but the rename is not known to be on storage, and the status
// says so. (strace fails the second fsync; the first is the table's.)
class DirectorySyncFails : public testing::TestWithParam<Program> {};

TEST_P(DirectorySyncFails, IsStatusSixWithTheNewTableInPlace) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const Program& program = GetParam();
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path out = dir.path() / program.output;
    testsupport::write_file(out, kEarlier);
    const ProcessResult expected = run_in(elsewhere.path(), {"2048", "65535"}, -1, program.path);
    ASSERT_EQ(expected.exit_status, 0);
    const ProcessResult r = testsupport::run_process(
        strace({"-o", "/dev/null", "-e", "inject=fsync:error=EIO:when=2", program.path, "2048", "65535"}), dir.path());
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(r.out, std::string("Error - can't sync output file \"") + program.output + "\"!\n");
    EXPECT_EQ(testsupport::read_file(out), testsupport::read_file(elsewhere.path() / program.output));
    EXPECT_EQ(temp_files(dir.path(), program.output).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Programs, DirectorySyncFails, testing::ValuesIn(kPrograms),
                         [](const auto& i) { return std::string(i.param.name); });

// A symbolic link at the name is the name: whatever it points to (itself,
// a file the user may not write to, nothing the user can reach, a file on
// a read-only file system), it is replaced by the new file, and its
// target is left as it was. Run as a normal user, for whom the target
// would stop a write; the read-only mount as root, whom only the mount
// stops (mounting needs root).
enum class Link { to_itself, to_a_file_the_user_may_not_write, through_a_closed_directory, to_a_read_only_mount };

void expect_the_link_replaced(Link link) {
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path out = dir.path() / "logarithm.txt";
    fs::path target;
    switch (link) {
    case Link::to_itself:
        target = "logarithm.txt";
        break;
    case Link::to_a_file_the_user_may_not_write:
        target = "/etc/passwd";
        break;
    case Link::through_a_closed_directory:
        fs::create_directory(elsewhere.path() / "closed");
        target = elsewhere.path() / "closed" / "logarithm.txt";
        ASSERT_EQ(chmod((elsewhere.path() / "closed").c_str(), 0), 0);
        break;
    case Link::to_a_read_only_mount: {
        if (!is_root()) {
            GTEST_SKIP() << "needs root: mount";
        }
        const std::string mnt = elsewhere.path().string();
        if (testsupport::run_process({"mount", "-t", "tmpfs", "tmpfs", mnt}, dir.path()).exit_status != 0) {
            GTEST_SKIP() << "tmpfs could not be mounted here";
        }
        testsupport::write_file(elsewhere.path() / "logarithm.txt", kEarlier);
        if (testsupport::run_process({"mount", "-o", "remount,ro", mnt}, dir.path()).exit_status != 0) {
            testsupport::run_process({"umount", mnt}, dir.path());
            GTEST_SKIP() << "tmpfs could not be made read-only";
        }
        target = elsewhere.path() / "logarithm.txt";
        break;
    }
    }
    fs::create_symlink(target, out);
    const std::string passwd = testsupport::read_file("/etc/passwd");
    const std::vector<std::string> run = {LOGTABLE_EXE, "2048", "65535"};
    const ProcessResult r = testsupport::run_process(
        link == Link::to_a_read_only_mount ? run : as_normal_user(dir.path(), run), dir.path());
    if (link == Link::through_a_closed_directory) {
        ASSERT_EQ(chmod((elsewhere.path() / "closed").c_str(), 0755), 0);  // so that it can be removed
    }
    if (link == Link::to_a_read_only_mount) {
        EXPECT_EQ(testsupport::read_file(target), kEarlier);
        EXPECT_EQ(testsupport::run_process({"umount", elsewhere.path().string()}, dir.path()).exit_status, 0);
    }
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(testsupport::read_file(out) == fixture("logarithm_2048_65535.txt")) << "not the new table";
    EXPECT_TRUE(testsupport::read_file("/etc/passwd") == passwd) << "the link's target was written";
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

struct LinkCase {
    const char* name;
    Link link;
};

class LinkAtTheName : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtTheName, IsReplacedNotFollowed) { expect_the_link_replaced(GetParam().link); }

INSTANTIATE_TEST_SUITE_P(Links, LinkAtTheName,
                         testing::Values(LinkCase{"to_itself", Link::to_itself},
                                         LinkCase{"to_a_file_the_user_may_not_write",
                                                  Link::to_a_file_the_user_may_not_write},
                                         LinkCase{"through_a_closed_directory", Link::through_a_closed_directory}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RootOnlyLinkToAReadOnlyMount, IsReplacedNotFollowed) {
    expect_the_link_replaced(Link::to_a_read_only_mount);
}

// A directory where a file can be created but neither renamed nor
// removed (append-only), or not even created (immutable): found before
// anything is created there. Status 6, and the directory as it was.
struct DirectoryFlagCase {
    const char* name;
    const char* flag;  // for chattr
};

class RootOnlyDirectoryFlag : public testing::TestWithParam<DirectoryFlagCase> {};

TEST_P(RootOnlyDirectoryFlag, IsStatusSixAndLeavesNothing) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: chattr +a and +i";
    }
    if (!testsupport::on_path("chattr")) {
        GTEST_SKIP() << "chattr is not installed";
    }
    ScratchDir scratch;
    const fs::path dir = scratch.path() / "flagged";
    fs::create_directory(dir);
    testsupport::write_file(dir / "logarithm.txt", kEarlier);
    const ProcessResult set =
        testsupport::run_process({"chattr", std::string("+") + GetParam().flag, dir.string()}, scratch.path());
    if (set.exit_status != 0) {
        GTEST_SKIP() << "no file flags on this file system: " << set.err;
    }
    const ProcessResult r = run_in(dir, {"2048", "65535"});
    ASSERT_EQ(testsupport::run_process({"chattr", std::string("-") + GetParam().flag, dir.string()}, scratch.path())
                  .exit_status,
              0);
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(r.out, kCannotCreate);
    EXPECT_EQ(testsupport::read_file(dir / "logarithm.txt"), kEarlier);
    EXPECT_EQ(testsupport::names_starting_with(dir, ""), std::vector<std::string>{"logarithm.txt"});
}

INSTANTIATE_TEST_SUITE_P(Flags, RootOnlyDirectoryFlag,
                         testing::Values(DirectoryFlagCase{"append_only", "a"}, DirectoryFlagCase{"immutable", "i"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A file-size limit never ends a run by SIGXFSZ, not even where only the
// line outgrows it: standard output appended to a file already at the
// limit, after arguments that fail. The status is still the arguments'.
class SizeLimitedLine : public testing::TestWithParam<Program> {};

TEST_P(SizeLimitedLine, KeepsTheStatus) {
    ScratchDir dir;
    const fs::path log = dir.path() / "log";
    testsupport::write_file(log, std::string(4096, 'x'));
    const ProcessResult r = testsupport::run_process({"sh", "-c", "exec \"$0\" 1 65535 >> log", GetParam().path},
                                                     dir.path(), {}, 60, 4096);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 3);
    EXPECT_EQ(fs::file_size(log), 4096U);
    EXPECT_FALSE(fs::exists(dir.path() / GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(Programs, SizeLimitedLine, testing::ValuesIn(kPrograms),
                         [](const auto& i) { return std::string(i.param.name); });

// Root may write to a write-protected file, so root's run replaces it.
TEST(RootOnlyWriteProtectedFile, IsReplacedByRoot) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: the run is root's";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

// Another user's file in a sticky directory, with setuid and setgid set:
// root's new table is root's, with the mode of any new file.
TEST(RootOnlyForeignFile, ItsModeIsNotHandedOn) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: the earlier file belongs to another user";
    }
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(out.c_str(), 06777), 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0U);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~current_umask());
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
}

// The access ACL of a file, as the system stores it; empty when it has none.
std::string access_acl(const fs::path& file) {
    char bytes[1024];
    const ssize_t n = getxattr(file.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

// A directory whose default ACL lets the group write: the table gets the
// mode and the ACL that any new file there gets.
TEST(DefaultAcl, TheNewFileGetsWhatTouchGets) {
    if (!testsupport::on_path("setfacl")) {
        GTEST_SKIP() << "setfacl is not installed";
    }
    ScratchDir dir;
    const ProcessResult acl = testsupport::run_process({"setfacl", "-d", "-m", "u::rw,g::rw,o::r", dir.path().string()},
                                                       dir.path());
    if (acl.exit_status != 0) {
        GTEST_SKIP() << "no ACLs on this file system: " << acl.err;
    }
    const fs::path probe = dir.path() / "probe";
    ASSERT_EQ(testsupport::run_process({"touch", probe.string()}, dir.path()).exit_status, 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    struct stat want = {};
    struct stat got = {};
    ASSERT_EQ(stat(probe.c_str(), &want), 0);
    ASSERT_EQ(stat((dir.path() / "logarithm.txt").c_str(), &got), 0);
    EXPECT_EQ(want.st_mode & 07777, 0664U) << "the default ACL, not the umask";
    EXPECT_EQ(got.st_mode & 07777, want.st_mode & 07777);
    EXPECT_EQ(access_acl(dir.path() / "logarithm.txt"), access_acl(probe));
}

// A file system that keeps no modes: fchmod fails there, and the earlier
// file's mode can't be handed on. The run still puts its table in place.
TEST(RootOnlyNoModes, TheTableIsStillWritten) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: FUSE mounts need /dev/fuse";
    }
    if (!testsupport::on_path("bindfs")) {
        GTEST_SKIP() << "bindfs is not installed";
    }
    ScratchDir backing;
    ScratchDir mount_point;
    testsupport::write_file(backing.path() / "logarithm.txt", kEarlier);
    ASSERT_EQ(chmod((backing.path() / "logarithm.txt").c_str(), 0640), 0);
    const ProcessResult mounted = testsupport::run_process(
        {"bindfs", "--chmod-deny", backing.path().string(), mount_point.path().string()}, backing.path());
    if (mounted.exit_status != 0) {
        GTEST_SKIP() << "bindfs could not mount (no FUSE here?): " << mounted.err;
    }
    const ProcessResult r = run_in(mount_point.path(), {"2048", "65535"});
    testsupport::run_process({"umount", mount_point.path().string()}, backing.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(backing.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(backing.path()).size(), 0U);
}

// A crash of the machine right after a run, nothing flushed in between:
// the name holds the new table, byte for byte, and no temporary file is
// left, whether an earlier table was there (synced) or not.
struct CrashCase {
    const char* name;
    testsupport::CrashType type;
    bool earlier;
};

class RootOnlyCrash : public testing::TestWithParam<std::tuple<Program, CrashCase>> {};

TEST_P(RootOnlyCrash, TheNewTableSurvivesAShutdown) {
    const auto& [program, c] = GetParam();
    testsupport::CrashFilesystem disk(c.type);
    if (!disk.why_not().empty()) {
        GTEST_SKIP() << disk.why_not();
    }
    const fs::path out = disk.path() / program.output;
    if (c.earlier) {
        testsupport::write_file(out, kEarlier);
    }
    ASSERT_EQ(disk.sync_all(), "");
    const ProcessResult r = run_in(disk.path(), {"2048", "65535"}, -1, program.path);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    const std::string written = testsupport::read_file(out);
    ASSERT_NE(written, kEarlier);
    ASSERT_EQ(disk.crash_and_remount(), "");
    ASSERT_TRUE(fs::exists(out)) << "no " << program.output << " after the crash";
    const std::string after = testsupport::read_file(out);
    EXPECT_TRUE(after == written) << (after == kEarlier ? "the earlier file is back, " : "another file, of ")
                                  << after.size() << " bytes";
    EXPECT_EQ(temp_files(disk.path(), program.output).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RootOnlyCrash,
    testing::Combine(testing::ValuesIn(kPrograms),
                     testing::Values(CrashCase{"xfs_earlier_table", testsupport::CrashType::xfs, true},
                                     CrashCase{"xfs_first_run", testsupport::CrashType::xfs, false},
                                     CrashCase{"ext4_earlier_table", testsupport::CrashType::ext4, true},
                                     CrashCase{"ext4_first_run", testsupport::CrashType::ext4, false})),
    [](const auto& i) { return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name; });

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

// strace with each of these injections, and then the program.
std::vector<std::string> strace_injecting(const std::vector<std::string>& injections, const std::vector<std::string>& program) {
    std::vector<std::string> args = strace({"-o", "/dev/null"});
    for (const std::string& inject : injections) {
        args.insert(args.end(), {"-e", "inject=" + inject});
    }
    args.insert(args.end(), program.begin(), program.end());
    return args;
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

// A file of a temporary name that has a FUSE file system mounted on it,
// whose server is stopped: whatever asks it anything waits for as long as
// it stays stopped. The run must not enter it, and goes on.
TEST(RootOnlyStalledMountOnALeftover, IsNotEntered) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: mount --bind, and FUSE mounts need /dev/fuse";
    }
    if (!testsupport::on_path("bindfs")) {
        GTEST_SKIP() << "bindfs is not installed";
    }
    ScratchDir dir;
    ScratchDir source;
    ScratchDir fuse;
    testsupport::write_file(source.path() / "file", "partial");
    const fs::path leftover = dir.path() / ".logarithm.txt.0123456789abcdef";
    testsupport::write_file(leftover, "partial");
    // The server runs in the foreground as this test's own child, so its
    // pid is known without looking for it among other processes.
    testsupport::BackgroundProcess server({"bindfs", "-f", source.path().string(), fuse.path().string()}, dir.path());
    struct stat outside {};
    ASSERT_EQ(stat(dir.path().c_str(), &outside), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat inside {};
    while ((stat(fuse.path().c_str(), &inside) != 0 || inside.st_dev == outside.st_dev) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (inside.st_dev == outside.st_dev) {
        GTEST_SKIP() << "bindfs could not mount (no FUSE here?): " << server.wait().err;
    }
    // Lazily: a run killed in the stalled file system may still hold it.
    const auto unmount = [&] { testsupport::run_process({"umount", "-l", fuse.path().string()}, dir.path()); };
    if (testsupport::run_process({"mount", "--bind", (fuse.path() / "file").string(), leftover.string()}, dir.path())
            .exit_status != 0) {
        unmount();
        GTEST_SKIP() << "a file could not be bind-mounted here";
    }
    ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
    const ProcessResult r = testsupport::run_process({LOGTABLE_EXE, "2048", "65535"}, dir.path(), {}, 20);
    kill(server.pid(), SIGCONT);
    testsupport::run_process({"umount", "-l", leftover.string()}, dir.path());
    unmount();
    EXPECT_FALSE(r.timed_out) << "the run waited on the stopped file system";
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
}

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
    if (!testsupport::on_path("bindfs") || !testsupport::on_path("strace")) {
        GTEST_SKIP() << "bindfs or strace is not installed";
    }
    ScratchDir backing;
    ScratchDir mount_point;
    const fs::path out = backing.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    const ProcessResult mounted =
        testsupport::run_process({"bindfs", backing.path().string(), mount_point.path().string()}, backing.path());
    if (mounted.exit_status != 0) {
        GTEST_SKIP() << "bindfs could not mount (no FUSE here?): " << mounted.err;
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
    testsupport::run_process({"umount", mount_point.path().string()}, backing.path());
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

// The status tells what became of the file, whatever becomes of the line:
// standard output a pipe whose reader has gone, a full device, or closed.
enum class LineSink { pipe_without_reader, full_device, closed };

struct LineCase {
    const char* name;
    LineSink sink;
};

// Runs the program with that standard output; its wait status.
int run_with_stdout(const fs::path& dir, LineSink sink, const std::vector<std::string>& prefix = {}) {
    int out = -1;
    int pipe_ends[2] = {-1, -1};
    if (sink == LineSink::pipe_without_reader) {
        EXPECT_EQ(pipe(pipe_ends), 0);
        close(pipe_ends[0]);
        out = pipe_ends[1];
    } else if (sink == LineSink::full_device) {
        out = open("/dev/full", O_WRONLY);
        EXPECT_GE(out, 0);
    }
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {LOGTABLE_EXE, "2048", "65535"});
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            close(out);
        } else {
            close(STDOUT_FILENO);
        }
        if (chdir(dir.c_str()) == 0) {
            execvp(argv[0], argv.data());
        }
        _exit(127);
    }
    if (out >= 0) {
        close(out);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

class LostStatusLine : public testing::TestWithParam<LineCase> {};

TEST_P(LostStatusLine, ChangesNeitherTheFileNorTheStatus) {
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const int status = run_with_stdout(dir.path(), GetParam().sink);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Sinks, LostStatusLine,
                         testing::Values(LineCase{"pipe_without_reader", LineSink::pipe_without_reader},
                                         LineCase{"full_device", LineSink::full_device},
                                         LineCase{"closed", LineSink::closed}),
                         [](const auto& i) { return std::string(i.param.name); });

// With standard output closed, the temporary file does not take its
// number: it is opened once 0 to 2 are taken.
TEST(ClosedStandardOutput, IsNotTheTableNumber) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    ScratchDir logs;
    const fs::path log = logs.path() / "strace.log";
    const int status = run_with_stdout(dir.path(), LineSink::closed, strace({"-o", log.string(), "-e", "trace=openat"}));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    int temp_fd = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\".logarithm.txt.") != std::string::npos) {
            temp_fd = std::stoi(line.substr(line.rfind('=') + 1));
        }
    }
    EXPECT_GT(temp_fd, 2);
}

// A signal while the table is being written: strace delivers it as the
// program enters its first write, which is the table's.
ProcessResult run_signalled(const fs::path& dir, const std::string& signal_name,
                            const std::vector<std::string>& before_program = {}) {
    std::vector<std::string> args = strace({"-o", "/dev/null", "-e", "inject=write:signal=" + signal_name + ":when=1"});
    args.insert(args.end(), before_program.begin(), before_program.end());
    args.insert(args.end(), {LOGTABLE_EXE, "2048", "65535"});
    return testsupport::run_process(args, dir);
}

struct SignalCase {
    std::string name;
    int number;
};

// Every signal whose default action ends a process (Term or Core) and
// that can be caught, the real-time ones included; not SIGXFSZ, which the
// program ignores.
std::vector<SignalCase> fatal_signals() {
    std::vector<SignalCase> signals = {
        {"ABRT", SIGABRT}, {"ALRM", SIGALRM},     {"BUS", SIGBUS},       {"FPE", SIGFPE},   {"HUP", SIGHUP},
        {"ILL", SIGILL},   {"INT", SIGINT},       {"IO", SIGPOLL},       {"PIPE", SIGPIPE}, {"PROF", SIGPROF},
        {"PWR", SIGPWR},   {"QUIT", SIGQUIT},     {"SEGV", SIGSEGV},     {"STKFLT", SIGSTKFLT},
        {"SYS", SIGSYS},   {"TERM", SIGTERM},     {"TRAP", SIGTRAP},     {"USR1", SIGUSR1}, {"USR2", SIGUSR2},
        {"VTALRM", SIGVTALRM}, {"XCPU", SIGXCPU},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        signals.push_back({"RTMIN_plus_" + std::to_string(sig - SIGRTMIN), sig});
    }
    return signals;
}

// The points of a run where strace delivers the signal, as the program
// enters the system call: right after the temporary file is created (its
// lock), the table's first write, and the sync once the whole table is
// written.
const char* const kSignalPoints[] = {"flock", "write", "fsync"};

class Interrupted : public testing::TestWithParam<std::tuple<Program, SignalCase>> {};

TEST_P(Interrupted, RemovesItsTemporaryFileAndDiesOfTheSignal) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const auto& [program, sig] = GetParam();
    for (const char* point : kSignalPoints) {
        SCOPED_TRACE(std::string("at ") + point);
        ScratchDir dir;
        const fs::path out = dir.path() / program.output;
        testsupport::write_file(out, kEarlier);
        const ProcessResult r = testsupport::run_process(
            strace({"-o", "/dev/null", "-e",
                    std::string("inject=") + point + ":signal=" + std::to_string(sig.number) + ":when=1", program.path,
                    "2048", "65535"}),
            dir.path());
        EXPECT_EQ(r.term_signal, sig.number) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(testsupport::read_file(out), kEarlier);
        EXPECT_EQ(temp_files(dir.path(), program.output).size(), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(fatal_signals())),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// A signal that the caller has the program ignore stays ignored: the run
// goes on and puts its table in place.
TEST(IgnoredSignal, StaysIgnored) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const ProcessResult r = run_signalled(dir.path(), "INT", {"env", "--ignore-signal=INT"});
    ASSERT_EQ(r.term_signal, 0) << r.err;
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

// Once the table has its name, a signal removes nothing: a file that
// then appears at the temporary file's name is not the run's. strace
// holds the program in the table's sync (for the test to learn the name),
// then in its rename while such a file appears, then signals it as it
// prints.
TEST(SignalAfterTheRename, RemovesNoOtherFile) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ProcessResult r;
    std::thread run([&] {
        r = testsupport::run_process(strace_injecting({"fsync:delay_enter=300000:when=1", "rename:delay_exit=300000",
                                                       "write:signal=TERM:when=2"},
                                                      {LOGTABLE_EXE, "2048", "65535"}),
                                     dir.path());
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> names;
    while ((names = temp_files(dir.path())).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string table = fixture("logarithm_2048_65535.txt");
    while (testsupport::read_file(out) != table && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(names.size(), 1U);
    const fs::path others = dir.path() / names[0];
    testsupport::write_file(others, "another file");
    run.join();
    EXPECT_EQ(r.term_signal, SIGTERM) << r.err;
    EXPECT_EQ(testsupport::read_file(out), table);
    EXPECT_TRUE(fs::exists(others));
}

// SIGKILL can't be caught: the earlier file is intact, the killed run's
// temporary file is left, and the next run removes it.
TEST(Killed, LeavesTheEarlierFileAndTheNextRunRemovesItsTemporaryFile) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const ProcessResult r = run_signalled(dir.path(), "KILL");
    ASSERT_EQ(r.term_signal, SIGKILL) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), kEarlier);
    ASSERT_EQ(temp_files(dir.path()).size(), 1U);
    const ProcessResult next = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(next.exit_status, 0);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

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
