// SPDX-License-Identifier: MIT
// log10power on simulated parts, built by both toolchains (the parts, the
// toolchains and the build are simulated_program.hpp's): every level
// against the host model, every call's cycles against the figures of
// firmware/avr/README.md, and the routine's flash.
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
#include "logtable/power.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using namespace avrtest;

// log10power: one run a case of a list of p (tests/avr/power_test.c for
// avr-gcc, the avra test program assembled with LT_POWER), each level
// against the host model, each call's cycles against the count for its
// way.
struct PowerSample {
    std::uint32_t p;
    int level;
    int cycles;
};

struct PowerReceived {
    std::vector<PowerSample> samples;
    int announced = -1;
    int kept = -1;
    long changed = -1;
};

// "PPPPPPPP YYYY CC" gives a sample; "END" and "KEPT" as for the lookup.
PowerReceived parse_power_uart(const std::vector<std::string>& lines) {
    PowerReceived received;
    for (const std::string& line : lines) {
        if (line.size() == 16 && line[8] == ' ' && line[13] == ' ') {
            const int high = hex_field(line, 0, 4);
            const int low = hex_field(line, 4, 4);
            const int level = hex_field(line, 9, 4);
            const int cycles = hex_field(line, 14, 2);
            if (high >= 0 && low >= 0 && level >= 0 && cycles >= 0) {
                const auto p = static_cast<std::uint32_t>(high) << 16 | static_cast<std::uint32_t>(low);
                received.samples.push_back({p, level >= 0x8000 ? level - 0x10000 : level, cycles});
            }
        }
    }
    const Received counts = parse_uart(lines);
    received.announced = counts.announced;
    received.kept = counts.kept;
    received.changed = counts.changed;
    return received;
}

Program power_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/power_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10power.S"},
            target.chip.power_routine};
}

// What firmware/avr/README.md publishes for log10power on a part: the
// cycles of each way (by the byte k that leads p, 0 to 3, and the pair j of
// bits that leads that byte), of p = 0, their range over p >= 1, and the
// flash in words and bytes.
struct PowerFigures {
    std::array<std::array<int, 4>, 4> ways{};
    int zero = -1;
    std::vector<double> range;
    std::vector<double> flash;
};

PowerFigures readme_power_figures(const Chip& chip) {
    const std::string text = avrtest::readme("firmware/avr/README.md");
    const std::string marker = "log10power cycles";
    const std::vector<std::string> head = avrtest::table_row(text, marker, "");
    std::size_t column = 0;
    for (std::size_t c = 1; c < head.size(); ++c) {
        if (head[c].rfind(chip.name, 0) == 0) {
            column = c;
        }
    }
    PowerFigures figures;
    if (column == 0) {
        ADD_FAILURE() << "no column for " << chip.name << " in the log10power table";
        return figures;
    }
    const auto cell = [&](const std::string& label) {
        const std::vector<std::string> row = avrtest::table_row(text, marker, label);
        return row.size() > column ? avrtest::numbers_in(row[column]) : std::vector<double>{};
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<double> ways = cell("byte " + std::to_string(k));
        if (ways.size() != 4) {
            ADD_FAILURE() << "byte " << k << ": " << ways.size() << " figures for " << chip.name;
            continue;
        }
        for (std::size_t j = 0; j < 4; ++j) {
            figures.ways[k][j] = static_cast<int>(ways[j]);
        }
    }
    const std::vector<double> zero = cell("p = 0");
    figures.zero = zero.size() == 1 ? static_cast<int>(zero[0]) : -1;
    figures.range = cell("any p from 1");
    figures.flash = cell("flash");
    return figures;
}

// The cycles the README gives for the way that p takes.
int expected_power_cycles(const PowerFigures& figures, std::uint32_t p) {
    if (p == 0) {
        return figures.zero;
    }
    std::size_t k = 3;
    while ((p >> (8 * k)) == 0) {
        --k;
    }
    const std::uint32_t leading_byte = p >> (8 * k);
    std::size_t j = 0;
    while (j < 3 && leading_byte >= (4U << (2 * j))) {
        ++j;
    }
    return figures.ways[k][j];
}

