// SPDX-License-Identifier: MIT
// log10precise on simulated parts, built by both toolchains (the parts, the
// toolchains and the build are simulated_program.hpp's): every x from 0
// to 0xFFFF against the host model, every call's cycles against the count
// for its way, the README's cycles from that count, and the flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using namespace avrtest;

// The cycles of a call, counted from the instruction timings, rcall and
// ret included: the choice of the way, the same code on both parts, and
// the way itself, which differs where it multiplies (by mul, or one bit of
// t at a time, 7 cycles a bit). The halfway ways (see Way) multiply by
// no bit: 22 cycles on an entry (x even), 28 halfway, on both parts.
struct PreciseCosts {
    std::array<int, 11> way;  // from the end of the choice, by Way up to table2
};

const PreciseCosts precise_mul{{11, 22, 20, 21, 32, 32, 33, 34, 34, 32, 30}};
const PreciseCosts precise_shift_add{{11, 22, 20, 21, 51, 60, 67, 73, 83, 88, 93}};

int halfway_cycles(int x) { return x % 2 == 0 ? 22 : 28; }

const PreciseCosts& precise_costs(const Chip& chip) { return chip.multiplier ? precise_mul : precise_shift_add; }

// log10precise: every x from 0 to 0xFFFF a case (the lookup's test program
// built with LT_PRECISE, by either toolchain), each level against the host
// model, each call's cycles against the count for the way its x takes.
Program precise_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10precise.S"},
            target.chip.precise_routine};
}

// The ways of log10precise: the octave that x lies in, read on table 1 or
// 2, or the entry that it lands on exactly; and halfway, on an entry or
// between two, x 64..127 on table 1 (at128x) and x below 256 beyond the
// entry at 256x on table 2 at 128x where it reaches 32768 (table2_half).
enum class Way { zero, table0_entry, table1_entry, table2_entry, at64x, at32x, at16x, at8x, at4x, at2x, table2,
                 at128x, table2_half };

// The way for x as the routine's comments give it, and the x that it reads
// (x itself, or the last x before the end of table 2).
Way way_of(int x, int dbmax) {
    const int last = dbmax / 256 + 1;  // the last x whose 256x table 2 holds
    if (x == 0) {
        return Way::zero;
    }
    if (x < 32) {
        return Way::table0_entry;
    }
    if (x < 256 && x <= last) {
        return Way::table2_entry;
    }
    if (x < 256 && dbmax / 256 >= 127) {
        return Way::table2_half;
    }
    const Way octaves[] = {Way::table1_entry, Way::at128x, Way::at64x, Way::at32x, Way::at16x,
                           Way::at8x,         Way::at4x,   Way::at2x,  Way::table2};
    int octave = 0;
    while (octave < 8 && x >= (64 << octave)) {
        ++octave;
    }
    return octaves[octave];
}

// The choice: on the high byte of x, then below 256 on x itself, with a
// test for each stretch that table 2 reaches at 256x, which its length
// decides: L = dbmax / 256.
int choice_cycles(Way way, int dbmax) {
    const int h = dbmax / 256;
    switch (way) {
        case Way::at8x: return 6;
        case Way::at16x: return 7;
        case Way::at32x: return 8;
        case Way::at4x: return 6;
        case Way::at2x: return 8;
        case Way::table2: return h == 255 ? 7 : 9;
        default: break;
    }
    // Below 256: 7 cycles to the choice on x, then by the length of table 2.
    if (h >= 254) {
        return way == Way::table2_entry ? 11 : 12;
    }
    if (way == Way::at64x || way == Way::table2_half) {
        return 9;
    }
    if (h >= 126) {
        return way == Way::table2_entry ? 14 : 15;
    }
    if (way == Way::at128x) {
        return 12;
    }
    if (way == Way::table1_entry) {
        return 15;
    }
    // x 0..63 that table 2 reaches, and x 0..31 where it reaches none.
    if (h >= 62) {
        return way == Way::table2_entry ? 17 : 16;
    }
    if (h >= 31) {
        return way == Way::table2_entry ? 20 : 19;
    }
    return 16;
}

// Beyond table 2 the call loads its last x and goes on in the octave of
// that x; where that is the top octave, the level is the last entry, which
// the call loads: 25 cycles on both parts.
int over_cycles(int dbmax) {
    const int h = dbmax / 256;
    return h >= 16 ? 11 : h >= 8 ? 9 : 11;
}

