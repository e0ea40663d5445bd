// SPDX-License-Identifier: MIT
// The programs' statuses and lines: the argument rules, for both programs
// over the driver (tests/program/logtable_c_test.cpp has the rest of
// logtable-c's cases), a success, and a status that stays what it is
// whatever becomes of the line (a file-size limit, standard output gone).
// Each case in a fresh directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "program_runs.hpp"

namespace {

using namespace programtest;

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

}  // namespace
