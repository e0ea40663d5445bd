// SPDX-License-Identifier: MIT
// The Windows builds under Wine against the native builds, logtable.exe
// and logtable-c.exe alike: for each run the same exit status, the same
// message (line end aside) and the same bytes in the program's file,
// which replace an earlier file there as a whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "crash_filesystem.hpp"
#include "full_filesystem.hpp"
#include "concurrent_runs.hpp"
#include "process.hpp"
#include "table_tests.hpp"
#include "wine_runs.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;
using namespace winetest;

// run_windows under strace, which acts on Wine's fsync calls as INJECT
// says (the table's is the first, the directory's the second).
ProcessResult run_windows_injecting_fsync(const Program& program, const fs::path& dir, const std::string& inject,
                                          const std::vector<std::string>& args = {"2048", "65535"},
                                          const fs::path& prefix = LOGTABLE_WINE_PREFIX) {
    start_wine_server(prefix);
    std::vector<std::string> argv = {"strace", "-f", "--seccomp-bpf", "-o", "/dev/null",
                                     "-e", "trace=fsync", "-e", "inject=fsync:" + inject};
    argv.insert(argv.end(), kWine.begin(), kWine.end());
    argv.push_back(program.windows);
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_process(argv, dir, wine_env(prefix));
}

// The native program under strace, acting on its fsync calls the same way.
// LeakSanitizer can't work under ptrace: a sanitized program must not try
// at its exit.
ProcessResult run_native_injecting_fsync(const Program& program, const fs::path& dir, const std::string& inject,
                                         const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"strace", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", "/dev/null",
                                     "-e", "inject=fsync:" + inject, program.native};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_process(argv, dir);
}

// A Wine prefix of its own, with a server of its own for as long as it
// lives: its runs see nothing of the shared prefix's, neither their open
// files nor their sharing modes. Hard links to the shared prefix's files
// (Wine rewrites a file it changes, and so breaks the link).
class OwnPrefix {
public:
    explicit OwnPrefix(const std::string& name) : path_(fs::path(LOGTABLE_WINE_PREFIX).concat("-" + name)) {
        fs::remove_all(path_);
        fs::copy(LOGTABLE_WINE_PREFIX, path_,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links);
        const ScratchDir dir;
        testsupport::run_process({"sh", "-c", "exec wineserver -p >/dev/null 2>&1 </dev/null"}, dir.path(),
                                 wine_env(path_));
    }
    ~OwnPrefix() {
        const ScratchDir dir;
        testsupport::run_process({"wineserver", "-k"}, dir.path(), wine_env(path_));
        fs::remove_all(path_);
    }
    OwnPrefix(const OwnPrefix&) = delete;
    OwnPrefix& operator=(const OwnPrefix&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const std::string kEarlier = "an earlier table\r\n";

std::string cannot_create(const Program& program) {
    return std::string("Error - can't create output file \"") + program.output + "\"!\n";
}

// A test name: the program's and the case's.
template <typename Info>
std::string named(const Info& i) {
    return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
}

class WindowsProgram : public testing::TestWithParam<Program> {};

std::string program_name(const testing::TestParamInfo<Program>& i) { return i.param.name; }

std::string pair_name(const std::vector<std::string>& args) { return "db0_" + args[0] + "_dbmax_" + args[1]; }

class WindowsWrites : public testing::TestWithParam<std::tuple<Program, std::vector<std::string>>> {};

TEST_P(WindowsWrites, SameFileAsNative) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto& [program, args] = GetParam();
    ScratchDir native_dir;
    ScratchDir windows_dir;
    // Moved over an earlier file, which must give way.
    testsupport::write_file(windows_dir.path() / program.output, kEarlier);
    const ProcessResult native = run_native(program, native_dir.path(), args);
    const ProcessResult windows = run_windows(program, windows_dir.path(), args);
    ASSERT_FALSE(windows.timed_out);
    ASSERT_EQ(native.exit_status, 0) << native.out;
    EXPECT_EQ(temp_files(program, windows_dir.path()).size(), 0U);
    EXPECT_EQ(windows.exit_status, native.exit_status);
    EXPECT_EQ(without_cr(windows.out), native.out);

    const std::string native_file = testsupport::read_file(native_dir.path() / program.output);
    const std::string windows_file = testsupport::read_file(windows_dir.path() / program.output);
    if (program.crlf) {
        EXPECT_NE(windows_file.find("\r\n"), std::string::npos);
        EXPECT_TRUE(testsupport::only_crlf_line_ends(windows_file)) << "a line end is not CR LF";
    } else {
        EXPECT_EQ(windows_file.find('\r'), std::string::npos) << "a CR in a file of LF line ends";
    }
    ASSERT_EQ(windows_file.size(), native_file.size());
    // Bytes, not a diff of two 3 KB strings: the first difference is what
    // tells a line end from a number.
    for (std::size_t i = 0; i < native_file.size(); ++i) {
        ASSERT_EQ(windows_file[i], native_file[i]) << "at byte " << i;
    }
}

// Both parameter bounds, db0 above dbmax (every entry negative) and the
// shortest and longest table 2.
INSTANTIATE_TEST_SUITE_P(Pairs, WindowsWrites,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::Values(std::vector<std::string>{"1280", "1280"},
                                                          std::vector<std::string>{"2048", "65535"},
                                                          std::vector<std::string>{"65535", "1280"},
                                                          std::vector<std::string>{"5000", "1535"})),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + pair_name(std::get<1>(i.param));
                         });

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int status;
};

