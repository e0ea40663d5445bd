// SPDX-License-Identifier: MIT
// meter_rms_tc_step (firmware/avr-gcc/meter_rms_tc_step.S) on a simulated
// ATmega328P (meter_rms_tc_step_test.c): for the F and S weightings at 8,
// 16 and 40 kHz (logtable::weight_for) and for every shift from 0 to 15
// with the largest coefficient, after every sample of meter_sample_sequence
// its state is meter_rms_tc_update's on the part, and the sum of its mean
// squares and fractions is the host model's (logtable/meter.hpp) over the
// same samples; every call, through the register guard, keeps what the
// README's register table says it keeps; the fewest and most cycles of a
// call for F and S are the figures of firmware/avr-gcc/README.md and under
// 150; and so is the routine's flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "meter_sequences.h"
#include "process.hpp"
#include "readme_figures.hpp"
#include "register_promise.hpp"
#include "simulation.hpp"

namespace {

struct Weight {
    std::uint16_t coefficient;
    std::uint8_t shift;
    bool weighting;  // F or S: counted in the README's cycles
};

std::vector<Weight> weights() {
    std::vector<Weight> all;
    for (const double rate : {8000.0, 16000.0, 40000.0}) {
        for (const double seconds : {0.125, 1.0}) {
            const logtable::MeanSquareWeight w = logtable::weight_for(rate, seconds);
            all.push_back({w.coefficient, w.shift, true});
        }
    }
    for (std::uint8_t shift = 0; shift < 16; ++shift) {
        all.push_back({65535, shift, false});
    }
    return all;
}

// The sum, modulo 2^32, of the host model's mean square and rest after
// each sample.
std::uint32_t model_sum(const Weight& w) {
    logtable::WeightedMeanSquare mean_square{0, 0, w.coefficient, w.shift};
    meter_signal signal;
    meter_start(&signal, meter_sample_sequence);
    std::uint32_t sum = 0;
    std::int16_t sample = 0;
    while (meter_next(&signal, &sample) != 0) {
        logtable::update(mean_square, sample);
        sum += mean_square.value + mean_square.rest;
    }
    return sum;
}

const char* const marker = "meter_rms_tc_step cycles";
constexpr unsigned long goal = 149;  // under 150 cycles a sample

TEST(SimulatedRmsTcStep, IsTheReferenceInThePublishedCycles) {
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size")) {
        GTEST_SKIP() << "avr-gcc, avr-size or simavr is not installed";
    }
    const std::vector<Weight> all = weights();
    std::string list = "TC_CASES=";
    for (const Weight& w : all) {
        list += "{" + std::to_string(w.coefficient) + "u," + std::to_string(w.shift) + "},";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 65535), dir));
    std::vector<std::string> defines =
        avrtest::promise_defines(avrtest::promise_of("meter_rms_tc_step.S", "firmware/avr-gcc/README.md"));
    defines.emplace_back("LT_RMS_TC_STEP");
    defines.push_back(list);
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        "atmega328p",
        {std::string(AVR_TEST_DIR) + "/meter_rms_tc_step_test.c", std::string(AVR_TEST_DIR) + "/guarded_call.S",
         firmware + "/meter_rms_tc_step.S", firmware + "/meter_rms_tc.c", firmware + "/log10power.S"},
        dir, defines));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate("atmega328p", dir, lines, "program.elf"));
    ASSERT_EQ(lines.size(), all.size() + 2) << "a line a case, GUARD and END";
    EXPECT_EQ(lines[all.size()], "GUARD 0000") << "calls that changed a register the README says is kept, or the stack";
    EXPECT_EQ(lines.back(), "END 20");

    unsigned long fewest = 0xFFFF;
    unsigned long most = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Weight& w = all[i];
        const std::string name = std::to_string(w.coefficient) + " at shift " + std::to_string(w.shift);
        unsigned number = 99;
        unsigned long low = 0;
        unsigned long high = 0;
        unsigned long differ = 0;
        unsigned long sum = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "CASE %2x %4lx %4lx %4lx %8lx", &number, &low, &high, &differ, &sum), 5)
            << lines[i];
        ASSERT_EQ(number, static_cast<unsigned>(i));
        EXPECT_EQ(differ, 0u) << name << ": samples after which meter_rms_tc_update gave another state";
        EXPECT_EQ(sum, model_sum(w)) << name << ": the states against the host model";
        if (w.weighting) {
            fewest = std::min(fewest, low);
            most = std::max(most, high);
        }
    }
    EXPECT_LE(most, goal);
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const auto cycles = avrtest::table_row(readme, marker, "F and S, 8 to 40 kHz");
    ASSERT_GT(cycles.size(), 1u) << "no F and S row after <!-- " << marker << " -->";
    const std::vector<double> measured =
        fewest == most ? std::vector<double>{double(fewest)} : std::vector<double>{double(fewest), double(most)};
    EXPECT_EQ(avrtest::numbers_in(cycles[1]), measured);
    const auto flash = avrtest::table_row(readme, marker, "flash, bytes");
    ASSERT_GT(flash.size(), 1u) << "no flash row after <!-- " << marker << " -->";
    EXPECT_EQ(avrtest::numbers_in(flash[1]),
              std::vector<double>{double(avrtest::firmware_bytes("atmega328p", "meter_rms_tc_step.S", dir))});
}

}  // namespace
