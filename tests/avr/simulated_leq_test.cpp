// SPDX-License-Identifier: MIT
// meter_leq (firmware/avr-gcc) on a simulated ATmega328P and ATtiny4313
// (meter_leq_test.c), db0 32768: the level of periods given by their sum
// and count, from one second to 24 hours at 48 kHz of full scale, and of
// periods of noise fed sample by sample. Each sum, count and level is the
// host model's (logtable/sound_level.hpp), and each level is within
// 0.02 dB of 10 log10(sum / count / db0^2) worked out in double from the
// same sum and count (the sum from the fed samples themselves); an empty
// or silent period gives the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/sound_level.hpp"
#include "process.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;

struct State {
    std::uint64_t sum;
    std::uint32_t count;
};

constexpr std::uint32_t day_at_48k = 24UL * 3600UL * 48000UL;

const std::vector<State> states = {
    {0, 0},
    {0, 48000},
    {std::uint64_t{1} << 30, 1},                       // one full-scale sample: 0 dB
    {(std::uint64_t{1} << 30) * day_at_48k, day_at_48k},  // 24 h of full scale: 0 dB, the largest sum
    {(std::uint64_t{1} << 29) * 48000, 48000},         // a second of a full-scale sine: -3.01 dB
    {std::uint64_t{100} * 48000, 48000},               // -70.31 dB
    {std::uint64_t{123456789} * 3600 * 9615, 3600UL * 9615},  // an hour at the ADC's rate
    {std::uint64_t{5}, 3},
};

struct Noise {
    int shift;
    std::uint32_t samples;
};

const std::vector<Noise> noises = {{0, 20000}, {4, 20000}, {8, 20000}, {13, 20000}};

double exact_db(std::uint64_t sum, std::uint32_t count) {
    return 10 * std::log10(static_cast<double>(sum) / count / (32768.0 * 32768.0));
}

class SimulatedLeq : public testing::TestWithParam<Part> {};

TEST_P(SimulatedLeq, GivesTheModelsLevelWithinTwoHundredthsOfTheExact) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    std::string state_list = "LEQ_STATES=";
    for (const State& s : states) {
        state_list += "{" + std::to_string(s.sum) + "ull," + std::to_string(s.count) + "ul},";
    }
    std::string noise_list = "LEQ_NOISE=";
    for (const Noise& n : noises) {
        noise_list += "{" + std::to_string(n.shift) + "," + std::to_string(n.samples) + "ul},";
    }
    const testsupport::ScratchDir dir;
    const auto params = avrtest::helper_pair();
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core, {std::string(AVR_TEST_DIR) + "/meter_leq_test.c", firmware + "/meter_leq.c", firmware + "/log10power.S"},
        {state_list, noise_list}, dir, lines));
    ASSERT_EQ(lines.size(), states.size() + noises.size() + 1);
    EXPECT_EQ(lines.back(), "END");

    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    double worst = 0;
    for (std::size_t n = 0; n < states.size(); ++n) {
        unsigned index = 0, level = 0;
        ASSERT_EQ(std::sscanf(lines[n].c_str(), "STATE %2x %4x", &index, &level), 2) << lines[n];
        const logtable::EquivalentLevel leq{states[n].sum, states[n].count};
        const auto got = static_cast<std::int16_t>(level);
        EXPECT_EQ(got, logtable::equivalent_level(tables, leq)) << lines[n];
        if (states[n].sum == 0 || states[n].count == 0) {
            EXPECT_EQ(got, logtable::level_floor) << lines[n];
            continue;
        }
        const double d = got / 256.0 - exact_db(states[n].sum, states[n].count);
        EXPECT_LE(std::abs(d), 0.02) << lines[n];
        worst = std::max(worst, std::abs(d));
    }
    for (std::size_t n = 0; n < noises.size(); ++n) {
        const std::string& line = lines[states.size() + n];
        unsigned index = 0, level = 0;
        unsigned long sum_high = 0, sum_low = 0, count = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "NOISE %2x %8lx%8lx %8lx %4x", &index, &sum_high, &sum_low, &count, &level), 5)
            << line;
        logtable::EquivalentLevel leq;
        std::uint64_t exact_sum = 0;
        std::uint32_t x = 1;
        for (std::uint32_t i = 0; i < noises[n].samples; ++i) {
            x = x * 1664525U + 1013904223U;
            const int sample = static_cast<std::int16_t>(x >> 16) >> noises[n].shift;
            logtable::update(leq, static_cast<std::int16_t>(sample));
            exact_sum += static_cast<std::uint64_t>(sample * sample);
        }
        EXPECT_EQ((std::uint64_t{sum_high} << 32) | sum_low, exact_sum) << line;
        EXPECT_EQ(count, noises[n].samples) << line;
        const auto got = static_cast<std::int16_t>(level);
        EXPECT_EQ(got, logtable::equivalent_level(tables, leq)) << line;
        const double d = got / 256.0 - exact_db(exact_sum, noises[n].samples);
        EXPECT_LE(std::abs(d), 0.02) << line;
        worst = std::max(worst, std::abs(d));
    }
    std::printf("%s: the level within %.4f dB of the exact\n", part.name, worst);
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedLeq,
                         testing::ValuesIn(avrtest::parts),
                         [](const testing::TestParamInfo<Part>& p) { return std::string(p.param.name); });

}  // namespace
