// SPDX-License-Identifier: MIT
// meter_sound_level (firmware/avr-gcc) on a simulated ATmega328P and
// ATtiny4313 (meter_sound_level_test.c) at 16 kHz, db0 32768: silence, a steady
// 997 Hz tone, a 200 ms burst of it and the fall after, steady tones at
// 3989 Hz and 100 Hz, and a full-scale 500 Hz tone. After each segment every
// reading's state is the host model's (logtable/sound_level.hpp); and the
// levels are those worked out here from the fed samples and the
// standard: each sample weighted by the formula's gain at the tone's
// frequency, its square time-weighted by the exact exponential of 125 ms
// and 1 s, averaged for LAeq, its largest magnitude for LCpeak. LAF, LAS,
// LAeq and LCpeak are within 0.2 dB of those, the maxima of the burst
// within 0.5 dB of the exponential's; and the burst's maxima less the
// steady tone's level are the standard's responses to a 200 ms burst,
// -1.0 dB for F and -7.4 dB for S, within the class 1 tolerance. On the
// ATtiny4313, whose 4 KB of flash do not hold the test's program with the
// levels' routines as well, the states alone. The cycles of the update (the weighting, the squares and their time
// weightings, the ranges and LAeq, for every sample) are the figures of
// firmware/avr-gcc/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/sound_level.hpp"
#include "process.hpp"
#include "quarter_sine.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"
#include "weighting_reference.hpp"

