// SPDX-License-Identifier: MIT
// meter_vu (firmware/avr-gcc) on a simulated ATmega328P and ATtiny4313
// (meter_vu_test.c): with the coefficients of logtable::vu_weights_for at
// 50, 98.7, 200 and 1000 ticks a second, from rest, a step of a magnitude
// (full scale; the mean magnitude of a sine 6 dB below it, 2/pi of 16384;
// that of one 30 dB below; 1; and above full scale, 32769 and 65535, which
// read as full scale) for 3 s and as long of 0. Each case's first
// tick at 99 % of the magnitude, its highest reading, the sum of its
// readings, its position and last reading at the end are the host
// model's (logtable/vu.hpp); the step reaches 99 % in 300 ms ± 10 % where
// the reading is large enough to show it; the cycles of an update and the
// flash are the figures of firmware/avr-gcc/README.md for the avr-gcc
// installed.
//
// Then on a signal (vu_feed.c through adc_feed): a tone of about 950 Hz
// (ten samples a period), peaks 6 dB below full scale, for 3 s from
// silence and 2 s of silence after it, the coefficients those of the tick
// rate that a first run measured. The readings are the host model's fed
// the same codes; the tone reaches 99 % of its reading (the mean of its
// last second) in 300 ms ± 10 % with an overshoot of 1 % to 1.5 %, as IEC
// 60268-17 asks; silence reads 0 again; and the README's sentence gives
// the time and the overshoot for the avr-gcc installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fed_signal.hpp"
#include "logtable/vu.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;
using avrtest::part_name;

struct Case {
    double ticks_per_second;
    logtable::VuWeights weights;
    std::uint16_t magnitude;
    std::uint16_t ticks;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const double rate : {50.0, 9474.0 / 96, 200.0, 1000.0}) {
        for (const std::uint16_t magnitude : {std::uint16_t{32768}, std::uint16_t{10430}, std::uint16_t{330}, std::uint16_t{1},
                                              std::uint16_t{32769}, std::uint16_t{65535}}) {
            all.push_back({rate, logtable::vu_weights_for(rate), magnitude, static_cast<std::uint16_t>(std::lround(3 * rate))});
        }
    }
    return all;
}

struct Result {
    unsigned long reached = 0;
    unsigned long highest = 0;
    unsigned long sum = 0;
    unsigned long position = 0;
    unsigned long last = 0;
};

bool operator==(const Result& a, const Result& b) {
    return a.reached == b.reached && a.highest == b.highest && a.sum == b.sum && a.position == b.position && a.last == b.last;
}

std::ostream& operator<<(std::ostream& out, const Result& r) {
    return out << "reached " << r.reached << ", highest " << r.highest << ", sum " << r.sum << ", position " << r.position
               << ", last " << r.last;
}

Result model_of(const Case& c) {
    logtable::VuNeedle needle{0, 0, c.weights.k_position, c.weights.k_velocity};
    const std::uint32_t threshold = (std::uint32_t{c.magnitude} * 99 + 99) / 100;
    Result r;
    std::uint32_t sum = 0;
    for (unsigned n = 1; n <= 2u * c.ticks; ++n) {
        const std::uint16_t reading = logtable::update(needle, n <= c.ticks ? c.magnitude : 0);
        sum += reading;
        r.highest = std::max<unsigned long>(r.highest, reading);
        r.last = reading;
        if (r.reached == 0 && reading >= threshold) {
            r.reached = n;
        }
    }
    r.sum = sum;
    r.position = static_cast<std::uint32_t>(needle.position);
    return r;
}

class SimulatedVu : public testing::TestWithParam<Part> {};

