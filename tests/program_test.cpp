// The generator as a process: statuses, messages and what happens to
// "logarithm.txt", each case in a fresh directory.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "full_filesystem.hpp"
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

ProcessResult run_in(const fs::path& dir, std::vector<std::string> args, long long file_size_limit = -1) {
    args.insert(args.begin(), LOGTABLE_EXE);
    return testsupport::run_process(args, dir, {}, 60, file_size_limit);
}

// The temporary files a run may leave: ".logarithm.txt." and a suffix.
std::vector<std::string> temp_files(const fs::path& dir) {
    return testsupport::names_starting_with(dir, ".logarithm.txt.");
}

mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

struct FailureCase {
    std::vector<std::string> args;
    int status;
    const char* message;
};

class FailedValidation : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedValidation, ReportsOnceAndTouchesNoFile) {
    const FailureCase& c = GetParam();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "with an existing file" : "without a file");
        ScratchDir dir;
        const fs::path out = dir.path() / "logarithm.txt";
        if (existing) {
            testsupport::write_file(out, kEarlier);
        }
        const ProcessResult r = run_in(dir.path(), c.args);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        if (existing) {
            EXPECT_EQ(testsupport::read_file(out), kEarlier);
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
        EXPECT_EQ(temp_files(dir.path()).size(), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FailedValidation,
    testing::Values(FailureCase{{}, 1, kCount}, FailureCase{{"2048"}, 1, kCount},
                    FailureCase{{"2048", "4096", "8192"}, 1, kCount}, FailureCase{{"abc", "4096"}, 2, kDb0},
                    FailureCase{{"", "4096"}, 2, kDb0}, FailureCase{{"-", "xyz"}, 2, kDb0},
                    // Full-width digits, as UTF-8: not ASCII digits.
                    FailureCase{{"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x98\xef\xbc\x90", "4096"}, 2, kDb0},
                    FailureCase{{"1279", "4096"}, 3, kDb0}, FailureCase{{"65536", "abc"}, 3, kDb0},
                    FailureCase{{"0x500", "4096"}, 3, kDb0}, FailureCase{{"4294968576", "4096"}, 3, kDb0},
                    FailureCase{{"2048", "dB"}, 4, kDbmax}, FailureCase{{"2048", ""}, 4, kDbmax},
                    FailureCase{{"2048", "1279"}, 5, kDbmax}, FailureCase{{"2048", "65536"}, 5, kDbmax},
                    FailureCase{{"2048", "4294968576"}, 5, kDbmax}));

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
        testsupport::write_file(out, kEarlier);
        ASSERT_EQ(chmod(out.c_str(), 0640), 0);
        expected_mode = 0640;
        break;
    case Holder::symlink_to_file:
        testsupport::write_file(other, kEarlier);
        fs::create_symlink(other, out);
        break;
    case Holder::fifo:
        ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);  // opening it would block
        break;
    case Holder::hard_link:
        testsupport::write_file(other, kEarlier);
        ASSERT_EQ(chmod(other.c_str(), 0604), 0);
        fs::create_hard_link(other, out);
        expected_mode = 0604;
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
                                         HolderCase{"file_keeps_its_mode", Holder::file_0640},
                                         HolderCase{"symlink_is_replaced", Holder::symlink_to_file},
                                         HolderCase{"fifo_is_replaced_unopened", Holder::fifo},
                                         HolderCase{"hard_link_is_split", Holder::hard_link}),
                         [](const auto& i) { return std::string(i.param.name); });

// A run that can't put its table in place ends with status 6 and leaves
// the directory as it found it: the earlier file, byte for byte, and no
// temporary file.
enum class Fault { size_limit, no_space, no_inode, directory_in_the_way };

struct FaultCase {
    const char* name;
    Fault fault;
    const char* message;
};

class OutputFault : public testing::TestWithParam<FaultCase> {};

