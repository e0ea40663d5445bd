// SPDX-License-Identifier: MIT
// log10diff on simulated parts, built by avr-gcc (SameProgram shows the
// avra forms to be the same bytes): a above b by every difference from 0
// to 65535 (difference_test.c), pairs in the wrong order, silence and the
// bottom, against the host model, every call's cycles against the count
// for its way, the README's cycles, and the flash of each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logtable/level_difference.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using namespace avrtest;

const char* difference_file(const Chip& chip) { return chip.multiplier ? "log10diff.asm" : "log10diff_tiny.asm"; }

// The ways through the routine, by the pair.
enum class Way { below, equal, silence, far, near, read };

Way way_of(int a, int b) {
    const int d = a - b;
    if (d < 0) {
        return Way::below;
    }
    if (d == 0) {
        return Way::equal;
    }
    if (d >= logtable::difference_end) {
        return Way::far;
    }
    if (b == -32768) {
        return Way::silence;
    }
    return d < 128 ? Way::near : Way::read;
}

// The cycles of a call from the instruction timings, rcall and ret
// included: the way out where a is not above b or d reaches the end of the
// table; the look for silence, only where a is below -32768 + 0x2500, and
// the way out where it finds it; else the table of G below d = 128, or the
// segment, the entries and the two multiplies (with mul; without, 6 cycles
// for each of the n shifts of t, m = 2^n, and 7 for each of the 8 bits of
// f); 7 more after a look that found no silence, and 3 more where the
// difference falls below -32768.
int difference_cycles(const Chip& chip, const logtable::DifferenceTables& tables, int a, int b) {
    // G(d) from the model where no bottom is near: a less it below -32768
    // takes the overflow's way.
    const int d = a - b;
    const int gap = d > 0 && d < 65535 ? 32767 - logtable::log10diff(tables, 32767, static_cast<std::int16_t>(32767 - d)) : 0;
    const int below_bottom = a - gap < -32768 ? 3 : 0;
    const int look = a < -32768 + logtable::difference_end ? 7 : 0;
    switch (way_of(a, b)) {
    case Way::below:
        return 14;
    case Way::equal:
    case Way::far:
        return 15;
    case Way::silence:
        return 22;
    case Way::near:
        return 32 + look + below_bottom;
    case Way::read:
        break;
    }
    if (chip.multiplier) {
        return 65 + look + below_bottom;
    }
    const int m = tables.segments[static_cast<std::size_t>((d >> 7) - 1)] & 255;
    int n = 0;
    while ((1 << n) < m) {
        ++n;
    }
    return 120 + 6 * n + look + below_bottom;
}

class SimulatedDifference : public testing::TestWithParam<Target> {};

TEST_P(SimulatedDifference, EveryDifferenceGivesTheHostsInTheCountedCycles) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const std::string tests = AVR_TEST_DIR;
    const Program program{
        nullptr,
        {tests + "/difference_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10diff.S"},
        difference_file(target.chip)};
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(
        build_and_simulate(target, testsupport::params_of(32768, 65535), program, {"LT_DIFF"}, lines));
    const Received received = parse_uart(lines);
    const std::vector<PairCall> differences = pair_calls(lines);
    ASSERT_EQ(received.announced, 65536 + 48) << lines.size() << " lines";
    ASSERT_EQ(differences.size(), static_cast<std::size_t>(received.announced));
    expect_promise_kept(received.kept, received.changed, received.announced);
    const auto tables = logtable::difference_tables();
    int wrong = 0;
    int wrong_cycles = 0;
    std::vector<bool> difference_seen(65536);
    for (const PairCall& s : differences) {
        const int expected =
            logtable::log10diff(tables, static_cast<std::int16_t>(s.a), static_cast<std::int16_t>(s.b));
        if (s.result != expected && ++wrong <= 10) {
            ADD_FAILURE() << s.a << " less " << s.b << ": routine " << s.result << ", host " << expected;
        }
        const int cycles = difference_cycles(target.chip, tables, s.a, s.b);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << s.a << " less " << s.b << ": " << s.cycles << " cycles, counted " << cycles;
        }
        if (s.a >= s.b) {
            difference_seen[static_cast<std::size_t>(s.a - s.b)] = true;
        }
    }
    EXPECT_EQ(wrong, 0) << "differences that are not the host model's";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the count";
    EXPECT_EQ(std::count(difference_seen.begin(), difference_seen.end(), true), 65536) << "differences tried";

    // The README's cycles, the fewest and most of the calls, by way: the
    // table read (d from 128 to 0x2500) and the table of G below 128 with a
    // from -91 dB, either below it (after the look for silence), and the
    // ways out.
    int fewest[4] = {1000, 1000, 1000, 1000};
    int most[4] = {0, 0, 0, 0};
    for (const PairCall& s : differences) {
        const Way way = way_of(s.a, s.b);
        const bool faint = s.a < -32768 + logtable::difference_end;
        const int row = way != Way::read && way != Way::near ? 3 : faint ? 2 : way == Way::read ? 0 : 1;
        fewest[row] = std::min(fewest[row], s.cycles);
        most[row] = std::max(most[row], s.cycles);
    }
    const char* rows[4] = {"cycles, d from 128 to 0x2500, a from -91 dB", "cycles, d below 128, a from -91 dB",
                           "cycles, d below 0x2500, a below -91 dB", "cycles, the ways out"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(readme_cost_cell(target.chip, "log10diff", rows[row]),
                  (std::vector<double>{static_cast<double>(fewest[row]), static_cast<double>(most[row])}))
            << rows[row];
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedDifference, testing::Values(targets[2], targets[3]), name_of_target);

// The flash of each form, code and tables, as avra counts it.
class DifferenceFlash : public testing::TestWithParam<Target> {};

TEST_P(DifferenceFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!avra_and_simavr_present()) {
        GTEST_SKIP() << "avra is not installed";
    }
    const testsupport::ScratchDir dir;
    const std::string head = std::string(".device ") + target.chip.name + "\n.cseg\n.org 0\n";
    testsupport::write_file(dir.path() / "routine.asm",
                            head + ".include \"" + difference_file(target.chip) + "\"\n");
    const auto routine = avrtest::run_avra("routine.asm", dir);
    ASSERT_EQ(routine.exit_status, 0) << avrtest::describe(routine);
    const long words = avrtest::code_words(routine.out + routine.err);
    const auto tables = logtable::difference_tables();
    const long table_words = static_cast<long>(tables.direct.size() + tables.segments.size() + tables.entries.size());
    EXPECT_EQ(readme_cost_cell(target.chip, "log10diff", "flash"),
              (std::vector<double>{static_cast<double>(words), static_cast<double>(words - table_words),
                                   static_cast<double>(table_words)}));
}

INSTANTIATE_TEST_SUITE_P(Parts, DifferenceFlash, testing::Values(targets[2], targets[3]), name_of_target);

}  // namespace
