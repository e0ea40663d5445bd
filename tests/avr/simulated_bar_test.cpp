// SPDX-License-Identifier: MIT
// meter_bar (firmware/avr-gcc) on a simulated ATmega328P and ATtiny4313,
// and its host model: the bar of each case of meter_bar_cases.h, against
// the bar that meter_bar.h describes for the case's cells lit and mark.
// The simulated cases skip where avr-gcc or simavr is missing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "meter_bar_cases.h"
#include "simulation.hpp"

namespace {

using avrtest::Part;
using avrtest::part_name;

// The bar's 40 cells of 1.5 dB from -60 dB up (meter_bar.h): '=' in the
// cells lit, ' ' in the rest, and '|' in the cell of the mark.
constexpr std::size_t bar_cells = 40;

std::string described_cells(const meter_bar_case& test) {
    std::string cells(bar_cells, ' ');
    cells.replace(0, test.lit, test.lit, '=');
    if (test.mark != 0) {
        cells[test.mark - 1u] = '|';
    }
    return cells;
}

std::string described_bar(const meter_bar_case& test) { return "[" + described_cells(test) + "]"; }

// The host model (logtable/meter.hpp), which the meter examples' test
// holds the whole meters to, on the same cases.
TEST(MeterBarModel, EachCaseShowsTheCellsItReachesAndThePeaksMark) {
    for (const meter_bar_case& test : meter_bar_cases) {
        EXPECT_EQ(logtable::meter_bar(test.level, test.peak), described_cells(test))
            << "level " << test.level << ", peak " << test.peak;
    }
}

class SimulatedBar : public testing::TestWithParam<Part> {};

TEST_P(SimulatedBar, EachCaseShowsTheCellsItReachesAndThePeaksMark) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const testsupport::ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        part.core, {std::string(AVR_TEST_DIR) + "/meter_bar_test.c", std::string(AVR_GCC_FIRMWARE_DIR) + "/meter_bar.c"},
        dir));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(part.core, dir, lines, "program.elf"));
    ASSERT_EQ(lines.size(), METER_BAR_CASES + 1) << "a bar a case, then the end";
    for (std::size_t i = 0; i < METER_BAR_CASES; ++i) {
        const meter_bar_case& test = meter_bar_cases[i];
        EXPECT_EQ(lines[i], described_bar(test)) << "level " << test.level << ", peak " << test.peak;
    }
    char end[16];
    std::snprintf(end, sizeof end, "END %02zX", METER_BAR_CASES);
    EXPECT_EQ(lines.back(), end);
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedBar,
                         testing::ValuesIn(avrtest::parts),
                         part_name);

}  // namespace