class SimulatedPower : public testing::TestWithParam<Case> {};

TEST_P(SimulatedPower, EveryCallGivesTheHostLevelInTheCountedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, params, power_program(target), {"LT_POWER"}, lines));
    const PowerReceived received = parse_power_uart(lines);
    ASSERT_EQ(received.announced, static_cast<int>(received.samples.size())) << lines.size() << " lines";
    ASSERT_GT(received.samples.size(), 2000U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);

    // Every end of every way: 2^b - 1, 2^b and 2^b + 1 for each bit b.
    std::set<std::uint32_t> seen;
    for (const PowerSample& s : received.samples) {
        seen.insert(s.p);
    }
    for (int b = 0; b < 32; ++b) {
        const std::uint32_t bit = 1U << b;
        for (const std::uint32_t p : {bit - 1, bit, bit + 1}) {
            EXPECT_EQ(seen.count(p), 1U) << "p=" << p << " was not tried";
        }
    }
    EXPECT_EQ(seen.count(0xFFFFFFFFU), 1U) << "p=0xFFFFFFFF was not tried";

    const PowerFigures figures = readme_power_figures(target.chip);
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong_levels = 0;
    int wrong_cycles = 0;
    int fewest = 1000;
    int most = 0;
    for (const PowerSample& s : received.samples) {
        const int expected = logtable::log10power(tables, s.p);
        if (s.level != expected && ++wrong_levels <= 10) {
            ADD_FAILURE() << "p=" << s.p << ": routine " << s.level << ", host " << expected;
        }
        const int cycles = expected_power_cycles(figures, s.p);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << "p=" << s.p << ": " << s.cycles << " cycles, the README " << cycles;
        }
        if (s.p != 0) {
            fewest = std::min(fewest, s.cycles);
            most = std::max(most, s.cycles);
        }
    }
    EXPECT_EQ(wrong_levels, 0) << "levels that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the README's";
    EXPECT_EQ(figures.range, (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}))
        << "the README's range of cycles";
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedPower,
                         testing::Combine(testing::ValuesIn(targets),
                                          testing::ValuesIn(testsupport::table_pairs())),
                         case_name);

// The flash of log10power, against the README: with avra, a program of
// the tables and the routine less the tables' words; with avr-gcc, the
// sizes of its two symbols in the test program (the entry and the ways of
// byte 3 before it).
class PowerFlash : public testing::TestWithParam<Target> {};

TEST_P(PowerFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const TableParams params = testsupport::params_of(2048, 65535);
    const testsupport::ScratchDir dir;
    long words = -1;
    if (target.toolchain == Toolchain::avra) {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(params, dir));
        testsupport::write_file(dir.path() / "routine.asm", std::string(".device ") + target.chip.name +
                                                                "\n.cseg\n.org 0\n.include \"logarithm.txt\"\n"
                                                                ".include \"" + target.chip.power_routine + "\"\n");
        const auto assembled = avrtest::run_avra("routine.asm", dir);
        ASSERT_EQ(assembled.exit_status, 0) << avrtest::describe(assembled);
        const long table_words = 33 + 77 + (params.dbmax / 256 - 3);
        words = avrtest::code_words(assembled.out + assembled.err) - table_words;
    } else {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
        ASSERT_NO_FATAL_FAILURE(
            avrtest::build_with_avr_gcc(target.chip.core, power_program(target).avr_gcc_sources, dir, {"LT_POWER"}));
        words = avrtest::symbol_bytes(dir, {"log10power_byte3", "log10power"}) / 2;
    }
    const std::vector<double> words_and_bytes{static_cast<double>(words), static_cast<double>(2 * words)};
    EXPECT_EQ(readme_power_figures(target.chip).flash, words_and_bytes);
}

INSTANTIATE_TEST_SUITE_P(Targets, PowerFlash, testing::ValuesIn(targets), name_of_target);

}  // namespace