namespace {

constexpr int rate = 16000;

// What a segment's readings are checked for: a tone settled for a new
// period (every reading, the peak too), the fall after a 200 ms burst
// from silence (the burst's maxima against the steady tone's level), or
// nothing beyond the model's and the time weightings' references.
enum class Role { settling, steady, after_burst };

struct Segment {
    double frequency;  // 0 for silence
    double seconds;
    int shift;
    bool restart;
    Role role;
};

// 997 Hz rather than 1 kHz, and 3989 Hz, so that the samples fall at
// every phase of the tone and its largest is its crest.
const std::vector<Segment> segments = {
    {0, 0.25, 0, true, Role::settling},     {997, 0.5, 3, false, Role::settling},
    {997, 1.5, 3, true, Role::steady},      {0, 6.0, 0, false, Role::settling},
    {997, 0.2, 3, true, Role::settling},    {0, 1.5, 0, false, Role::after_burst},
    {3989, 0.3, 1, false, Role::settling},  {3989, 0.7, 1, true, Role::steady},
    {100, 0.3, 1, false, Role::settling},   {100, 0.7, 1, true, Role::steady},
    {500, 0.2, 0, false, Role::settling},   {500, 0.4, 0, true, Role::steady},
};

std::uint32_t step_of(double f) { return static_cast<std::uint32_t>(std::lround(std::ldexp(f / rate, 32))); }
std::uint32_t samples_of(const Segment& s) { return static_cast<std::uint32_t>(std::lround(s.seconds * rate)); }

struct Reading {
    std::uint64_t fast = 0, slow = 0;
    std::uint32_t fast_most = 0, fast_least = 0, slow_most = 0, slow_least = 0, c_peak = 0;
    std::uint64_t leq_sum = 0;
    std::uint32_t leq_count = 0;
};

bool operator==(const Reading& a, const Reading& b) {
    return a.fast == b.fast && a.slow == b.slow && a.fast_most == b.fast_most && a.fast_least == b.fast_least &&
           a.slow_most == b.slow_most && a.slow_least == b.slow_least && a.c_peak == b.c_peak &&
           a.leq_sum == b.leq_sum && a.leq_count == b.leq_count;
}

void PrintTo(const Reading& r, std::ostream* out) {
    *out << "F " << r.fast << " S " << r.slow << " F range " << r.fast_most << ".." << r.fast_least << " S range "
         << r.slow_most << ".." << r.slow_least << " peak " << r.c_peak << " Leq " << r.leq_sum << "/" << r.leq_count;
}

// The levels from the standard, in dB against full scale: the exponential
// time weightings of the formula-weighted samples, their largest over the
// period, LAeq and LCpeak of the period.
struct Reference {
    double fast = 0, slow = 0, fast_most = 0, slow_most = 0, leq = 0, c_peak = 0;
};

double db_of_mean_square(double ms) { return 10 * std::log10(ms / (32768.0 * 32768.0)); }

// A part, its column in the README's table, and whether its program
// reads the levels too.
struct Part {
    const char* name;
    const char* core;
    std::size_t column;
    bool levels;
};

void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

class SimulatedSoundLevel : public testing::TestWithParam<Part> {};

TEST_P(SimulatedSoundLevel, ReadsAsTheModelAndTheStandard) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size")) {
        GTEST_SKIP() << "avr-gcc, avr-size or simavr is not installed";
    }
    const logtable::WeightingCoefficients k = logtable::weighting_for(rate);
    const double block_rate = static_cast<double>(rate) / logtable::sound_level_block;
    const logtable::MeanSquareWeight fast_weight = logtable::weight_for(block_rate, 0.125);
    const logtable::MeanSquareWeight slow_weight = logtable::weight_for(block_rate, 1.0);
    std::string list = "SOUND_LEVEL_SEGMENTS=";
    for (const Segment& s : segments) {
        list += "{" + std::to_string(s.frequency > 0 ? step_of(s.frequency) : 0) + "ul," + std::to_string(samples_of(s)) +
                "ul," + std::to_string(s.shift) + "," + (s.restart ? "1" : "0") + "},";
    }
    const std::string times = "SOUND_LEVEL_TIMES={" + std::to_string(fast_weight.coefficient) + "u," +
                              std::to_string(fast_weight.shift) + "," + std::to_string(slow_weight.coefficient) + "u," +
                              std::to_string(slow_weight.shift) + "}";
    const testsupport::ScratchDir dir;
    const auto params = *logtable::make_params(32768, 65535);
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
    std::vector<std::string> defines = {list, times, avrtest::tone_table_define(),
                                        "SOUND_LEVEL_COEFFICIENTS=METER_WEIGHTING_16000"};
    if (!part.levels) {
        defines.emplace_back("SOUND_LEVEL_STATES_ONLY");
    }
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        part.core,
        {std::string(AVR_TEST_DIR) + "/meter_sound_level_test.c", firmware + "/meter_sound_level.c",
         firmware + "/meter_weighting.c", firmware + "/meter_weighting_step.S", firmware + "/meter_time_weighting_step.S",
         firmware + "/meter_leq.c",
         firmware + "/log10power.S"},
        dir, defines, {"-ffunction-sections", "-fdata-sections", "-Wl,--gc-sections"}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(part.core, dir, lines, "program.elf"));
    const std::size_t per_segment = part.levels ? 2 : 1;
    ASSERT_EQ(lines.size(), per_segment * segments.size() + 2);
    EXPECT_EQ(lines.back(), "END");

    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    logtable::SoundLevel model = logtable::sound_level_for(k, fast_weight, slow_weight);
    const std::vector<std::int16_t> q = avrtest::quarter_wave();
    const double wf = -std::expm1(-1.0 / (rate * 0.125));
    const double ws = -std::expm1(-1.0 / (rate * 1.0));
    double fast = 0, slow = 0, fast_most = 0, slow_most = 0, sum = 0, peak = 0;
    double steady = 0;  // the level of the first steady tone, from the formula
    std::uint64_t count = 0;
    std::uint32_t phase = 0;
    for (std::size_t n = 0; n < segments.size(); ++n) {
        const Segment& s = segments[n];
        const std::uint32_t step = s.frequency > 0 ? step_of(s.frequency) : 0;
        const double f = std::ldexp(step, -32) * rate;
        const double gain_a = s.frequency > 0 ? std::pow(10.0, avrtest::a_weighting_db(f) / 20) : 0;
        const double gain_c = s.frequency > 0 ? std::pow(10.0, avrtest::c_weighting_db(f) / 20) : 0;
        if (s.restart) {
            logtable::restart(model);
            fast_most = slow_most = sum = peak = 0;
            count = 0;
        }
        for (std::uint32_t i = 0; i < samples_of(s); ++i) {
            const auto x = static_cast<std::int16_t>(step == 0 ? 0 : avrtest::sine(q, phase) >> s.shift);
            phase += step;
            logtable::update(model, x);
            const double a = gain_a * x;
            fast += (a * a - fast) * wf;
            slow += (a * a - slow) * ws;
            fast_most = std::max(fast_most, fast);
            slow_most = std::max(slow_most, slow);
            sum += a * a;
            ++count;
            peak = std::max(peak, std::abs(gain_c * x));
        }
        unsigned index = 0;
        unsigned long v[13] = {};
        const std::string& line = lines[per_segment * n];
        ASSERT_EQ(std::sscanf(line.c_str(), "SEG %2x %8lx%8lx %8lx%8lx %8lx %8lx %8lx %8lx %8lx %8lx%8lx %8lx", &index,
                              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
                  13)
            << line;
        const auto wide = [](unsigned long high, unsigned long low) { return (std::uint64_t{high} << 32) | low; };
        const Reading r{wide(v[0], v[1]),
                        wide(v[2], v[3]),
                        static_cast<std::uint32_t>(v[4]),
                        static_cast<std::uint32_t>(v[5]),
                        static_cast<std::uint32_t>(v[6]),
                        static_cast<std::uint32_t>(v[7]),
                        static_cast<std::uint32_t>(v[8]),
                        wide(v[9], v[10]),
                        static_cast<std::uint32_t>(v[11])};
        const Reading m{model.fast.mean_square, model.slow.mean_square, model.fast_range.most, model.fast_range.least,
                        model.slow_range.most,  model.slow_range.least, model.c_peak.most,     model.leq.sum,
                        model.leq.count};
        EXPECT_EQ(r, m) << "segment " << n;
        if (!part.levels) {
            continue;
        }

        const std::string where = "after segment " + std::to_string(n);
        // The part's levels of its readings, the model's of the same.
        unsigned l[6] = {};
        ASSERT_EQ(std::sscanf(lines[per_segment * n + 1].c_str(), "LEVELS %2x %4x %4x %4x %4x %4x %4x", &index, &l[0], &l[1],
                              &l[2], &l[3], &l[4], &l[5]),
                  7)
            << lines[per_segment * n + 1];
        const std::vector<std::int16_t> levels(std::begin(l), std::end(l));
        const std::vector<std::int16_t> modelled = {
            logtable::a_level(tables, model, static_cast<std::uint32_t>(model.fast.mean_square >> 16)),
            logtable::a_level(tables, model, static_cast<std::uint32_t>(model.slow.mean_square >> 16)),
            logtable::a_level(tables, model, model.fast_range.most),
            logtable::a_level(tables, model, model.slow_range.most),
            logtable::c_level(tables, model, model.c_peak.most),
            logtable::equivalent_a_level(tables, model)};
        EXPECT_EQ(levels, modelled) << where;
        const double laf = levels[0] / 256.0;
        const double las = levels[1] / 256.0;
        if (db_of_mean_square(fast) > -70) {
            EXPECT_NEAR(laf, db_of_mean_square(fast), 0.2) << "LAF " << where;
        }
        if (db_of_mean_square(slow) > -70) {
            EXPECT_NEAR(las, db_of_mean_square(slow), 0.2) << "LAS " << where;
        }
        if (s.role == Role::steady) {
            EXPECT_NEAR(levels[5] / 256.0,
                        db_of_mean_square(sum / static_cast<double>(count)), 0.2)
                << "LAeq " << where;
            EXPECT_NEAR(levels[4] / 256.0, 20 * std::log10(peak / 32768), 0.2)
                << "LCpeak " << where;
        }
        const double laf_max = levels[2] / 256.0;
        const double las_max = levels[3] / 256.0;
        if (s.role != Role::settling) {
            const double within = s.role == Role::after_burst ? 0.5 : 0.2;
            EXPECT_NEAR(laf_max, db_of_mean_square(fast_most), within) << "LAFmax " << where;
            EXPECT_NEAR(las_max, db_of_mean_square(slow_most), within) << "LASmax " << where;
        }
        if (s.role == Role::steady && steady == 0) {
            steady = db_of_mean_square(sum / static_cast<double>(count));
        }
        if (s.role == Role::after_burst) {
            EXPECT_NEAR(laf_max - steady, -1.0, 0.5) << "the F response to a 200 ms burst";
            EXPECT_NEAR(las_max - steady, -7.4, 0.5) << "the S response to a 200 ms burst";
        }
        std::printf("%s: LAF %.2f (%.2f) LAS %.2f (%.2f) LAFmax %.2f (%.2f) LASmax %.2f (%.2f)\n", where.c_str(), laf,
                    db_of_mean_square(fast), las, db_of_mean_square(slow), laf_max, db_of_mean_square(fast_most),
                    las_max, db_of_mean_square(slow_most));
    }
    unsigned update_fewest = 0, update_most = 0;
    unsigned long total = 0, updates = 0;
    const std::string& cost = lines[per_segment * segments.size()];
    ASSERT_EQ(std::sscanf(cost.c_str(), "UPDATE %4x %4x %8lx %8lx", &update_fewest, &update_most, &total, &updates), 4) << cost;
    const double average = static_cast<double>(total) / static_cast<double>(updates);
    std::printf("%s, avr-gcc %s: an update %u to %u cycles, %.1f on average\n", part.name,
                avrtest::avr_gcc_version().c_str(), update_fewest, update_most, average);
    // The README's figures for the avr-gcc installed.
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const std::string marker = "meter_sound_level cost: avr-gcc " + avrtest::avr_gcc_version();
    const auto cycles = avrtest::table_row(readme, marker, "`meter_sound_level_update`, cycles");
    const auto mean = avrtest::table_row(readme, marker, "`meter_sound_level_update`, cycles on average");
    if (cycles.empty() || mean.empty()) {
        std::printf("avr-gcc %s, for which the README gives no figures\n", avrtest::avr_gcc_version().c_str());
        return;
    }
    ASSERT_GT(cycles.size(), part.column);
    ASSERT_GT(mean.size(), part.column);
    EXPECT_EQ(avrtest::numbers_in(cycles[part.column]),
              (std::vector<double>{double(update_fewest), double(update_most)}));
    EXPECT_EQ(avrtest::numbers_in(mean[part.column]), std::vector<double>{std::round(average)});
    const auto half = avrtest::table_row(readme, marker, "samples a second that leave half of 16 MHz free");
    ASSERT_GT(half.size(), part.column);
    EXPECT_EQ(avrtest::numbers_in(half[part.column]), std::vector<double>{std::floor(8e6 / average)});
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedSoundLevel,
                         testing::Values(Part{"ATmega328P", "atmega328p", 1, true},
                                         Part{"ATtiny4313", "attiny4313", 2, false}),
                         [](const testing::TestParamInfo<Part>& run) { return std::string(run.param.name); });

}  // namespace
