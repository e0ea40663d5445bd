// SPDX-License-Identifier: MIT
// log10sum on simulated parts, built by avr-gcc (SameProgram shows the
// avra forms to be the same bytes): a pair for every difference from 0 to
// 65535 (sum_test.c), silence and the top, against the host model, every
// call's cycles against the count for its way, the README's cycles, and
// the flash of each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logtable/level_sum.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using namespace avrtest;

const char* sum_file(const Chip& chip) { return chip.multiplier ? "log10sum.asm" : "log10sum_tiny.asm"; }

// The cycles of a call from the instruction timings, rcall and ret
// included: 3 more where b is the larger (the swap); the way out where the
// difference reaches the end of the table; the look for silence, only where
// the larger level is below -32768 + 0x2500, and the way out where it finds
// it; else the line and its multiply (with mul, or 7 cycles for each of 7
// bits of t without), 9 more after a look that found no silence, and 3 more
// where the sum passes 32767.
int sum_cycles(const Chip& chip, const logtable::SumTable& table, int a, int b) {
    const int swap = a < b ? 3 : 0;
    const int m = std::max(a, b);
    const int o = std::min(a, b);
    const int d = m - o;
    if (d >= logtable::sum_end) {
        return 15 + swap;
    }
    const bool quiet = m < -32768 + logtable::sum_end;
    if (quiet && o == -32768) {
        return 24 + swap;
    }
    // F(d) from the model where no top is near.
    const int gain = logtable::log10sum(table, 0, static_cast<std::int16_t>(-d));
    return (chip.multiplier ? 44 : 96) + swap + (quiet ? 9 : 0) + (m + gain > 32767 ? 3 : 0);
}

class SimulatedSum : public testing::TestWithParam<Target> {};

TEST_P(SimulatedSum, EveryDifferenceGivesTheHostSumInTheCountedCycles) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const std::string tests = AVR_TEST_DIR;
    const Program program{nullptr,
                          {tests + "/sum_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10sum.S"},
                          sum_file(target.chip)};
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, testsupport::params_of(32768, 65535), program, {"LT_SUM"}, lines));
    const Received received = parse_uart(lines);
    const std::vector<PairCall> sums = pair_calls(lines);
    ASSERT_EQ(received.announced, 65536 + 40) << lines.size() << " lines";
    ASSERT_EQ(sums.size(), static_cast<std::size_t>(received.announced));
    expect_promise_kept(received.kept, received.changed, received.announced);
    const auto table = logtable::sum_table();
    int wrong_sums = 0;
    int wrong_cycles = 0;
    std::vector<bool> difference_seen(65536);
    for (const PairCall& s : sums) {
        const int expected = logtable::log10sum(table, static_cast<std::int16_t>(s.a), static_cast<std::int16_t>(s.b));
        if (s.result != expected && ++wrong_sums <= 10) {
            ADD_FAILURE() << s.a << " and " << s.b << ": routine " << s.result << ", host " << expected;
        }
        const int cycles = sum_cycles(target.chip, table, s.a, s.b);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << s.a << " and " << s.b << ": " << s.cycles << " cycles, counted " << cycles;
        }
        difference_seen[static_cast<std::size_t>(std::abs(s.a - s.b))] = true;
    }
    EXPECT_EQ(wrong_sums, 0) << "sums that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the count";
    EXPECT_EQ(std::count(difference_seen.begin(), difference_seen.end(), true), 65536) << "differences tried";

    // The README's cycles, the fewest and most of the calls, by way: the
    // line with the larger level from -91 dB, the line after the look for
    // silence below it, and the ways out.
    int fewest[3] = {1000, 1000, 1000};
    int most[3] = {0, 0, 0};
    for (const PairCall& s : sums) {
        const int m = std::max(s.a, s.b);
        const bool out = std::min(s.a, s.b) == -32768 || std::abs(s.a - s.b) >= logtable::sum_end;
        const int way = out ? 2 : m < -32768 + logtable::sum_end ? 1 : 0;
        fewest[way] = std::min(fewest[way], s.cycles);
        most[way] = std::max(most[way], s.cycles);
    }
    const char* rows[3] = {"cycles, d below 0x2500, the larger level from -91 dB",
                           "cycles, d below 0x2500, the larger level below -91 dB",
                           "cycles, d from 0x2500, or silence"};
    for (int way = 0; way < 3; ++way) {
        EXPECT_EQ(readme_cost_cell(target.chip, "log10sum", rows[way]),
                  (std::vector<double>{static_cast<double>(fewest[way]), static_cast<double>(most[way])}))
            << rows[way];
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedSum, testing::Values(targets[2], targets[3]), name_of_target);

// The flash of each form, code and table, as avra counts it.
class SumFlash : public testing::TestWithParam<Target> {};

TEST_P(SumFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!avra_and_simavr_present()) {
        GTEST_SKIP() << "avra is not installed";
    }
    const testsupport::ScratchDir dir;
    const std::string head = std::string(".device ") + target.chip.name + "\n.cseg\n.org 0\n";
    testsupport::write_file(dir.path() / "routine.asm", head + ".include \"" + sum_file(target.chip) + "\"\n");
    const auto routine = avrtest::run_avra("routine.asm", dir);
    ASSERT_EQ(routine.exit_status, 0) << avrtest::describe(routine);
    const long words = avrtest::code_words(routine.out + routine.err);
    const long table_words = 3 * logtable::sum_entries / 2;
    EXPECT_EQ(readme_cost_cell(target.chip, "log10sum", "flash"),
              (std::vector<double>{static_cast<double>(words), static_cast<double>(words - table_words),
                                   static_cast<double>(table_words)}));
}

INSTANTIATE_TEST_SUITE_P(Parts, SumFlash, testing::Values(targets[2], targets[3]), name_of_target);

}  // namespace
