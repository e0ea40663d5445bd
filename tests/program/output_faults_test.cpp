// SPDX-License-Identifier: MIT
// A run that can't put its table in place (a size limit, a full disk, a
// directory in the way, protection, a failed sync or close, a directory
// flag) ends with status 6 and leaves the earlier file; and the new table
// survives a crash of the machine right after a run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "crash_filesystem.hpp"
#include "full_filesystem.hpp"
#include "program_runs.hpp"

namespace {

using namespace programtest;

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

}  // namespace
