// The lookup routine in examples/avr on a simulated ATmega328P: generate
// logarithm.txt, assemble the test program around it with avra, run it in
// simavr and compare every level it sends over the UART with the host model,
// whose tables come from the generator's entry values, not from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lookup_model.hpp"
#include "table_tests.hpp"
#include "process.hpp"

namespace {

using logtable::TableParams;
using testsupport::run_process;

const std::string example_dir = AVR_EXAMPLE_DIR;
constexpr int assembler_timeout_s = 60;
constexpr int simulator_timeout_s = 60;  // the program runs for well under a second

struct Sample {
    int x;
    int level;
    int cycles;
};

struct Received {
    std::vector<Sample> samples;
    int announced = -1;  // the count on the "END" line, -1 when it is missing
};

// simavr prints each UART line on its own log line, in colour, with the
// line end shown as '.'.
Received parse_uart(const std::string& log) {
    static const std::regex colour("\x1b\\[[0-9;]*m");
    static const std::regex sample_line("([0-9A-F]{4}) ([0-9A-F]{4}) ([0-9A-F]{2})\\.");
    static const std::regex end_line("END ([0-9A-F]{4})\\.");
    Received received;
    std::istringstream lines(std::regex_replace(log, colour, ""));
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, sample_line)) {
            const int level = std::stoi(m[2], nullptr, 16);
            received.samples.push_back(
                {std::stoi(m[1], nullptr, 16), level >= 0x8000 ? level - 0x10000 : level, std::stoi(m[3], nullptr, 16)});
        } else if (std::regex_match(line, m, end_line)) {
            received.announced = std::stoi(m[1], nullptr, 16);
        }
    }
    return received;
}

std::string describe(const testsupport::ProcessResult& r) {
    return "exit " + std::to_string(r.exit_status) + (r.timed_out ? " (timed out)" : "") + "\nstdout:\n" + r.out +
           "\nstderr:\n" + r.err;
}

class SimulatedLookup : public testing::TestWithParam<TableParams> {};

TEST_P(SimulatedLookup, EveryLevelMatchesTheHostModel) {
    if (!testsupport::on_path("avra") || !testsupport::on_path("simavr")) {
        GTEST_SKIP() << "avra or simavr is not installed";
    }
    const TableParams params = GetParam();
    const testsupport::ScratchDir dir;

    const auto generated =
        run_process({LOGTABLE_EXE, std::to_string(params.db0), std::to_string(params.dbmax)}, dir.path());
    ASSERT_EQ(generated.exit_status, 0) << describe(generated);

    const auto assembled =
        run_process({"avra", "-I", example_dir, "-o", "lookup_test.hex", "-e", "lookup_test.eep.hex", "-d",
                     "lookup_test.obj", example_dir + "/lookup_test.asm"},
                    dir.path(), {}, assembler_timeout_s);
    const std::string assembler_log = assembled.out + assembled.err;
    ASSERT_EQ(assembled.exit_status, 0) << describe(assembled);
    EXPECT_NE(assembler_log.find("Assembly complete with no errors"), std::string::npos) << assembler_log;
    EXPECT_EQ(assembler_log.find("Warning"), std::string::npos) << assembler_log;

    // simavr quits when the program sleeps with interrupts off; a program
    // that runs away is stopped by the timeout.
    const auto simulated = run_process({"simavr", "-m", "atmega328p", "-f", "16000000", "lookup_test.hex"},
                                       dir.path(), {}, simulator_timeout_s);
    ASSERT_FALSE(simulated.timed_out) << describe(simulated);
    ASSERT_EQ(simulated.exit_status, 0) << describe(simulated);

    const Received received = parse_uart(simulated.out + simulated.err);
    ASSERT_EQ(received.announced, static_cast<int>(received.samples.size())) << describe(simulated);

    const avrtest::Tables tables = avrtest::tables_for(params);
    std::set<int> seen;
    std::array<std::set<int>, 3> cycles;
    int wrong = 0;
    for (const Sample& s : received.samples) {
        seen.insert(s.x);
        cycles[static_cast<std::size_t>(avrtest::segment_of(std::min(s.x, params.dbmax)).table)].insert(s.cycles);
        const int expected = avrtest::model_level(tables, s.x);
        if (s.level != expected && ++wrong <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": routine " << s.level << ", model " << expected;
        }
    }
    EXPECT_EQ(wrong, 0) << "levels that differ from the model";

    for (int x : {0, 1, 2, 3, 63, 64, 65, 1279, 1280, 1281, params.db0, params.dbmax}) {
        EXPECT_EQ(seen.count(x), 1U) << "x=" << x << " was not tried";
    }
    EXPECT_GT(seen.size(), 300U) << "too few distinct x";

    for (std::size_t table = 0; table < cycles.size(); ++table) {
        if (!cycles[table].empty()) {
            std::printf("db0=%d dbmax=%d table %zu: %d to %d cycles per call\n", params.db0, params.dbmax, table,
                        *cycles[table].begin(), *cycles[table].rbegin());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedLookup,
                         testing::Values(TableParams{2048, 65535}, TableParams{1280, 1280}, TableParams{1280, 65535},
                                         TableParams{4321, 30000}, TableParams{65535, 1280},
                                         TableParams{65535, 65535}),
                         testsupport::pair_name);

}  // namespace