TEST_P(SimulatedVu, MovesAsTheModelDoes) {
    const Part& part = GetParam();
    if (const std::string why = avrtest::helper_tools_missing(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::vector<Case> all = cases();
    std::string list = "VU_CASES=";
    for (const Case& c : all) {
        list += "{" + std::to_string(c.weights.k_position) + "u," + std::to_string(c.weights.k_velocity) + "u," +
                std::to_string(c.magnitude) + "u," + std::to_string(c.ticks) + "u},";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core, {std::string(AVR_TEST_DIR) + "/meter_vu_test.c", firmware + "/meter_vu.c"}, {list}, dir, lines));
    ASSERT_EQ(lines.size(), all.size() + 1);
    EXPECT_EQ(lines.back(), "END");

    unsigned long fewest = 0xFFFF;
    unsigned long most = 0;
    std::map<double, Result> full_scale;  // by tick rate
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        Result r;
        unsigned number = 99;
        unsigned long least = 0;
        unsigned long largest = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "CASE %2x %4lx %4lx %8lx %8lx %4lx %4lx %4lx", &number, &r.reached,
                              &r.highest, &r.sum, &r.position, &r.last, &least, &largest),
                  8)
            << lines[i];
        const std::string name = std::to_string(c.magnitude) + " at " + std::to_string(c.ticks_per_second) + " ticks a second";
        EXPECT_EQ(number, i);
        EXPECT_EQ(r, model_of(c)) << name;
        EXPECT_EQ(r.last, 0u) << name << ": silence reads 0";
        if (c.magnitude >= 330 && c.magnitude <= 32768) {
            EXPECT_NEAR(static_cast<double>(r.reached) / c.ticks_per_second, 0.300, 0.030) << name << ": seconds to 99 %";
        }
        if (c.magnitude == 32768) {
            full_scale[c.ticks_per_second] = r;
        } else if (c.magnitude > 32768) {
            // Held to full scale, which comes first in the cases of each rate.
            ASSERT_EQ(full_scale.count(c.ticks_per_second), 1u);
            Result as_full_scale = full_scale[c.ticks_per_second];
            as_full_scale.reached = r.reached;  // 99 % of its own magnitude, which it does not reach
            EXPECT_EQ(r, as_full_scale) << name << ": read as 32768";
        }
        fewest = std::min(fewest, least);
        most = std::max(most, largest);
    }
    const long bytes = avrtest::firmware_bytes(part.core, "meter_vu.c", dir);
    if (!avrtest::helper_figures_published()) {
        std::printf("avr-gcc %s, for which the README gives no figures: %lu to %lu cycles, %ld bytes\n",
                    avrtest::avr_gcc_version().c_str(), fewest, most, bytes);
        return;
    }
    EXPECT_EQ(avrtest::helper_figure(part, "`meter_vu_update`, cycles (50 to 1000 ticks a second)"),
              (std::vector<double>{double(fewest), double(most)}));
    EXPECT_EQ(avrtest::helper_figure(part, "`meter_vu.c`, flash"), std::vector<double>{double(bytes)});
}

constexpr int tick_samples = 96;  // TICK_SAMPLES of vu_feed.c

struct FedRun {
    double rate = 0;  // samples a second
    std::vector<std::uint16_t> readings;
};

// vu_feed.c built with the coefficients of ticks_per_second and run on the
// parts of the signal.
FedRun run_fed(double ticks_per_second, const std::vector<std::string>& parts) {
    FedRun run;
    const logtable::VuWeights weights = logtable::vu_weights_for(ticks_per_second);
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    avrtest::build_with_avr_gcc("atmega328p", {std::string(AVR_TEST_DIR) + "/vu_feed.c", firmware + "/meter_vu.c"}, dir,
                                {"VU_K_POSITION=" + std::to_string(weights.k_position) + "u",
                                 "VU_K_VELOCITY=" + std::to_string(weights.k_velocity) + "u"});
    if (testing::Test::HasFatalFailure()) {
        return run;
    }
    std::vector<std::string> command{ADC_FEED_EXE, "atmega328p", "16000000", "program.elf"};
    command.insert(command.end(), parts.begin(), parts.end());
    const auto ran = testsupport::run_process(command, dir.path(), {}, 120);
    EXPECT_EQ(ran.exit_status, 0) << avrtest::describe(ran);
    unsigned long long samples = 0;
    unsigned long long cycles = 0;
    const std::size_t at = ran.out.rfind("SAMPLES ");
    EXPECT_NE(at, std::string::npos) << ran.out;
    if (at == std::string::npos || std::sscanf(ran.out.c_str() + at, "SAMPLES %llu CYCLES %llu", &samples, &cycles) != 2 ||
        samples < 2) {
        ADD_FAILURE() << "no SAMPLES line from adc_feed";
        return run;
    }
    run.rate = static_cast<double>(samples - 1) * 16e6 / static_cast<double>(cycles);
    for (const std::string& line : avrtest::uart_lines(ran.err)) {
        run.readings.push_back(static_cast<std::uint16_t>(std::strtoul(line.c_str(), nullptr, 16)));
    }
    return run;
}