int way_cycles(const Chip& chip, Way way, int x) {
    return way == Way::at128x || way == Way::table2_half ? halfway_cycles(x)
                                                          : precise_costs(chip).way[static_cast<std::size_t>(way)];
}

int precise_cycles(const Chip& chip, int x, int dbmax) {
    const int last_x = logtable::precise_top(dbmax);
    if (x > last_x) {
        return dbmax / 256 >= 32 ? 25 : over_cycles(dbmax) + way_cycles(chip, way_of(last_x, dbmax), last_x);
    }
    const Way way = way_of(x, dbmax);
    return choice_cycles(way, dbmax) + way_cycles(chip, way, x);
}

// The stretches of dbmax where the code of the routine changes, as the
// rows "flash, `dbmax` FIRST to LAST" of the README's table list them
// (PreciseFlash holds those rows to what avra builds for every dbmax / 256,
// so a stretch that the code gains is a row there before it passes).
std::vector<std::pair<int, int>> readme_dbmax_stretches() {
    const std::string label = "flash, `dbmax` ";
    std::vector<std::pair<int, int>> stretches;
    for (const std::vector<std::string>& row :
         avrtest::table_rows(avrtest::readme("firmware/avr/README.md"), "log10precise cost")) {
        if (row.empty() || row.front().rfind(label, 0) != 0) {
            continue;
        }
        const std::vector<double> ends = avrtest::numbers_in(row.front());
        if (ends.size() == 2) {
            stretches.emplace_back(static_cast<int>(ends[0]), static_cast<int>(ends[1]));
        }
    }
    return stretches;
}

// A pair whose table 2 ends in each of those stretches: the pairs chosen
// for their db0 (both ends of the range, 42663 of the largest error, and
// others), and for a stretch that none of them ends in, db0 = dbmax = the
// stretch's last dbmax, the full scale of an input read as 0 dB.
std::vector<TableParams> precise_pairs() {
    const std::vector<std::pair<int, int>> chosen = {{2048, 65535}, {1280, 65000}, {3336, 32300}, {4321, 30000},
                                                     {5000, 12000}, {65535, 5000}, {42663, 1535}};
    std::vector<TableParams> pairs;
    for (const auto& [db0, dbmax] : chosen) {
        pairs.push_back(testsupport::params_of(db0, dbmax));
    }
    for (const auto& [first, last] : readme_dbmax_stretches()) {
        const bool served = std::any_of(chosen.begin(), chosen.end(), [first = first, last = last](const auto& pair) {
            return pair.second >= first && pair.second <= last;
        });
        if (!served) {
            pairs.push_back(testsupport::params_of(last, last));
        }
    }
    return pairs;
}

class SimulatedPrecise : public testing::TestWithParam<Case> {};

TEST_P(SimulatedPrecise, EveryXGivesTheHostLevelInTheCountedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(
        build_and_simulate(target, params, precise_program(target), {"LT_PRECISE", "LT_EVERY_X"}, lines));
    const Received received = parse_uart(lines);
    ASSERT_EQ(received.announced, 0x10000) << lines.size() << " lines";
    ASSERT_EQ(received.samples.size(), 0x10000U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong_levels = 0;
    int wrong_cycles = 0;
    int most = 0;
    for (std::size_t i = 0; i < received.samples.size(); ++i) {
        const Sample& s = received.samples[i];
        ASSERT_EQ(s.x, static_cast<int>(i)) << "the x of line " << i;
        const int expected = logtable::log10precise(tables, static_cast<std::uint16_t>(s.x));
        if (s.level != expected && ++wrong_levels <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": routine " << s.level << ", host " << expected;
        }
        const int cycles = precise_cycles(target.chip, s.x, params.dbmax);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": " << s.cycles << " cycles, counted " << cycles;
        }
        if (s.x <= params.dbmax) {
            most = std::max(most, s.cycles);
        }
    }
    EXPECT_EQ(wrong_levels, 0) << "levels that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the count";
    std::printf("%s db0=%d dbmax=%d: at most %d cycles for x up to dbmax\n", target.chip.name, params.db0,
                params.dbmax, most);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedPrecise,
                         testing::Combine(testing::ValuesIn(targets), testing::ValuesIn(precise_pairs())),
                         case_name);