class WindowsFails : public testing::TestWithParam<std::tuple<Program, FailureCase>> {};

TEST_P(WindowsFails, SameStatusAndMessageAsNative) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto& [program, c] = GetParam();
    ScratchDir native_dir;
    ScratchDir windows_dir;
    if (c.status == 6) {
        // A directory in the file's place: it can't be created.
        fs::create_directory(native_dir.path() / program.output);
        fs::create_directory(windows_dir.path() / program.output);
    }
    const ProcessResult native = run_native(program, native_dir.path(), c.args);
    const ProcessResult windows = run_windows(program, windows_dir.path(), c.args);
    ASSERT_FALSE(windows.timed_out);
    ASSERT_EQ(native.exit_status, c.status) << native.out;
    EXPECT_EQ(windows.exit_status, native.exit_status);
    EXPECT_EQ(without_cr(windows.out), native.out);
    EXPECT_EQ(fs::is_regular_file(windows_dir.path() / program.output), false);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, WindowsFails,
    testing::Combine(
        testing::ValuesIn(kPrograms),
        testing::Values(FailureCase{"no_arguments", {}, 1}, FailureCase{"three_arguments", {"1280", "1280", "1280"}, 1},
                        FailureCase{"db0_letters", {"abc", "1280"}, 2},
                        // Not ASCII digits: the ANSI code page would map them to "1280".
                        FailureCase{"db0_full_width_digits",
                                    {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x98\xef\xbc\x90", "1280"},
                                    2},
                        // U+0130 (capital I with dot) is no digit, though its low byte is '0'.
                        FailureCase{"db0_dotted_capital_i", {"128\xc4\xb0", "1280"}, 3},
                        FailureCase{"db0_hex", {"0x500", "1280"}, 3}, FailureCase{"dbmax_lone_minus", {"1280", "-"}, 4},
                        FailureCase{"dbmax_too_large", {"1280", "65536"}, 5},
                        FailureCase{"file_is_a_directory", {"1280", "1280"}, 6})),
    [](const auto& i) { return named(i); });

