// SPDX-License-Identifier: MIT
// meter_agc (firmware/avr-gcc) on a simulated ATmega328P and ATtiny4313
// (agc_test.c): a 437 Hz tone at 8000 samples a second, its level from
// meter_rms_tc (20 ms), the gain updated 500 times a second; the tone at
// -30 dB until the gain settles, 24 dB up for a second, back down for two,
// then silence. The ATtiny4313's 4 KB hold no tone and detector beside
// log10gain, so it is given the tone's levels worked out here, steps of
// them, and the levels of silence. Every tick's gain and scaled sample are the host's (the
// same C built for the host, fed the same levels); the gain's fall and
// rise from 10 to 90 % of the step take 0.8 of the step over the attack
// and release rates set, within 10 %; on the steady tone the gain moves
// within the ripple that the level's own detector leaves, and sits at the
// target less the tone's level; below the squelch it holds. The cycles of
// an update, the flash and the times measured are the figures of
// firmware/avr-gcc/README.md for the avr-gcc installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "meter_agc.h"
#include "process.hpp"
#include "quarter_sine.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"

namespace {

struct Part {
    const char* name;
    const char* core;
    std::size_t column;  // in the README's table
    bool tone;           // the tone and its detector, or the levels given
};

void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

std::string part_name(const testing::TestParamInfo<Part>& info) { return info.param.name; }

constexpr double rate = 8000;
constexpr int samples_per_tick = 16;
constexpr int ticks = 500;
constexpr double tone = 437;
constexpr double detector_seconds = 0.020;
constexpr int dB = 256;
constexpr int target = -10 * dB;
constexpr int max_gain = 30 * dB;
constexpr int squelch = -50 * dB;
constexpr double attack = 200;   // dB a second
constexpr double release = 20;   // dB a second
constexpr double quiet = -30;    // dB, the tone's RMS level before and after the step
constexpr double step = 24;      // dB

// The peak of a tone whose RMS is level dB below db0 = 32768.
int peak_of(double level) { return static_cast<int>(std::lround(32768.0 * std::sqrt(2.0) * std::pow(10.0, level / 20))); }

// A level in 8.8 dB, rounded.
int units_of(double level) { return static_cast<int>(std::lround(level * 256)); }

struct Segment {
    int ticks;
    int peak;
    int level;  // where the part is given the level
};

const std::vector<Segment> segments = {{750, peak_of(quiet), units_of(quiet)},
                                       {500, peak_of(quiet + step), units_of(quiet + step)},
                                       {1000, peak_of(quiet), units_of(quiet)},
                                       {250, 0, -32768}};

struct Tick {
    int level;
    int gain;
    int cycles;
    int sample;
    int applied;
    int apply_cycles;
};

// The tick, with a fraction, at which the gain first crosses value
// between ticks from and to, linearly between the two ticks around it.
double crossing(const std::vector<Tick>& ticks_seen, std::size_t from, std::size_t to, double value) {
    for (std::size_t k = from + 1; k < to; ++k) {
        const double a = ticks_seen[k - 1].gain;
        const double b = ticks_seen[k].gain;
        if ((a - value) * (b - value) <= 0 && a != b) {
            return static_cast<double>(k - 1) + (value - a) / (b - a);
        }
    }
    return -1;
}

// The time, in ms, that the gain took from 10 to 90 % of its move between
// the gain at tick start and the gain at tick end.
double ten_to_ninety_ms(const std::vector<Tick>& seen, std::size_t start, std::size_t end) {
    const double from = seen[start - 1].gain;
    const double to = seen[end - 1].gain;
    const double t10 = crossing(seen, start - 1, end, from + 0.1 * (to - from));
    const double t90 = crossing(seen, start - 1, end, from + 0.9 * (to - from));
    EXPECT_GE(t10, 0);
    EXPECT_GE(t90, 0);
    return (t90 - t10) * 1000.0 / ticks;
}

class SimulatedAgc : public testing::TestWithParam<Part> {};

TEST_P(SimulatedAgc, HoldsTheAttackAndReleaseSetAndDoesNotPump) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size")) {
        GTEST_SKIP() << "avr-gcc, avr-size or simavr is not installed";
    }
    const logtable::MeanSquareWeight weight = logtable::weight_for(rate, detector_seconds);
    const auto tone_step = static_cast<std::uint32_t>(std::llround(tone / rate * 4294967296.0));
    std::string list = "SEGMENTS=";
    for (const Segment& s : segments) {
        list += "{" + std::to_string(s.ticks) + "u," + std::to_string(s.peak) + "," + std::to_string(s.level) + "},";
    }
    std::vector<std::string> defines = {
        avrtest::tone_table_define(),
        list,
        "TONE_STEP=" + std::to_string(tone_step) + "UL",
        "RMS_COEFFICIENT=" + std::to_string(weight.coefficient) + "U",
        "RMS_SHIFT=" + std::to_string(weight.shift),
        "SAMPLES_PER_TICK=" + std::to_string(samples_per_tick),
        "AGC_TARGET=(" + std::to_string(target) + ")",
        "AGC_MAX_GAIN=" + std::to_string(max_gain),
        "AGC_SQUELCH=(" + std::to_string(squelch) + ")",
        "AGC_ATTACK=METER_AGC_DB_PER_SECOND(" + std::to_string(attack) + ")",
        "AGC_RELEASE=METER_AGC_DB_PER_SECOND(" + std::to_string(release) + ")",
        "AGC_TICKS=" + std::to_string(ticks) + "U"};
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> sources = {std::string(AVR_TEST_DIR) + "/agc_test.c", firmware + "/meter_agc.c",
                                        firmware + "/log10gain.c"};
    if (part.tone) {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 65535), dir));
        sources.push_back(firmware + "/meter_rms_tc.c");
        sources.push_back(firmware + "/log10power.S");
    } else {
        defines.emplace_back("LEVELS_GIVEN");
    }
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(part.core, sources, dir, defines));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(part.core, dir, lines, "program.elf"));
    std::size_t total = 0;
    for (const Segment& s : segments) {
        total += static_cast<std::size_t>(s.ticks);
    }
    ASSERT_EQ(lines.size(), total + 1);
    EXPECT_EQ(lines.back(), "END");

    // Every tick against the host's meter_agc fed the same levels.
    const auto sign = [](int v) { return v >= 0x8000 ? v - 0x10000 : v; };
    std::vector<Tick> seen;
    const meter_agc_settings settings{target, max_gain, squelch, METER_AGC_DB_PER_SECOND(attack),
                                      METER_AGC_DB_PER_SECOND(release), ticks};
    meter_agc host{};
    meter_agc_init(&host, &settings, 0);
    int wrong = 0;
    for (std::size_t k = 0; k < total; ++k) {
        const std::string& line = lines[k];
        ASSERT_EQ(line.size(), 29u) << line;
        Tick t{};
        t.level = sign(avrtest::hex_field(line, 0, 4));
        t.gain = sign(avrtest::hex_field(line, 5, 4));
        t.cycles = avrtest::hex_field(line, 10, 4);
        t.sample = sign(avrtest::hex_field(line, 15, 4));
        t.applied = sign(avrtest::hex_field(line, 20, 4));
        t.apply_cycles = avrtest::hex_field(line, 25, 4);
        const int applied = meter_agc_apply(&host, static_cast<std::int16_t>(t.sample));
        const int gain = meter_agc_update(&host, static_cast<std::int16_t>(t.level));
        if ((gain != t.gain || applied != t.applied) && ++wrong <= 10) {
            ADD_FAILURE() << "tick " << k << ": gain " << t.gain << ", host " << gain << "; applied " << t.applied
                          << ", host " << applied;
        }
        seen.push_back(t);
    }
    EXPECT_EQ(wrong, 0);

    // The tone's level, 20 log10 of its RMS over db0, worked out here, and
    // the gain that brings it to the target.
    const double settled_quiet = (target / 256.0) - quiet;
    const double settled_loud = (target / 256.0) - (quiet + step);
    const std::size_t up = 750;
    const std::size_t down = 1250;
    const std::size_t silence = 2250;
    EXPECT_NEAR(seen[up - 1].gain / 256.0, settled_quiet, 0.1);
    EXPECT_NEAR(seen[down - 1].gain / 256.0, settled_loud, 0.1);

    // Attack and release, 10 to 90 % of the step, against the rates set.
    const double attack_ms = ten_to_ninety_ms(seen, up, down);
    const double release_ms = ten_to_ninety_ms(seen, down, silence);
    const double moved_up = (seen[up - 1].gain - seen[down - 1].gain) / 256.0;
    const double moved_down = (seen[silence - 1].gain - seen[down - 1].gain) / 256.0;
    const double attack_set_ms = 800.0 * moved_up / attack;
    const double release_set_ms = 800.0 * moved_down / release;
    EXPECT_NEAR(attack_ms / attack_set_ms, 1.0, 0.1) << attack_ms << " ms against " << attack_set_ms;
    EXPECT_NEAR(release_ms / release_set_ms, 1.0, 0.1) << release_ms << " ms against " << release_set_ms;

    // The steady tone's last half second: the gain within the ripple of
    // the mean square's level, a first-order filter of weight w on the
    // square's 2f part, 10 log10((1 + |H|) / (1 - |H|)) dB from top to
    // bottom, and 0.02 dB for the levels' rounding; no drift from the
    // target either.
    const double w = std::ldexp(weight.coefficient, -(16 + weight.shift));
    const double pi = std::acos(-1.0);
    const std::complex<double> z = std::polar(1.0, -2.0 * 2.0 * pi * tone / rate);
    const double h = w / std::abs(1.0 - (1.0 - w) * z);
    // Given steady levels, the gain does not move at all.
    const double bound = part.tone ? 10.0 * std::log10((1.0 + h) / (1.0 - h)) + 0.02 : 0.0;
    int low = 32767;
    int high = -32768;
    double sum = 0;
    for (std::size_t k = silence - 250; k < silence; ++k) {
        low = std::min(low, seen[k].gain);
        high = std::max(high, seen[k].gain);
        sum += seen[k].gain;
    }
    const double ripple = (high - low) / 256.0;
    EXPECT_LE(ripple, bound);
    EXPECT_NEAR(sum / 250 / 256.0, settled_quiet, 0.1);

    // Silence: below the squelch the gain holds.
    for (std::size_t k = silence + 50; k < total; ++k) {
        ASSERT_LT(seen[k].level, squelch) << "tick " << k;
        ASSERT_EQ(seen[k].gain, seen[silence + 50].gain) << "tick " << k;
    }

    int fewest = 0xFFFF;
    int most = 0;
    int apply_fewest = 0xFFFF;
    int apply_most = 0;
    for (const Tick& t : seen) {
        fewest = std::min(fewest, t.cycles);
        most = std::max(most, t.cycles);
        apply_fewest = std::min(apply_fewest, t.apply_cycles);
        apply_most = std::max(apply_most, t.apply_cycles);
    }
    const long flash = avrtest::firmware_bytes(part.core, "meter_agc.c", dir);
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const std::string marker = "meter_agc: avr-gcc " + avrtest::avr_gcc_version();
    const auto cycles_row = avrtest::table_row(readme, marker, "`meter_agc_update`, cycles");
    const auto apply_row = avrtest::table_row(readme, marker, "`meter_agc_apply`, cycles");
    const auto flash_row = avrtest::table_row(readme, marker, "`meter_agc.c`, flash");
    const auto attack_row = avrtest::table_row(readme, marker, "attack, 10 to 90 %, set and measured");
    const auto release_row = avrtest::table_row(readme, marker, "release, 10 to 90 %, set and measured");
    const auto ripple_row = avrtest::table_row(readme, marker, "gain ripple on the steady tone, bound and measured");
    std::printf("%s: meter_agc_update %d to %d cycles, meter_agc_apply %d to %d, meter_agc.c %ld bytes; attack %.1f ms against %.1f, release "
                "%.1f ms against %.1f; ripple %.3f dB, bound %.3f\n",
                part.name, fewest, most, apply_fewest, apply_most, flash, attack_ms, attack_set_ms, release_ms, release_set_ms, ripple, bound);
    if (cycles_row.empty()) {
        std::printf("(avr-gcc %s: no README table for it)\n", avrtest::avr_gcc_version().c_str());
        return;
    }
    ASSERT_GT(cycles_row.size(), part.column);
    ASSERT_GT(apply_row.size(), part.column);
    ASSERT_GT(flash_row.size(), part.column);
    ASSERT_GT(attack_row.size(), part.column);
    ASSERT_GT(release_row.size(), part.column);
    ASSERT_GT(ripple_row.size(), part.column);
    const auto tenth = [](double v) { return std::round(v * 10) / 10; };
    const auto thousandth = [](double v) { return std::round(v * 1000) / 1000; };
    EXPECT_EQ(avrtest::numbers_in(cycles_row[part.column]), (std::vector<double>{double(fewest), double(most)}));
    EXPECT_EQ(avrtest::numbers_in(apply_row[part.column]),
              (std::vector<double>{double(apply_fewest), double(apply_most)}));
    EXPECT_EQ(avrtest::numbers_in(flash_row[part.column]), std::vector<double>{double(flash)});
    EXPECT_EQ(avrtest::numbers_in(attack_row[part.column]),
              (std::vector<double>{tenth(attack_set_ms), tenth(attack_ms)}));
    EXPECT_EQ(avrtest::numbers_in(release_row[part.column]),
              (std::vector<double>{tenth(release_set_ms), tenth(release_ms)}));
    EXPECT_EQ(avrtest::numbers_in(ripple_row[part.column]), (std::vector<double>{thousandth(bound), thousandth(ripple)}));
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedAgc,
                         testing::Values(Part{"ATmega328P", "atmega328p", 1, true},
                                         Part{"ATtiny4313", "attiny4313", 2, false}),
                         part_name);

}  // namespace
