// SPDX-License-Identifier: MIT
// meter_rms_tc (firmware/avr-gcc) on a simulated ATmega328P and
// ATtiny4313 (meter_rms_tc_test.c): the F and S weightings, 125 ms and 1 s,
// at 8, 16 and 40 kHz, with the weights of logtable::weight_for; from
// silence, three time constants of full scale and as many of silence.
// Each case's crossing of 1 - 1/e of full scale, its mean square at the
// end of full scale and the sum of its mean squares are the host model's
// (logtable/meter.hpp); the crossing is within 5 % of the time constant;
// the weights and the time constants that the crossings give are the
// figures of firmware/avr-gcc/README.md, and so are the cycles and flash
// for the avr-gcc installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;
using avrtest::part_name;

struct Case {
    double rate;
    double seconds;
    logtable::MeanSquareWeight weight;
    std::uint32_t samples;
    std::uint32_t threshold;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    const std::uint32_t threshold = static_cast<std::uint32_t>(std::ceil(std::ldexp(-std::expm1(-1.0), 30)));
    for (const double rate : {8000.0, 16000.0, 40000.0}) {
        for (const double seconds : {0.125, 1.0}) {
            all.push_back({rate, seconds, logtable::weight_for(rate, seconds),
                           static_cast<std::uint32_t>(std::lround(3 * rate * seconds)), threshold});
        }
    }
    return all;
}

struct Result {
    unsigned long crossed = 0;
    unsigned long full = 0;
    unsigned long sum = 0;
    unsigned long fewest = 0;
    unsigned long most = 0;
};

Result model_of(const Case& c) {
    logtable::WeightedMeanSquare mean_square{0, 0, c.weight.coefficient, c.weight.shift};
    Result r;
    std::uint32_t sum = 0;
    for (std::uint32_t n = 1; n <= 2 * c.samples; ++n) {
        logtable::update(mean_square, static_cast<std::int16_t>(n <= c.samples ? INT16_MIN : 0));
        sum += mean_square.value;
        if (r.crossed == 0 && mean_square.value >= c.threshold) {
            r.crossed = n;
        }
        if (n == c.samples) {
            r.full = mean_square.value;
        }
    }
    r.sum = sum;
    return r;
}

class SimulatedRmsTc : public testing::TestWithParam<Part> {};

TEST_P(SimulatedRmsTc, ReachesTheWeightingsAsTheModelDoes) {
    const Part& part = GetParam();
    if (const std::string why = avrtest::helper_tools_missing(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::vector<Case> all = cases();
    std::string list = "TC_CASES=";
    for (const Case& c : all) {
        list += "{" + std::to_string(c.weight.coefficient) + "u," + std::to_string(c.weight.shift) + "," +
                std::to_string(c.samples) + "ul," + std::to_string(c.threshold) + "ul},";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core,
        {std::string(AVR_TEST_DIR) + "/meter_rms_tc_test.c", firmware + "/meter_rms_tc.c", firmware + "/log10power.S"},
        {list}, dir, lines));
    ASSERT_EQ(lines.size(), all.size() + 1);
    EXPECT_EQ(lines.back(), "END");

    unsigned long fewest = 0xFFFF;
    unsigned long most = 0;
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        Result r;
        unsigned number = 99;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "CASE %2x %8lx %8lx %8lx %4lx %4lx", &number, &r.crossed, &r.full,
                              &r.sum, &r.fewest, &r.most),
                  6)
            << lines[i];
        const Result m = model_of(c);
        const std::string name = std::to_string(c.seconds) + " s at " + std::to_string(c.rate);
        EXPECT_EQ(r.crossed, m.crossed) << name;
        EXPECT_EQ(r.full, m.full) << name;
        EXPECT_EQ(r.sum, m.sum) << name;
        const double measured = static_cast<double>(r.crossed) / c.rate;
        EXPECT_NEAR(measured / c.seconds, 1.0, 0.05) << name;
        fewest = std::min(fewest, r.fewest);
        most = std::max(most, r.most);
        // The README's row of the rate: coefficient, shift and time
        // constant for F (cells 1 to 3), then for S (4 to 6).
        const auto row = avrtest::table_row(readme, "meter_rms_tc weights", std::to_string(std::lround(c.rate)));
        ASSERT_EQ(row.size(), 7u) << "no row for " << c.rate << " after <!-- meter_rms_tc weights -->";
        const std::size_t at = c.seconds < 0.5 ? 1 : 4;
        EXPECT_EQ(avrtest::numbers_in(row[at]), std::vector<double>{double(c.weight.coefficient)}) << name;
        EXPECT_EQ(avrtest::numbers_in(row[at + 1]), std::vector<double>{double(c.weight.shift)}) << name;
        EXPECT_EQ(avrtest::numbers_in(row[at + 2]), std::vector<double>{std::round(measured * 10000) / 10}) << name;
    }
    const long bytes = avrtest::firmware_bytes(part.core, "meter_rms_tc.c", dir);
    if (!avrtest::helper_figures_published()) {
        std::printf("avr-gcc %s, for which the README gives no figures: %lu to %lu cycles, %ld bytes\n",
                    avrtest::avr_gcc_version().c_str(), fewest, most, bytes);
        return;
    }
    EXPECT_EQ(avrtest::helper_figure(part, "`meter_rms_tc_update`, cycles (F and S, 8 to 40 kHz)"),
              (std::vector<double>{double(fewest), double(most)}));
    EXPECT_EQ(avrtest::helper_figure(part, "`meter_rms_tc.c`, flash"), std::vector<double>{double(bytes)});
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedRmsTc,
                         testing::ValuesIn(avrtest::parts),
                         part_name);

}  // namespace