// A full disk: the last buffer's write fails. Status 6, and the earlier
// file is left as it was.
TEST_P(WindowsProgram, AFullDiskKeepsTheEarlierFile) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    const testsupport::FullFilesystem full({{program.output, kEarlier}});
    if (!full.why_not().empty()) {
        GTEST_SKIP() << full.why_not();
    }
    // For a normal user the tmpfs is mounted in a namespace of this process
    // alone, and the Wine server opens the files for the program: one that
    // a test beside this one started outside would open them beneath the
    // mount. A prefix of this case's own (hard links, rebuilt each run)
    // makes Wine start a server of its own, here; one a program, since the
    // cases of both programs run side by side.
    const fs::path prefix = fs::path(LOGTABLE_WINE_PREFIX).concat(std::string("-full-disk-") + program.name);
    fs::remove_all(prefix);
    fs::copy(LOGTABLE_WINE_PREFIX, prefix,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links);
    const ProcessResult windows = run_windows(program, full.path(), {"2048", "65535"}, prefix);
    ASSERT_FALSE(windows.timed_out);
    EXPECT_EQ(windows.exit_status, 6);
    EXPECT_EQ(without_cr(windows.out), std::string("Error - can't write output file \"") + program.output + "\"!\n");
    EXPECT_EQ(testsupport::read_file(full.path() / program.output), kEarlier);
    EXPECT_EQ(temp_files(program, full.path()).size(), 0U);
}

// A read-only earlier file (Wine reports a file without write bits as
// one): status 6, and the file is left as it was.
TEST_P(WindowsProgram, AReadOnlyFileIsLeftAsItWas) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    ScratchDir dir;
    const fs::path out = dir.path() / program.output;
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    const ProcessResult windows = run_windows(program, dir.path(), {"2048", "65535"});
    ASSERT_FALSE(windows.timed_out);
    EXPECT_EQ(windows.exit_status, 6);
    EXPECT_EQ(without_cr(windows.out), cannot_create(program));
    EXPECT_EQ(testsupport::read_file(out), kEarlier);
    EXPECT_EQ(temp_files(program, dir.path()).size(), 0U);
}

// Wine keeps a file's DOS attributes in this extended attribute, as a hex
// number; hidden is 0x2.
bool hidden_under_wine(const fs::path& file) {
    char value[32] = {};
    const ssize_t n = getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    return n > 0 && (std::strtoul(value, nullptr, 16) & 0x2U) != 0;
}

TEST_P(WindowsProgram, AHiddenFileStaysHidden) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    ScratchDir dir;
    const fs::path out = dir.path() / program.output;
    testsupport::write_file(out, kEarlier);
    if (setxattr(out.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0) {
        GTEST_SKIP() << "no user extended attributes on this file system";
    }
    const ProcessResult windows = run_windows(program, dir.path(), {"2048", "65535"});
    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_NE(testsupport::read_file(out), kEarlier);
    EXPECT_TRUE(hidden_under_wine(out));
}

// Temporary files left by runs that have ended (no process holds them),
// regular files with no other name, are removed by the next run; files of
// other names are kept, the numbered names of earlier versions among them.
TEST_P(WindowsProgram, LeftoverTemporaryFilesAreRemoved) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    ScratchDir dir;
    const std::string prefix = std::string(".") + program.output + ".";
    for (const char* suffix : {"0123456789abcdef", "ffffffffffffffff", "0", "7", "0123456789abcde", "0123456789ABCDEF",
                               "old"}) {
        testsupport::write_file(dir.path() / (prefix + suffix), "partial");
    }
    const ProcessResult windows = run_windows(program, dir.path(), {"2048", "65535"});
    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_EQ(without_cr(windows.out), "All done ...\n");
    EXPECT_NE(testsupport::read_file(dir.path() / program.output).find("log10rm"), std::string::npos);
    // A set: a directory lists its names in no set order (tmpfs newest first).
    const std::vector<std::string> left = temp_files(program, dir.path());
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{prefix + "0", prefix + "7", prefix + "0123456789abcde",
                                     prefix + "0123456789ABCDEF", prefix + "old"}));
}

