// SPDX-License-Identifier: MIT
// The lookup routines on simulated parts, built by both toolchains: avra
// assembles a test program around logarithm.txt and firmware/avr, avr-gcc
// builds one from logarithm.h and firmware/avr-gcc; simavr runs it. Every
// level it sends over the USART is compared with the host-side lookup,
// whose tables come from the generator's entry values, not from either
// file; and every call's cycles with the figures that the README publishes,
// the same for both toolchains (the same instructions). The parts, the
// toolchains and the build are simulated_program.hpp's; log10precise and
// log10power have files of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "logtable/lookup.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_of_x.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using namespace avrtest;

// The routine's cost on a part per table (rcall and ret included), as
// firmware/avr/README.md's table of cycles publishes it: the fewest
// cycles and the worst, and for x = 0, which takes the floor at once. The
// shift-and-add form loops once more for each one bit in the fraction t
// (the low 1, 4 or 8 bits of x less the table's first x); the multiplier
// form does not loop, and takes its cycles for every x of a table.
struct LookupCosts {
    std::array<int, 3> fewest_cycles;
    int cycles_per_one_bit;
    std::array<int, 3> worst_cycles;  // at t with all bits set
    int zero_cycles;
};

// The README's column for the form: the ATmega328P's gives the cycles of
// every x of a table, the ATtiny4313's the worst case and, in brackets,
// the fewest and the worst.
LookupCosts published_costs(bool multiplier) {
    const std::string readme = avrtest::readme("firmware/avr/README.md");
    const std::size_t column = multiplier ? 2 : 3;
    LookupCosts costs{{}, multiplier ? 0 : 1, {}, 0};
    for (std::size_t table = 0; table < 3; ++table) {
        const auto cells = avrtest::table_row(readme, "lookup cycles", std::to_string(table));
        const std::vector<double> n = cells.size() > column ? avrtest::numbers_in(cells[column]) : std::vector<double>{};
        if (n.size() == (multiplier ? 1U : 3U)) {
            costs.worst_cycles[table] = static_cast<int>(n[0]);
            costs.fewest_cycles[table] = static_cast<int>(multiplier ? n[0] : n[1]);
        }
    }
    const auto zero = avrtest::table_row(readme, "lookup cycles", "0, x = 0");
    if (zero.size() > column && !avrtest::numbers_in(zero[column]).empty()) {
        costs.zero_cycles = static_cast<int>(avrtest::numbers_in(zero[column])[0]);
    }
    return costs;
}

const LookupCosts& lookup_costs(const Chip& chip) {
    static const LookupCosts mul = published_costs(true);
    static const LookupCosts shift_add = published_costs(false);
    return chip.multiplier ? mul : shift_add;
}

Program lookup_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10lookup.S"},
            target.chip.lookup_routine};
}

// Runs the lookup's test program and reads what it sent.
void run_on_target(const Target& target, const TableParams& params, Received& received, bool every_x = false) {
    std::vector<std::string> defines;
    if (every_x) {
        defines.emplace_back("LT_EVERY_X");
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, params, lookup_program(target), defines, lines));
    received = parse_uart(lines);
    ASSERT_EQ(received.announced, static_cast<int>(received.samples.size())) << lines.size() << " lines";
    ASSERT_GT(received.samples.size(), 300U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);
}

// Compares every level received with the host-side lookup; reports the first ten
// that differ.
void expect_host_levels(const TableParams& params, const Received& received) {
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong = 0;
    for (const Sample& s : received.samples) {
        const int expected = logtable::log10lookup(tables, static_cast<std::uint16_t>(s.x));
        if (s.level != expected && ++wrong <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": routine " << s.level << ", host " << expected;
        }
    }
    EXPECT_EQ(wrong, 0) << "levels that differ from the host-side lookup";
}

class SimulatedLookup : public testing::TestWithParam<Case> {};

// Every call's cycles against the chip's figures; reports the first ten
// that differ, and the most a table took where a call had all fraction
// bits set.
void expect_published_cycles(const Chip& chip, const TableParams& params, const Received& received) {
    std::array<int, 3> most{};
    std::array<bool, 3> full_fraction_tried{};
    int wrong = 0;
    for (const Sample& s : received.samples) {
        const int x = std::min(s.x, params.dbmax);
        const avrtest::Segment seg = avrtest::segment_of(x);
        const auto table = static_cast<std::size_t>(seg.table);
        const int all_bits = (1 << seg.fraction_bits) - 1;
        const int t = (x - seg.first_x) & all_bits;
        const auto ones = static_cast<int>(std::bitset<8>(static_cast<unsigned>(t)).count());
        const int expected = s.x == 0 ? lookup_costs(chip).zero_cycles
                                      : lookup_costs(chip).fewest_cycles[table] + lookup_costs(chip).cycles_per_one_bit * ones;
        if (s.cycles != expected && ++wrong <= 10) {
            ADD_FAILURE() << "x=" << s.x << " (table " << table << ", t=" << t << "): " << s.cycles
                          << " cycles, expected " << expected;
        }
        most[table] = std::max(most[table], s.cycles);
        full_fraction_tried[table] = full_fraction_tried[table] || t == all_bits;
    }
    EXPECT_EQ(wrong, 0) << "calls whose cycles differ from the published figures";
    for (std::size_t table = 0; table < most.size(); ++table) {
        // With dbmax 1280, table 2 holds x = 1280 only: no full fraction.
        if (full_fraction_tried[table]) {
            EXPECT_EQ(most[table], lookup_costs(chip).worst_cycles[table]) << "table " << table;
        }
    }
}