TEST_P(OutputFault, LeavesTheEarlierFile) {
    const FaultCase& c = GetParam();
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "with an earlier file" : "without a file");
        std::vector<std::pair<std::string, std::string>> files;
        if (earlier && c.fault != Fault::directory_in_the_way) {
            files.emplace_back("logarithm.txt", kEarlier);
        }
        ScratchDir scratch;
        std::unique_ptr<testsupport::FullFilesystem> full;
        fs::path dir = scratch.path();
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
        }
        for (const auto& [name, bytes] : files) {
            testsupport::write_file(dir / name, bytes);
        }
        const ProcessResult r = run_in(dir, {"2048", "65535"}, limit);
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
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
                    FaultCase{"directory_in_the_way", Fault::directory_in_the_way, kCannotCreate}),
    [](const auto& i) { return std::string(i.param.name); });

// A signal while the table is being written: strace delivers it as the
// program enters its first write, which is the table's.
ProcessResult run_signalled(const fs::path& dir, const std::string& signal_name) {
    return testsupport::run_process({"strace", "-o", "/dev/null", "-e",
                                     "inject=write:signal=" + signal_name + ":when=1", LOGTABLE_EXE, "2048",
                                     "65535"},
                                    dir);
}

struct SignalCase {
    const char* name;
    int number;
};

class Interrupted : public testing::TestWithParam<SignalCase> {};

TEST_P(Interrupted, RemovesItsTemporaryFileAndDiesOfTheSignal) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const ProcessResult r = run_signalled(dir.path(), GetParam().name);
    ASSERT_EQ(r.term_signal, GetParam().number) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), kEarlier);
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(SignalCase{"TERM", SIGTERM}, SignalCase{"INT", SIGINT},
                                         SignalCase{"HUP", SIGHUP}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Killed, LeavesTheEarlierFileAndAtMostOneTemporaryFile) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.txt", kEarlier);
    const ProcessResult r = run_signalled(dir.path(), "KILL");
    ASSERT_EQ(r.term_signal, SIGKILL) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), kEarlier);
    EXPECT_LE(temp_files(dir.path()).size(), 1U);
}

// Runs with two different pairs at once, many rounds, while the file is
// read over and over: every read finds the earlier file or one whole new
// table, and the last one to finish leaves a whole table.
TEST(ConcurrentRuns, TheFileIsAlwaysOneWholeTable) {
    const std::string tables[] = {fixture("logarithm_2048_65535.txt"), fixture("logarithm_65535_1280.txt")};
    const std::vector<std::string> pairs[] = {{"2048", "65535"}, {"65535", "1280"}};
    constexpr int rounds = 150;
    constexpr int runs_per_pair = 4;
    for (int round = 0; round < rounds; ++round) {
        ScratchDir dir;
        const fs::path out = dir.path() / "logarithm.txt";
        testsupport::write_file(out, kEarlier);
        std::atomic<int> running{2 * runs_per_pair};
        std::vector<ProcessResult> results(2 * runs_per_pair);
        std::vector<std::thread> runs;
        for (int i = 0; i < 2 * runs_per_pair; ++i) {
            runs.emplace_back([&, i] {
                results[static_cast<std::size_t>(i)] = run_in(dir.path(), pairs[i % 2]);
                --running;
            });
        }
        int torn = 0;
        while (running > 0) {
            const std::string seen = testsupport::read_file(out);
            if (seen != kEarlier && seen != tables[0] && seen != tables[1]) {
                ++torn;
            }
        }
        for (std::thread& t : runs) {
            t.join();
        }
        ASSERT_EQ(torn, 0) << "round " << round << ": a read found a mixed or partial file";
        for (const ProcessResult& r : results) {
            ASSERT_EQ(r.exit_status, 0) << "round " << round;
            ASSERT_EQ(r.out, kDone);
        }
        const std::string last = testsupport::read_file(out);
        ASSERT_TRUE(last == tables[0] || last == tables[1]) << "round " << round << ": " << last.size() << " bytes";
        ASSERT_EQ(temp_files(dir.path()).size(), 0U);
    }
}

}  // namespace
