// SPDX-License-Identifier: MIT
// meter_time_weighting_step (firmware/avr-gcc/meter_time_weighting_step.S)
// on a simulated ATmega328P and ATtiny4313 (time_weighting_step_test.c),
// with the multiplier and with shifts and adds: for F and S at
// the blocks' rates of 8, 16 and 48 kHz (logtable::weight_for) and for
// every shift from 1 to 15 with the smallest and the largest coefficient,
// after every block of full scale, silence and values of every width, its
// state and the eighths it gives are meter_time_weighting_update's on the
// part, and the sum of its states is the host model's
// (logtable/sound_level.hpp) over the same blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "logtable/sound_level.hpp"
#include "process.hpp"
#include "simulation.hpp"

namespace {

constexpr unsigned blocks = 600;

struct Weight {
    std::uint16_t coefficient;
    std::uint8_t shift;
};

std::vector<Weight> weights() {
    std::vector<Weight> all;
    for (const double rate : {8000.0, 16000.0, 48000.0}) {
        for (const double seconds : {0.125, 1.0}) {
            const logtable::MeanSquareWeight w = logtable::weight_for(rate / logtable::sound_level_block, seconds);
            all.push_back({w.coefficient, w.shift});
        }
    }
    for (std::uint8_t shift = 1; shift < 16; ++shift) {
        all.push_back({1, shift});
        all.push_back({65535, shift});
    }
    return all;
}

// The blocks of the test program, and the sum of the model's states.
std::uint32_t model_sum(const Weight& w) {
    logtable::TimeWeighting t{0, w.coefficient, w.shift};
    std::uint32_t random = 2463534242U;
    std::uint32_t sum = 0;
    for (unsigned n = 0; n < blocks; ++n) {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const std::uint32_t eighths = n % 4 == 0 ? UINT32_MAX : n % 4 == 1 ? 0 : random >> (n % 32);
        logtable::update(t, eighths);
        sum += static_cast<std::uint32_t>(t.mean_square) + static_cast<std::uint32_t>(t.mean_square >> 32);
    }
    return sum;
}

class SimulatedTimeWeightingStep : public testing::TestWithParam<const char*> {};

TEST_P(SimulatedTimeWeightingStep, IsTheReferenceForEveryShift) {
    const std::string core = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const std::vector<Weight> all = weights();
    std::string list = "TW_CASES=";
    for (const Weight& w : all) {
        list += "{" + std::to_string(w.coefficient) + "u," + std::to_string(w.shift) + "},";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 65535), dir));
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        core,
        {std::string(AVR_TEST_DIR) + "/time_weighting_step_test.c", firmware + "/meter_sound_level.c",
         firmware + "/meter_weighting.c", firmware + "/meter_weighting_step.S", firmware + "/meter_time_weighting_step.S",
         firmware + "/meter_leq.c", firmware + "/log10power.S"},
        dir, {list, "TW_BLOCKS=" + std::to_string(blocks)}, {"-ffunction-sections", "-Wl,--gc-sections"}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(core, dir, lines, "program.elf"));
    ASSERT_EQ(lines.size(), all.size() + 1);
    EXPECT_EQ(lines.back(), "END");
    for (std::size_t i = 0; i < all.size(); ++i) {
        unsigned index = 0, fewest = 0, most = 0, differ = 0;
        unsigned long sum = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "CASE %2x %4x %4x %4x %8lx", &index, &fewest, &most, &differ, &sum), 5)
            << lines[i];
        const std::string name = "coefficient " + std::to_string(all[i].coefficient) + ", shift " +
                                 std::to_string(all[i].shift);
        EXPECT_EQ(differ, 0u) << name << ": blocks after which meter_time_weighting_update gave another state";
        EXPECT_EQ(sum, model_sum(all[i])) << name << ": the states against the host model";
        std::printf("%s, %s: %u to %u cycles\n", core.c_str(), name.c_str(), fewest, most);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedTimeWeightingStep, testing::Values("atmega328p", "attiny4313"),
                         [](const testing::TestParamInfo<const char*>& run) { return std::string(run.param); });

}  // namespace