// The README's table of cycles holds a row for each table and for x = 0,
// each in the form that published_costs reads: one figure for the
// ATmega328P, a worst case and its range for the ATtiny4313, whose upper
// end is that worst case, and the shift-and-add form's loop costing one
// cycle a bit between them.
TEST(LookupCycles, TheReadmesTableIsWhole) {
    const std::string readme = avrtest::readme("firmware/avr/README.md");
    for (std::size_t table = 0; table < 3; ++table) {
        const auto cells = avrtest::table_row(readme, "lookup cycles", std::to_string(table));
        ASSERT_EQ(cells.size(), 4U) << "no row for table " << table << " in firmware/avr/README.md";
        EXPECT_EQ(avrtest::numbers_in(cells[2]).size(), 1U) << "ATmega328P, table " << table;
        const std::vector<double> tiny = avrtest::numbers_in(cells[3]);
        ASSERT_EQ(tiny.size(), 3U) << "ATtiny4313, table " << table;
        EXPECT_EQ(tiny[2], tiny[0]) << "ATtiny4313, table " << table << ": the worst case ends its range";
        const int fraction_bits[] = {1, 4, 8};
        EXPECT_EQ(tiny[2] - tiny[1], fraction_bits[table]) << "ATtiny4313, table " << table << ": one cycle a bit";
    }
    const auto zero = avrtest::table_row(readme, "lookup cycles", "0, x = 0");
    ASSERT_EQ(zero.size(), 4U) << "no row for x = 0 in firmware/avr/README.md";
    EXPECT_EQ(avrtest::numbers_in(zero[2]).size(), 1U);
    EXPECT_EQ(avrtest::numbers_in(zero[3]).size(), 1U);
}

// One simulation a case (the slow part), checked twice: each level against
// the host-side lookup, each call's cycles against the published figures;
// the failure messages say which.
TEST_P(SimulatedLookup, EveryCallGivesTheHostLevelInThePublishedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    Received received;
    ASSERT_NO_FATAL_FAILURE(run_on_target(target, params, received));

    std::set<int> seen;
    for (const Sample& s : received.samples) {
        seen.insert(s.x);
    }
    for (int x : {0, 1, 2, 3, 63, 64, 65, 1279, 1280, 1281, params.db0, params.dbmax}) {
        EXPECT_EQ(seen.count(x), 1U) << "x=" << x << " was not tried";
    }
    EXPECT_GT(seen.size(), 300U) << "too few distinct x";

    expect_host_levels(params, received);
    expect_published_cycles(target.chip, params, received);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedLookup,
                         testing::Combine(testing::ValuesIn(targets),
                                          testing::ValuesIn(testsupport::table_pairs())),
                         case_name);

std::string name_of_target(const testing::TestParamInfo<Target>& info) { return target_name(info.param); }

// Every x from 0 to 0xFFFF on each part with each toolchain, for one pair
// whose dbmax leaves most of the range to the clamp (about 2 s of
// simulation each).
class SimulatedLookupEveryX : public testing::TestWithParam<Target> {};

TEST_P(SimulatedLookupEveryX, EveryLevelMatchesTheHostLookup) {
    if (!tools_present(GetParam())) {
        GTEST_SKIP() << skip_message(GetParam());
    }
    const TableParams params = testsupport::params_of(4321, 30000);
    Received received;
    ASSERT_NO_FATAL_FAILURE(run_on_target(GetParam(), params, received, true));
    expect_host_levels(params, received);

    std::vector<bool> seen(0x10000);
    for (const Sample& s : received.samples) {
        seen[static_cast<std::size_t>(s.x)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "x values that were not tried";
}

INSTANTIATE_TEST_SUITE_P(Targets, SimulatedLookupEveryX, testing::ValuesIn(targets), name_of_target);

// The ATtiny runs prove the shift-and-add routines only if the assembler
// would have stopped a multiply: the multiplier routines must not assemble
// for that part.
TEST(SimulatedLookupAttiny, TheMultiplierRoutinesDoNotAssemble) {
    if (!testsupport::on_path("avra")) {
        GTEST_SKIP() << "avra is not installed";
    }
    for (const std::string routine : {"log10lookup.asm", "log10power.asm", "log10precise.asm"}) {
        const testsupport::ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(testsupport::params_of(2048, 65535), dir));
        testsupport::write_file(dir.path() / "mul_on_tiny.asm",
                                ".device ATtiny4313\n.cseg\n.org 0\n.include \"logarithm.txt\"\n"
                                ".include \"" + routine + "\"\n");
        const auto assembled = avrtest::run_avra("mul_on_tiny.asm", dir);
        EXPECT_NE(assembled.exit_status, 0) << routine << ": " << avrtest::describe(assembled);
        EXPECT_NE((assembled.out + assembled.err).find("MUL instruction is not supported on ATtiny4313"),
                  std::string::npos)
            << routine << ": " << avrtest::describe(assembled);
    }
}

}  // namespace