// The README's cycles, the fewest and the most of a call over every x from
// 0 to the end of table 2 for every dbmax of a stretch, and over every x
// beyond it for every dbmax, from the count that every simulated call above
// is held to (the cost depends on dbmax / 256 alone).
TEST(PreciseReadme, CyclesAreTheCountForEveryDbmax) {
    struct Stretch {
        const char* label;
        int first_dbmax;
        int last_dbmax;
        bool beyond;  // the x above the end of table 2, or those up to it
    };
    const Stretch stretches[] = {{"cycles, `dbmax` 65024 to 65535", 65024, 65535, false},
                                 {"cycles, `dbmax` 32512 to 65023", 32512, 65023, false},
                                 {"cycles, `dbmax` 1280 to 32511", 1280, 32511, false},
                                 {"cycles, x beyond the end of table 2", 1280, 65279, true}};
    for (const Chip* chip : {&atmega328p, &attiny4313}) {
        for (const Stretch& stretch : stretches) {
            int fewest = 1000;
            int most = 0;
            for (int dbmax = stretch.first_dbmax; dbmax <= stretch.last_dbmax; dbmax = (dbmax / 256 + 1) * 256) {
                const int top = logtable::precise_top(dbmax);
                for (int x = stretch.beyond ? top + 1 : 0; x <= (stretch.beyond ? 0xFFFF : top); ++x) {
                    const int cycles = precise_cycles(*chip, x, dbmax);
                    fewest = std::min(fewest, cycles);
                    most = std::max(most, cycles);
                }
            }
            EXPECT_EQ(readme_cost_cell(*chip, "log10precise", stretch.label),
                      (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}))
                << chip->name << ", " << stretch.label;
        }
    }
}

// The words of log10precise alone for one pair: with avra, a program of
// the tables and the routine less the tables alone; with avr-gcc, the size
// of the symbol in the test program.
long precise_words(const Target& target, const TableParams& params) {
    const testsupport::ScratchDir dir;
    if (target.toolchain == Toolchain::avr_gcc) {
        avrtest::generate_c_header(params, dir);
        avrtest::build_with_avr_gcc(target.chip.core, precise_program(target).avr_gcc_sources, dir,
                                    {"LT_PRECISE"});
        return avrtest::symbol_bytes(dir, {"log10precise"}) / 2;
    }
    avrtest::generate(params, dir);
    const std::string head = std::string(".device ") + target.chip.name + "\n.cseg\n.org 0\n.include \"logarithm.txt\"\n";
    testsupport::write_file(dir.path() / "tables.asm", head);
    testsupport::write_file(dir.path() / "routine.asm",
                            head + ".include \"" + target.chip.precise_routine + "\"\n");
    const auto tables = avrtest::run_avra("tables.asm", dir);
    const auto routine = avrtest::run_avra("routine.asm", dir);
    EXPECT_EQ(routine.exit_status, 0) << avrtest::describe(routine);
    return avrtest::code_words(routine.out + routine.err) - avrtest::code_words(tables.out + tables.err);
}

// The flash of log10precise against the README, for dbmax 65535 with
// either toolchain; with avra, for every dbmax / 256 (which decides the
// stretches of table 2 that the routine builds): each run of dbmax of the
// same words is a row "flash, `dbmax` FIRST to LAST", and the most of all.
class PreciseFlash : public testing::TestWithParam<Target> {};

TEST_P(PreciseFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const auto cell = [](long words) {
        return std::vector<double>{static_cast<double>(words), static_cast<double>(2 * words)};
    };
    const long words = precise_words(target, testsupport::params_of(2048, 65535));
    EXPECT_EQ(readme_cost_cell(target.chip, "log10precise", "flash, `dbmax` 65280 to 65535"), cell(words));
    if (target.toolchain == Toolchain::avra) {
        long most = 0;
        int run_from = 5;
        long run_words = -1;
        for (int h = 5; h <= 256; ++h) {
            const long w = h <= 255 ? precise_words(target, testsupport::params_of(2048, std::min(h * 256 + 255, 65535))) : -1;
            if (w != run_words && run_words >= 0) {
                const std::string label = "flash, `dbmax` " + std::to_string(run_from * 256) + " to " +
                                          std::to_string(std::min(h * 256 - 1, 65535));
                EXPECT_EQ(readme_cost_cell(target.chip, "log10precise", label), cell(run_words)) << label;
            }
            if (w != run_words) {
                run_from = h;
                run_words = w;
            }
            most = std::max(most, w);
        }
        EXPECT_EQ(readme_cost_cell(target.chip, "log10precise", "flash, the most for any `dbmax`"),
                  (std::vector<double>{static_cast<double>(most), static_cast<double>(2 * most)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, PreciseFlash, testing::ValuesIn(targets), name_of_target);

}  // namespace
