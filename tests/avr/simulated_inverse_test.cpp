// SPDX-License-Identifier: MIT
// log10inverse on simulated parts, built by avr-gcc (SameProgram shows the
// avra forms to be the same bytes): every y from -32768 to 32767 against
// the host model, every call's cycles against the count for its way, the
// README's cycles, and the flash of each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logtable/inverse.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using namespace avrtest;

// The routine's file in firmware/avr names its register promise.
const char* inverse_file(const Chip& chip) { return chip.multiplier ? "log10inverse.asm" : "log10inverse_tiny.asm"; }

Program inverse_program(const Chip& chip) {
    const std::string tests = AVR_TEST_DIR;
    return {nullptr,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10inverse.S"},
            inverse_file(chip)};
}

// The cycles of a call from the instruction timings, rcall and ret
// included: h beyond the table (x 65535 or 0); else the common part, with
// the multiplier or one bit of f at a time (10 cycles a zero bit, 12 a
// one), and then the end: v + c carries out of 24 bits (x 65535), the
// rounding carries out (65535), or neither.
int one_bits(unsigned n) {
    int count = 0;
    for (; n != 0; n >>= 1) {
        count += static_cast<int>(n & 1);
    }
    return count;
}

int inverse_cycles(const Chip& chip, const logtable::InverseConstants& c, int db0, int y) {
    const int h = y >> 8;
    if (h > logtable::inverse_last_db) {
        return 15;
    }
    if (h < logtable::inverse_first_db) {
        return 16;
    }
    const std::uint64_t v =
        logtable::inverse_entry(c.dbs[static_cast<std::size_t>(h - logtable::inverse_first_db)], db0);
    const std::uint16_t f = c.fractions[static_cast<std::size_t>(y & 0xFF)];
    const std::uint64_t sum = v + ((v * f) >> 19);
    const int common = chip.multiplier ? 73 : 210 + 2 * one_bits(f);
    if (sum >= (1U << 24)) {
        return common + 8;
    }
    const int zero_register = chip.multiplier ? 0 : 1;  // clr of a register to add the rounding's carry with
    if (sum + 128 >= (1U << 24)) {
        return common + zero_register + 12;
    }
    return common + zero_register + 9;
}

// db0 at both ends, a round one and those of the worst error and of the
// most y not rounded to nearest.
std::vector<TableParams> inverse_pairs() {
    std::vector<TableParams> pairs;
    for (const int db0 : {1280, 2048, 65535, 17925, 54956}) {
        pairs.push_back(testsupport::params_of(db0, 65535));
    }
    return pairs;
}

std::vector<Target> avr_gcc_targets() {
    std::vector<Target> gcc;
    for (const Target& t : targets) {
        if (t.toolchain == Toolchain::avr_gcc) {
            gcc.push_back(t);
        }
    }
    return gcc;
}

class SimulatedInverse : public testing::TestWithParam<Case> {};

TEST_P(SimulatedInverse, EveryYGivesTheHostXInTheCountedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, params, inverse_program(target.chip), {"LT_INVERSE", "LT_EVERY_X"}, lines));
    const Received received = parse_uart(lines);
    ASSERT_EQ(received.announced, 0x10000) << lines.size() << " lines";
    ASSERT_EQ(received.samples.size(), 0x10000U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);
    const logtable::InverseConstants c = logtable::inverse_constants();
    int wrong_x = 0;
    int wrong_cycles = 0;
    for (std::size_t i = 0; i < received.samples.size(); ++i) {
        const Sample& s = received.samples[i];
        ASSERT_EQ(s.x, static_cast<int>(i)) << "the y of line " << i;
        const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>(s.x));
        const int x = s.level & 0xFFFF;
        const int expected = logtable::log10inverse(c, params.db0, y);
        if (x != expected && ++wrong_x <= 10) {
            ADD_FAILURE() << "y=" << y << ": routine " << x << ", host " << expected;
        }
        const int cycles = inverse_cycles(target.chip, c, params.db0, y);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << "y=" << y << ": " << s.cycles << " cycles, counted " << cycles;
        }
    }
    EXPECT_EQ(wrong_x, 0) << "x that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the count";
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedInverse,
                         testing::Combine(testing::ValuesIn(avr_gcc_targets()), testing::ValuesIn(inverse_pairs())),
                         case_name);

// The README's cycles: the fewest and the most of the count, which every
// simulated call is held to, over every y for every db0, by the way: y
// whose x is worked out, and y beyond the table.
TEST(InverseReadme, CyclesAreTheCountForEveryDb0) {
    const logtable::InverseConstants c = logtable::inverse_constants();
    for (const Chip* chip : {&atmega328p, &attiny4313}) {
        int fewest = 1000;
        int most = 0;
        for (int db0 = 1280; db0 <= 65535; db0 += 97) {
            for (int h = logtable::inverse_first_db; h <= logtable::inverse_last_db; ++h) {
                for (int l = 0; l < 256; ++l) {
                    const int cycles = inverse_cycles(*chip, c, db0, h * 256 + l);
                    fewest = std::min(fewest, cycles);
                    most = std::max(most, cycles);
                }
            }
        }
        EXPECT_EQ(readme_cost_cell(*chip, "log10inverse", "cycles, y from -103 to 34.996 dB"),
                  (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}))
            << chip->name;
        EXPECT_EQ(readme_cost_cell(*chip, "log10inverse", "cycles, y beyond"),
                  (std::vector<double>{static_cast<double>(inverse_cycles(*chip, c, 1280, 32767)),
                                       static_cast<double>(inverse_cycles(*chip, c, 1280, -32768))}))
            << chip->name;
    }
}

// The flash of each form, code and tables, as avra counts it: a program of
// logarithm.txt and the routine less one of logarithm.txt alone.
class InverseFlash : public testing::TestWithParam<Target> {};

TEST_P(InverseFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!avra_and_simavr_present()) {
        GTEST_SKIP() << "avra is not installed";
    }
    const testsupport::ScratchDir dir;
    avrtest::generate(testsupport::params_of(2048, 65535), dir);
    const std::string head = std::string(".device ") + target.chip.name + "\n.cseg\n.org 0\n.include \"logarithm.txt\"\n";
    const std::string file = inverse_file(target.chip);
    testsupport::write_file(dir.path() / "tables.asm", head);
    testsupport::write_file(dir.path() / "routine.asm", head + ".include \"" + file + "\"\n");
    const auto tables = avrtest::run_avra("tables.asm", dir);
    const auto routine = avrtest::run_avra("routine.asm", dir);
    ASSERT_EQ(routine.exit_status, 0) << avrtest::describe(routine);
    const long words = avrtest::code_words(routine.out + routine.err) - avrtest::code_words(tables.out + tables.err);
    const long table_words = (logtable::inverse_dbs * 3 + 256 * 2) / 2;
    EXPECT_EQ(readme_cost_cell(target.chip, "log10inverse", "flash"),
              (std::vector<double>{static_cast<double>(words), static_cast<double>(words - table_words),
                                   static_cast<double>(table_words)}));
}

INSTANTIATE_TEST_SUITE_P(Targets, InverseFlash, testing::ValuesIn(avr_gcc_targets()), name_of_target);

}  // namespace
