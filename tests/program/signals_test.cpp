// SPDX-License-Identifier: MIT
// Signals during a run: a fatal one removes the run's temporary file and
// the program dies of it; an ignored one stays ignored; once the table
// has its name a signal removes nothing; SIGKILL leaves the temporary
// file, for the next run to remove.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "program_runs.hpp"

namespace {

using namespace programtest;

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

}  // namespace