// Links planted at temporary names, a numbered one as earlier versions
// took and one of today's: a symbolic link to a file, a hard link, a
// symbolic link to a directory. Wine opens a symbolic link's target and
// deletes the target through the handle, so a run must prove that what it
// opened is the file of that name before it deletes anything. Each link
// and all that it leads to are left as they were.
TEST_P(WindowsProgram, PlantedLinksAndTheirTargetsAreLeftAlone) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    ScratchDir dir;
    ScratchDir elsewhere;
    const std::string prefix = std::string(".") + program.output + ".";
    std::vector<fs::path> planted;
    std::vector<fs::path> targets;
    // The symbolic link to a file at the first name, the hard link at the
    // second, the link to a directory at the third.
    const std::vector<std::vector<std::string>> names = {{"7", "8", "9"},
                                                         {"7777777777777777", "8888888888888888", "9999999999999999"}};
    for (const std::vector<std::string>& suffixes : names) {
        const fs::path file = elsewhere.path() / ("file" + suffixes[0]);
        const fs::path other_name = elsewhere.path() / ("other_name" + suffixes[1]);
        const fs::path folder = elsewhere.path() / ("folder" + suffixes[2]);
        testsupport::write_file(file, kEarlier);
        testsupport::write_file(other_name, kEarlier);
        fs::create_directory(folder);
        testsupport::write_file(folder / "inside", kEarlier);
        fs::create_symlink(file, dir.path() / (prefix + suffixes[0]));
        fs::create_hard_link(other_name, dir.path() / (prefix + suffixes[1]));
        fs::create_directory_symlink(folder, dir.path() / (prefix + suffixes[2]));
        for (const std::string& suffix : suffixes) {
            planted.push_back(dir.path() / (prefix + suffix));
        }
        targets.insert(targets.end(), {file, other_name, folder / "inside"});
    }
    const ProcessResult windows = run_windows(program, dir.path(), {"2048", "65535"});
    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_EQ(without_cr(windows.out), "All done ...\n");
    for (const fs::path& link : planted) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(link))) << link.filename() << " was removed";
    }
    for (const fs::path& target : targets) {
        EXPECT_TRUE(fs::exists(target) && testsupport::read_file(target) == kEarlier)
            << target.filename() << " is gone or changed";
    }
}

// Another user's file at a temporary name, in a sticky directory where
// root may delete it: root's run under Wine leaves it, as it is not a file
// the running user's runs could have left.
class RootOnlyWindowsLeftover : public testing::TestWithParam<Program> {};

TEST_P(RootOnlyWindowsLeftover, OfAnotherUserIsLeftAlone) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: the file belongs to another user";
    }
    const Program& program = GetParam();
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const fs::path planted = dir.path() / (std::string(".") + program.output + ".0123456789abcdef");
    testsupport::write_file(planted, kEarlier);
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    const ProcessResult windows = run_windows(program, dir.path(), {"2048", "65535"});
    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_TRUE(fs::exists(planted) && testsupport::read_file(planted) == kEarlier) << "another user's file was removed";
}

INSTANTIATE_TEST_SUITE_P(Programs, RootOnlyWindowsLeftover, testing::ValuesIn(kPrograms), program_name);

