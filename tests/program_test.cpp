// The generator as a process: statuses, messages and what happens to
// "logarithm.txt", each case in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

ProcessResult run_in(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), LOGTABLE_EXE);
    return testsupport::run_process(args, dir);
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
        const std::string before = "previous contents\r\n";
        if (existing) {
            testsupport::write_file(out, before);
        }
        const ProcessResult r = run_in(dir.path(), c.args);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(r.err, "");
        if (existing) {
            EXPECT_EQ(testsupport::read_file(out), before);
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FailedValidation,
    testing::Values(FailureCase{{}, 1, kCount}, FailureCase{{"2048"}, 1, kCount},
                    FailureCase{{"2048", "4096", "8192"}, 1, kCount}, FailureCase{{"abc", "4096"}, 2, kDb0},
                    FailureCase{{"", "4096"}, 2, kDb0}, FailureCase{{"-", "xyz"}, 2, kDb0},
                    FailureCase{{"1279", "4096"}, 3, kDb0}, FailureCase{{"65536", "abc"}, 3, kDb0},
                    FailureCase{{"0x500", "4096"}, 3, kDb0}, FailureCase{{"4294968576", "4096"}, 3, kDb0},
                    FailureCase{{"2048", "dB"}, 4, kDbmax}, FailureCase{{"2048", ""}, 4, kDbmax},
                    FailureCase{{"2048", "1279"}, 5, kDbmax}, FailureCase{{"2048", "65536"}, 5, kDbmax},
                    FailureCase{{"2048", "4294968576"}, 5, kDbmax}));

TEST(Success, ReplacesAnExistingFile) {
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, std::string(10000, 'x'));
    // Written by the independent model in tests/reference.
    const std::string expected = testsupport::read_file(LOGTABLE_FIXTURE_DIR "/logarithm_2048_65535.txt");
    for (const auto& args : {std::vector<std::string>{"2048", "65535"},
                             std::vector<std::string>{" +2048", "65535.0 dB"}}) {
        const ProcessResult r = run_in(dir.path(), args);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out, kDone);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(testsupport::read_file(out), expected);
    }
}

TEST(OutputFailure, ADirectoryInTheWayCannotBeCreated) {
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    fs::create_directory(out);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(r.out, kCannotCreate);
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(OutputFailure, AFullDiskIsReportedAndLeavesNoFile) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    fs::create_symlink("/dev/full", out);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 6);
    EXPECT_EQ(r.out, kCannotWrite);
    EXPECT_FALSE(fs::exists(fs::symlink_status(out))) << "the partial file is removed";
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
