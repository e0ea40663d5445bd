// SPDX-License-Identifier: MIT
// The VU needle of the host model (logtable/vu.hpp, the model of
// meter_vu): its coefficients for a tick rate against values worked out
// apart from it, and its ballistics against IEC 60268-17: a 1 kHz sine
// applied suddenly reaches 99 % of its reading in 300 ms ± 10 %, after an
// overshoot of 1 % to 1.5 %. The sine is sampled, each tick's mean
// magnitude goes to the needle, and the reading is the needle's after the
// tick; the times and overshoots measured are those that
// firmware/avr-gcc/README.md gives after "<!-- vu ballistics -->", to the
// digits it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/vu.hpp"
#include "readme_figures.hpp"

namespace {

struct WeightsCase {
    double ticks_per_second;
    std::uint16_t k_position;  // worked out with the formula of meter_vu.h, apart from the model
    std::uint16_t k_velocity;
};

void PrintTo(const WeightsCase& c, std::ostream* out) { *out << c.ticks_per_second << " ticks a second"; }

class VuWeights : public testing::TestWithParam<WeightsCase> {};

TEST_P(VuWeights, AreTheFormulaRounded) {
    const WeightsCase& c = GetParam();
    const logtable::VuWeights weights = logtable::vu_weights_for(c.ticks_per_second);
    EXPECT_EQ(weights.k_position, c.k_position);
    EXPECT_EQ(weights.k_velocity, c.k_velocity);
}

INSTANTIATE_TEST_SUITE_P(TickRates, VuWeights,
                         testing::Values(WeightsCase{50, 3850, 23297}, WeightsCase{98.7, 1099, 13074},
                                         WeightsCase{100, 1073, 12922}, WeightsCase{200, 283, 6816},
                                         WeightsCase{1000, 12, 1424}));

// A tick rate made of a sample rate and the samples of a tick, and the
// sine's peak.
struct ToneRun {
    double samples_per_second;
    int tick_samples;
    double peak;
};

void PrintTo(const ToneRun& s, std::ostream* out) {
    *out << s.samples_per_second << " samples a second, " << s.tick_samples << " a tick, peak " << s.peak;
}

struct Measured {
    double rise;       // seconds from the tone's start to the first reading at 99 % of the last second's mean
    double overshoot;  // the highest reading over that mean, less 1
    std::uint16_t after_silence;  // the reading 2 s after the tone stops
    std::uint16_t last_of_tone;   // the tone's last reading
    std::uint16_t highest_after;  // the highest reading of the silence
};

// 3 s of the sine from silence, then 2 s of silence.
Measured measure(const ToneRun& s) {
    const double tick_rate = s.samples_per_second / s.tick_samples;
    const logtable::VuWeights weights = logtable::vu_weights_for(tick_rate);
    logtable::VuNeedle needle{0, 0, weights.k_position, weights.k_velocity};
    const double pi = std::acos(-1.0);
    const int tone_ticks = static_cast<int>(3 * tick_rate);
    const int silent_ticks = static_cast<int>(2 * tick_rate);
    std::vector<std::uint16_t> readings;
    long n = 0;
    for (int tick = 0; tick < tone_ticks; ++tick) {
        long sum = 0;
        for (int i = 0; i < s.tick_samples; ++i, ++n) {
            sum += std::labs(std::lround(s.peak * std::sin(2 * pi * 1000 * static_cast<double>(n) / s.samples_per_second)));
        }
        readings.push_back(logtable::update(needle, static_cast<std::uint16_t>(sum / s.tick_samples)));
    }
    std::uint16_t reading = 0;
    std::uint16_t highest_after = 0;
    for (int tick = 0; tick < silent_ticks; ++tick) {
        reading = logtable::update(needle, 0);
        highest_after = std::max(highest_after, reading);
    }
    const auto last_second = readings.end() - static_cast<std::ptrdiff_t>(tick_rate);
    double steady = 0;
    for (auto r = last_second; r != readings.end(); ++r) {
        steady += *r;
    }
    steady /= static_cast<double>(readings.end() - last_second);
    const auto reached = std::find_if(readings.begin(), readings.end(), [steady](std::uint16_t r) { return r >= 0.99 * steady; });
    const double ticks = static_cast<double>(reached - readings.begin() + 1);
    const double highest = *std::max_element(readings.begin(), readings.end());
    return {ticks / tick_rate, highest / steady - 1, reading, readings.back(), highest_after};
}

class VuBallistics : public testing::TestWithParam<ToneRun> {};

TEST_P(VuBallistics, ReachNinetyNinePercentIn300MsWithAnOvershootOf1To1Point5Percent) {
    const ToneRun& s = GetParam();
    const Measured m = measure(s);
    EXPECT_NEAR(m.rise, 0.300, 0.030) << "seconds to 99 %";
    EXPECT_GE(m.overshoot, 0.010);
    EXPECT_LE(m.overshoot, 0.015);
    EXPECT_EQ(m.after_silence, 0) << "the reading of silence";
    EXPECT_LE(m.highest_after, m.last_of_tone) << "the needle falls when the tone stops, and swings no lower than 0";
}

INSTANTIATE_TEST_SUITE_P(TickRates, VuBallistics,
                         testing::Values(ToneRun{9474, 96, 16384}, ToneRun{8000, 160, 16384}, ToneRun{16000, 80, 3277},
                                         ToneRun{40000, 400, 32767}, ToneRun{48000, 48, 16384}, ToneRun{9474, 96, 518}));

// Above full scale: meter_vu.h takes a magnitude of 0 to 32768 and holds a
// larger one to 32768, so that the overshoot cannot carry the position
// past 2^31 (the analogRead() recipe's x reaches 65,472). Held for 3 s
// from rest at 50 ticks a second (the largest overshoot of the table),
// each reads as full scale does: never 0 once it has risen, at most
// 1.5 % over 32768, then 32768 less the rounding's 2 / k_position.
TEST(VuAboveFullScale, ReadsAsFullScale) {
    const logtable::VuWeights weights = logtable::vu_weights_for(50);
    const auto run = [&weights](std::uint16_t magnitude) {
        logtable::VuNeedle needle{0, 0, weights.k_position, weights.k_velocity};
        std::vector<std::uint16_t> readings;
        for (int tick = 0; tick < 150; ++tick) {
            readings.push_back(logtable::update(needle, magnitude));
        }
        return readings;
    };
    const std::vector<std::uint16_t> full_scale = run(32768);
    for (const std::uint16_t magnitude : {std::uint16_t{32768}, std::uint16_t{32769}, std::uint16_t{65535}}) {
        const std::vector<std::uint16_t> readings = run(magnitude);
        const auto risen = std::find_if(readings.begin(), readings.end(), [](std::uint16_t r) { return r > 0; });
        ASSERT_NE(risen, readings.end()) << magnitude;
        EXPECT_EQ(std::count(risen, readings.end(), std::uint16_t{0}), 0) << magnitude << ": ticks that read 0";
        const double highest = *std::max_element(readings.begin(), readings.end());
        EXPECT_GE(highest, 32768 * 1.010) << magnitude;
        EXPECT_LE(highest, 32768 * 1.015) << magnitude;
        EXPECT_LE(readings.back(), 32768) << magnitude;
        EXPECT_GE(readings.back(), 32768 - 1) << magnitude;
        EXPECT_EQ(readings, full_scale) << magnitude << " reads as 32768";
    }
}

// The README's table: for each tick rate it gives (sample rate, samples a
// tick, peak), the coefficients, the time to 99 % in ms and the overshoot
// in per cent, to its digits.
TEST(VuReadme, GivesTheMeasuredBallistics) {
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    struct Row {
        const char* label;
        ToneRun setup;
    };
    const Row rows[] = {{"50 (8,000 / 160)", {8000, 160, 16384}},
                        {"98.7 (9,474 / 96)", {9474, 96, 16384}},
                        {"200 (16,000 / 80)", {16000, 80, 16384}},
                        {"1000 (48,000 / 48)", {48000, 48, 16384}}};
    for (const Row& row : rows) {
        const std::vector<std::string> cells = avrtest::table_row(readme, "vu ballistics", row.label);
        ASSERT_EQ(cells.size(), 5u) << "no row " << row.label << " after <!-- vu ballistics -->";
        const logtable::VuWeights weights = logtable::vu_weights_for(row.setup.samples_per_second / row.setup.tick_samples);
        const Measured m = measure(row.setup);
        char rise[16];
        char overshoot[16];
        std::snprintf(rise, sizeof rise, "%.0f", m.rise * 1000);
        std::snprintf(overshoot, sizeof overshoot, "%.2f", m.overshoot * 100);
        EXPECT_EQ(avrtest::numbers_in(cells[1]), std::vector<double>{double(weights.k_position)}) << row.label;
        EXPECT_EQ(avrtest::numbers_in(cells[2]), std::vector<double>{double(weights.k_velocity)}) << row.label;
        EXPECT_EQ(avrtest::numbers_in(cells[3]), std::vector<double>{std::atof(rise)}) << row.label << ": ms to 99 %";
        EXPECT_EQ(avrtest::numbers_in(cells[4]), std::vector<double>{std::atof(overshoot)}) << row.label << ": overshoot, %";
    }
}

}  // namespace