TEST(SimulatedVuOnATone, ReachesNinetyNinePercentIn300MsAsTheModelDoes) {
    if (std::string(ADC_FEED_EXE).empty()) {
        GTEST_SKIP() << "adc_feed was not built: simavr's library is not installed (libsimavr-dev)";
    }
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const std::vector<std::string> parts{"silence:960", "tone:-6:10:28422", "silence:18948"};
    const FedRun first = run_fed(9474.0 / tick_samples, parts);
    ASSERT_GT(first.rate, 0);
    const double tick_rate = first.rate / tick_samples;
    const FedRun run = run_fed(tick_rate, parts);
    ASSERT_NEAR(run.rate, first.rate, 0.5) << "the coefficients changed the sample rate";

    const std::optional<std::vector<std::uint16_t>> codes = avrtest::fed_signal(parts);
    ASSERT_TRUE(codes);
    const logtable::VuWeights weights = logtable::vu_weights_for(tick_rate);
    logtable::VuNeedle needle{0, 0, weights.k_position, weights.k_velocity};
    std::vector<std::uint16_t> model;
    for (std::size_t start = 0; model.size() < run.readings.size(); start += tick_samples) {
        std::uint32_t sum = 0;
        for (std::size_t i = start; i < start + tick_samples; ++i) {
            sum += i < codes->size() ? static_cast<std::uint32_t>(std::abs((*codes)[i] * 64 - 32768)) : 0u;
        }
        model.push_back(logtable::update(needle, static_cast<std::uint16_t>(sum / tick_samples)));
    }
    ASSERT_GE(run.readings.size(), codes->size() / tick_samples) << "a reading for every tick of the signal";
    EXPECT_EQ(run.readings, model) << "the readings of the host model";

    // The tone starts with tick 10 and fills ticks 10 to 305.
    const std::size_t first_tick = 960 / tick_samples;
    const std::size_t end_tick = (960 + 28422) / tick_samples;
    const auto tone_end = run.readings.begin() + static_cast<std::ptrdiff_t>(end_tick);
    const auto last_second = tone_end - static_cast<std::ptrdiff_t>(std::lround(tick_rate));
    double steady = 0;
    for (auto r = last_second; r != tone_end; ++r) {
        steady += *r;
    }
    steady /= static_cast<double>(tone_end - last_second);
    const auto tone_start = run.readings.begin() + static_cast<std::ptrdiff_t>(first_tick);
    const auto reached = std::find_if(tone_start, tone_end, [steady](std::uint16_t r) { return r >= 0.99 * steady; });
    const double rise = static_cast<double>(reached - tone_start + 1) / tick_rate;
    const double overshoot = *std::max_element(tone_start, tone_end) / steady - 1;
    EXPECT_NEAR(rise, 0.300, 0.030) << "seconds to 99 %";
    EXPECT_GE(overshoot, 0.010);
    EXPECT_LE(overshoot, 0.015);
    EXPECT_EQ(run.readings[codes->size() / tick_samples - 1], 0) << "2 s of silence after the tone";

    // The README's text with its line ends and indents as single spaces.
    const std::string readme = std::regex_replace(avrtest::readme("firmware/avr-gcc/README.md"), std::regex("\\s+"), " ");
    std::smatch m;
    const std::string version = avrtest::avr_gcc_version();
    if (!std::regex_search(readme, m,
                           std::regex("With avr-gcc " + std::regex_replace(version, std::regex("\\."), "\\.") +
                                      " the tone reaches 99 % of its reading in ([0-9]+) ms, after an overshoot of "
                                      "([0-9.]+) %"))) {
        std::printf("avr-gcc %s, for which the README gives no figures: %.0f ms, %.2f %%\n", version.c_str(), rise * 1000,
                    overshoot * 100);
        return;
    }
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.0f ms, %.2f %%", rise * 1000, overshoot * 100);
    EXPECT_EQ(m[1].str() + " ms, " + m[2].str() + " %", figures);
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedVu,
                         testing::ValuesIn(avrtest::parts),
                         part_name);

}  // namespace