// A run held in its FlushFileBuffers (strace delays its first fsync)
// while another run goes from start to end, clearing leftovers as it
// starts: both succeed, the held run's table is the last, nothing is left.
// (Wine defers deleting a file that another process holds open until its
// last handle closes, and a rename through that handle keeps it: so under
// Wine this passes with delete sharing too. On Windows a file marked for
// deletion can't be renamed, which the sharing mode rules out.)
TEST_P(WindowsProgram, AnotherRunMeanwhileKeepsTheHeldRunsFile) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const Program& program = GetParam();
    ScratchDir native_dir;
    ASSERT_EQ(run_native(program, native_dir.path(), {"2048", "65535"}).exit_status, 0);
    ScratchDir dir;
    ProcessResult held;
    std::thread run([&] { held = run_windows_injecting_fsync(program, dir.path(), "delay_enter=1000000:when=1"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temp_files(program, dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ProcessResult other = run_windows(program, dir.path(), {"65535", "1280"});
    run.join();
    EXPECT_EQ(other.exit_status, 0) << other.out;
    EXPECT_EQ(held.exit_status, 0) << held.out << held.err;
    EXPECT_TRUE(testsupport::read_file(dir.path() / program.output) ==
                testsupport::read_file(native_dir.path() / program.output))
        << "not the held run's table";
    EXPECT_EQ(temp_files(program, dir.path()).size(), 0U);
}

// Two runs that can't see each other's hold on their temporary files:
// Wine runs in two prefixes (each server keeps its sharing modes to
// itself), or a Wine run and a native one (Wine takes no flock, the native
// program keeps no sharing mode). The first is held in the flush of its
// table while the second, taking its file for a dead run's, removes it and
// is held in its own flush. Whatever each run says must be true when it
// ends: "All done ..." with its own table in place, or status 6 with the
// earlier file kept; never a success over another run's file.
enum class Side { wine, wine_other_prefix, native };

struct UnsharedCase {
    const char* name;
    Side first;
    Side second;
};

class UnsharedHold : public testing::TestWithParam<std::tuple<Program, UnsharedCase>> {};

TEST_P(UnsharedHold, NoRunReportsAnotherRunsFileAsItsOwn) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    // Not a structured binding: the lambdas below capture them.
    const Program& program = std::get<0>(GetParam());
    const UnsharedCase& c = std::get<1>(GetParam());
    const std::vector<std::string> pairs[] = {{"2048", "65535"}, {"65535", "1280"}};
    std::string tables[2];
    for (int i = 0; i < 2; ++i) {
        const ScratchDir native_dir;
        ASSERT_EQ(run_native(program, native_dir.path(), pairs[i]).exit_status, 0);
        tables[i] = testsupport::read_file(native_dir.path() / program.output);
    }
    // Named for the case: the cases run side by side.
    const OwnPrefix own(std::string("unshared-") + program.name + "-" + c.name);
    const ScratchDir dir;
    const fs::path out = dir.path() / program.output;
    testsupport::write_file(out, kEarlier);
    const auto run_held = [&](Side side, const std::string& inject, const std::vector<std::string>& args) {
        switch (side) {
        case Side::wine:
            return run_windows_injecting_fsync(program, dir.path(), inject, args);
        case Side::wine_other_prefix:
            return run_windows_injecting_fsync(program, dir.path(), inject, args, own.path());
        case Side::native:
            break;
        }
        return run_native_injecting_fsync(program, dir.path(), inject, args);
    };
    ProcessResult first;
    std::string after_first;
    std::thread run([&] {
        first = run_held(c.first, "delay_enter=1000000:when=1", pairs[0]);
        after_first = testsupport::read_file(out);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temp_files(program, dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const ProcessResult second = run_held(c.second, "delay_enter=2000000:when=1", pairs[1]);
    run.join();
    if (first.exit_status == 0) {
        EXPECT_TRUE(after_first == tables[0])
            << "the first run said \"All done ...\" over " << after_first.size() << " bytes of another table";
    } else {
        EXPECT_EQ(first.exit_status, 6) << first.out << first.err;
        EXPECT_EQ(without_cr(first.out), cannot_create(program));
        EXPECT_EQ(after_first, kEarlier);
    }
    EXPECT_EQ(second.exit_status, 0) << second.out << second.err;
    EXPECT_TRUE(testsupport::read_file(out) == tables[1]) << "not the second run's table";
    EXPECT_EQ(temp_files(program, dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Sides, UnsharedHold,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::Values(UnsharedCase{"two_prefixes", Side::wine, Side::wine_other_prefix},
                                                          UnsharedCase{"wine_then_native", Side::wine, Side::native},
                                                          UnsharedCase{"native_then_wine", Side::native, Side::wine})),
                         [](const auto& i) { return named(i); });

// The flush of the directory after the rename fails (strace fails Wine's
// second fsync; the first is the table's): the new table has the name,
// but the rename is not known to be on storage, and the status says so,
// as for the native programs.
TEST_P(WindowsProgram, AFailedDirectoryFlushIsStatusSixWithTheNewTableInPlace) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const Program& program = GetParam();
    ScratchDir native_dir;
    ASSERT_EQ(run_native(program, native_dir.path(), {"2048", "65535"}).exit_status, 0);
    ScratchDir dir;
    testsupport::write_file(dir.path() / program.output, kEarlier);
    const ProcessResult r = run_windows_injecting_fsync(program, dir.path(), "error=EIO:when=2");
    EXPECT_EQ(r.exit_status, 6) << r.err;
    EXPECT_EQ(without_cr(r.out), std::string("Error - can't sync output file \"") + program.output + "\"!\n");
    EXPECT_TRUE(testsupport::read_file(dir.path() / program.output) ==
                testsupport::read_file(native_dir.path() / program.output))
        << "not the new table";
    EXPECT_EQ(temp_files(program, dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsProgram, testing::ValuesIn(kPrograms), program_name);

// A crash of the machine right after a run, nothing flushed in between,
// as for the native programs: the name holds the new file, and no
// temporary file is left.
struct CrashCase {
    const char* name;
    testsupport::CrashType type;
    bool earlier;
};

class RootOnlyWindowsCrash : public testing::TestWithParam<std::tuple<Program, CrashCase>> {};

TEST_P(RootOnlyWindowsCrash, TheNewTableSurvivesAShutdown) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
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
    const ProcessResult windows = run_windows(program, disk.path(), {"2048", "65535"});
    ASSERT_EQ(windows.exit_status, 0) << windows.out << windows.err;
    const std::string written = testsupport::read_file(out);
    ASSERT_NE(written, kEarlier);
    ASSERT_EQ(disk.crash_and_remount(), "");
    ASSERT_TRUE(fs::exists(out)) << "no " << program.output << " after the crash";
    const std::string after = testsupport::read_file(out);
    EXPECT_TRUE(after == written) << (after == kEarlier ? "the earlier file is back, " : "another file, of ")
                                  << after.size() << " bytes";
    EXPECT_EQ(temp_files(program, disk.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RootOnlyWindowsCrash,
    testing::Combine(testing::ValuesIn(kPrograms),
                     testing::Values(CrashCase{"xfs_earlier_table", testsupport::CrashType::xfs, true},
                                     CrashCase{"xfs_first_run", testsupport::CrashType::xfs, false},
                                     CrashCase{"ext4_earlier_table", testsupport::CrashType::ext4, true},
                                     CrashCase{"ext4_first_run", testsupport::CrashType::ext4, false})),
    [](const auto& i) { return named(i); });

// Runs with two pairs at once, while the file is read over and over: every
// run succeeds, every read finds the earlier file or one whole table, and
// no run takes another's live temporary file for a dead one's.
class WindowsConcurrentRuns : public testing::TestWithParam<Program> {};

TEST_P(WindowsConcurrentRuns, AllSucceedAndTheFileIsAlwaysOneWholeTable) {
    if (const std::string why = missing_windows_build(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Program& program = GetParam();
    const std::vector<std::string> pairs[] = {{"2048", "65535"}, {"65535", "1280"}};
    testsupport::RaceRounds race{50, 4, program.output, kEarlier, {}};
    for (int i = 0; i < 2; ++i) {
        ScratchDir native_dir;
        ASSERT_EQ(run_native(program, native_dir.path(), pairs[i]).exit_status, 0);
        race.tables[i] = testsupport::read_file(native_dir.path() / program.output);
    }
    EXPECT_EQ(testsupport::race_rounds(
                  race, [&](const fs::path& dir, int pair) { return run_windows(program, dir, pairs[pair]); },
                  [](const ProcessResult& r) { return r.exit_status == 0; },
                  [&](const fs::path& dir) { return temp_files(program, dir).size(); }),
              "");
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsConcurrentRuns, testing::ValuesIn(kPrograms), program_name);

}  // namespace
