// SPDX-License-Identifier: MIT
// meter_weighting (firmware/avr-gcc) on a simulated ATmega328P and
// ATtiny4313 (meter_weighting_test.c), with the coefficients of
// meter_weighting_rates.h: a steady tone at 6 dB below full scale at
// every one-third-octave centre below half the rate, and full-scale
// tones at each pole of the formulae, near the A weighting's peak and
// near half the rate. Every weighted sample is the host model's (the
// sums of squares, the largest magnitudes and a hash of every sample);
// the responses measured from the part's sums are within 0.5 dB of the
// formulae (weighting_reference.hpp) from 20 Hz up to the highest centre
// below a third of the rate and within the class 1 limits wherever a
// digital filter can meet them, and no full-scale tone reaches the ends
// of the 16-bit samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "logtable/weighting.hpp"
#include "process.hpp"
#include "quarter_sine.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"
#include "weighting_reference.hpp"

namespace {

// One instantiation of the test. The core names the chip to both avr-gcc and simavr, the rate
// picks the coefficient macro for the firmware and the coefficients of the host model, and the
// routine decides which sources are linked and which of the README's tables is compared.
struct WeightingRun {
    const char* part;
    const char* core;
    int rate;
    bool every_band;  // or only the full-scale tones
    const char* routine;
    // An index into the cells of a README row, where cell 0 is the row's label.
    std::size_t column;  // the part's in the README's tables of the helpers' cost
};

// GoogleTest finds this overload by the argument's namespace; without it a failing run would be
// shown as the raw bytes of the struct.
void PrintTo(const WeightingRun& run, std::ostream* out) { *out << run.routine << " on " << run.part << " at " << run.rate; }

// One stretch of signal, sent to the firmware as a macro and replayed by model_of. The step is the
// phase advance for each sample, with 2^32 as one period. The settle samples are weighted and
// hashed but left out of the sums of squares; the measured ones after them are in both.
struct Case {
    std::uint32_t step = 0;
    std::uint32_t settle = 0;
    std::uint32_t measured = 0;
    int shift = 0;
    double nominal = 0;  // the band, or 0 for a full-scale tone
    bool square = false;  // a full-scale square wave, which the high passes hold within 16 bits
};

// The inverse of the step in tone(), so the formulae are evaluated at the frequency really fed,
// after the step's rounding. A step of 2^30 is a quarter of a period, 4000 Hz at a rate of 16000.
double frequency_of(const Case& c, int rate) { return std::ldexp(c.step, -32) * rate; }

// For 2500 Hz at 16000 samples a second the step is 0.15625 * 2^32 = 671088640, and 50 periods are
// 320 samples. The measured length comes from the rounded step, so that the sums cover whole
// periods to the nearest sample; a part of a period would tilt the ratio of output to input. The
// frequency must be above 0, as the step is a divisor.
Case tone(double f, int rate, double settle_s, double periods, int shift, double nominal) {
    Case c;
    c.step = static_cast<std::uint32_t>(std::lround(std::ldexp(f / rate, 32)));
    c.settle = static_cast<std::uint32_t>(std::lround(settle_s * rate));
    c.measured = static_cast<std::uint32_t>(std::lround(periods * std::ldexp(1.0, 32) / c.step));
    c.shift = shift;
    c.nominal = nominal;
    return c;
}

// The order matters: filter state and phase run on from one case to the next, on the host as in
// the firmware's results, so moving a case changes the sums and hashes of those after it.
std::vector<Case> cases_of(const WeightingRun& run) {
    std::vector<Case> all;
    if (run.every_band) {
        for (std::size_t n = 0; n < avrtest::class_one_bands.size(); ++n) {
            const double nominal = avrtest::class_one_bands[n].nominal;
            // Leaving the loop here relies on bands in ascending order. At 16000 a nominal centre
            // of 8000 Hz already ends it.
            if (nominal >= run.rate / 2.0) {
                break;
            }
            const double f = avrtest::exact_centre(n);
            // From 400 Hz up this is about 10 ms of tone, 40 periods at 4000 Hz; below that the
            // minimum of 4 holds, and 2 under 20 Hz, where a period is long to simulate.
            const double periods = nominal < 20 ? 2 : std::max(4.0, std::ceil(0.01 * f));
            // The first band starts from rest and gets 0.2 s to settle; the later ones follow a
            // tone close in frequency and get 0.05 s. The shift of 1 halves the peak, which is the
            // 6 dB below full scale.
            all.push_back(tone(f, run.rate, n == 0 ? 0.2 : 0.05, periods, 1, nominal));
        }
    }
    for (const double f : {20.598997, 107.65265, 737.86223, 2500.0, 12194.217, 0.45 * run.rate}) {
        // Drops the pole at 12194.217 Hz for rates of 9600 and 16000, where it is above half the
        // rate, and keeps it at 32000 and 48000. The last frequency, 0.45 of the rate, passes at
        // every rate.
        if (f < 0.46 * run.rate) {
            all.push_back(tone(f, run.rate, 0.05, std::max(4.0, std::ceil(0.02 * f)), 0, 0));
        }
    }
    // A square wave at 20 Hz: every high pass's difference passes the
    // ends at each edge, and is held there.
    Case square = tone(20, run.rate, 0, 2, 0, 0);
    // Appended last, so the states left by the limiting reach no other case. With no settling, its
    // two periods are measured from the first edge on.
    square.square = true;
    all.push_back(square);
    return all;
}

// What the firmware prints for a case and what model_of expects. The sums of squares cover the
// measured samples only; the largest magnitudes and the hash cover the settling too.
struct Result {
    unsigned long long fed = 0, a = 0, c = 0;
    unsigned most_a = 0, most_c = 0;
    unsigned long hash = 0;
};

// Replays the cases in order through the host's filter with the quarter wave q, giving one Result
// for each case.
std::vector<Result> model_of(const std::vector<Case>& cases, const logtable::WeightingCoefficients& k,
                             const std::vector<std::int16_t>& q) {
    // The filter and the phase are set up once, outside the loop over the cases; resetting them
    // for each case would no longer match the firmware's figures.
    logtable::Weighting w;
    w.k = k;
    std::uint32_t phase = 0;
    std::vector<Result> results;
    for (const Case& c : cases) {
        Result r;
        std::uint32_t hash = 0;
        for (std::uint32_t i = 0; i < c.settle + c.measured; ++i) {
            // The square wave is high for the first half of the period and low for the second.
            // Shifting a negative sine sample rounds down, -3 >> 1 being -2, and the firmware's
            // samples have to agree with that bit for bit.
            const auto x = c.square ? static_cast<std::int16_t>(phase < 0x80000000U ? INT16_MAX : INT16_MIN)
                                    : static_cast<std::int16_t>(avrtest::sine(q, phase) >> c.shift);
            // Unsigned overflow is the wrap from one period to the next.
            phase += c.step;
            logtable::update(w, x);
            // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
            const unsigned ma = static_cast<unsigned>(std::abs(int{w.a}));
            const unsigned mc = static_cast<unsigned>(std::abs(int{w.c}));
            r.most_a = std::max(r.most_a, ma);
            r.most_c = std::max(r.most_c, mc);
            // Rotating before each XOR makes the hash depend on the order of the samples, which
            // the sums do not. A goes in the high half and C in the low one; the casts to 16 bits
            // keep a negative C from spreading its sign into A's half. From 0, A = 1 and C = -1
            // give 0x0001FFFF.
            hash = ((hash << 1) | (hash >> 31)) ^ ((std::uint32_t{static_cast<std::uint16_t>(w.a)} << 16) |
                                                   static_cast<std::uint16_t>(w.c));
            if (i >= c.settle) {
                // The product fits in 32 bits even at the end: -32768 squared is 2^30.
                r.fed += static_cast<unsigned long long>(std::int32_t{x} * x);
                r.a += static_cast<unsigned long long>(ma) * ma;
                r.c += static_cast<unsigned long long>(mc) * mc;
            }
        }
        r.hash = hash;
        results.push_back(r);
    }
    return results;
}

class SimulatedWeighting : public testing::TestWithParam<WeightingRun> {};

TEST_P(SimulatedWeighting, WeightsAsTheModelAndTheFormulae) {
    const WeightingRun& run = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const std::vector<Case> cases = cases_of(run);
    const std::vector<std::int16_t> q = avrtest::quarter_wave();
    std::string list = "WEIGHTING_CASES=";
    for (const Case& c : cases) {
        list += "{" + std::to_string(c.step) + "ul," + std::to_string(c.settle) + "ul," + std::to_string(c.measured) +
                "ul," + std::to_string(c.shift) + "," + (c.square ? "1" : "0") + "},";
    }
    const std::string table = avrtest::tone_table_define();
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> sources = {std::string(AVR_TEST_DIR) + "/meter_weighting_test.c", firmware + "/meter_weighting.c"};
    // The C file is built in either way; the assembler routine needs its own source beside it.
    if (std::string(run.routine) == "meter_weighting_step") {
        sources.push_back(firmware + "/meter_weighting_step.S");
    }
    // An ASSERT inside the helper leaves only the helper; this wrapper ends the test as well,
    // before a missing program.elf is simulated.
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        run.core, sources, dir,
        {list, table, "WEIGHTING_COEFFICIENTS=METER_WEIGHTING_" + std::to_string(run.rate),
         std::string("WEIGHTING_ROUTINE=\"") + run.routine + "\""}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(run.core, dir, lines, "program.elf"));
    // A line for each case, then the CYCLES line and END.
    ASSERT_EQ(lines.size(), cases.size() + 2);
    EXPECT_EQ(lines.back(), "END");

    const logtable::WeightingCoefficients k = logtable::weighting_for(run.rate);
    const std::vector<Result> expected = model_of(cases, k, q);
    double worst_a = 0, worst_c = 0, at_a = 0, at_c = 0;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        Result r;
        unsigned index = 0;
        unsigned long fed_high = 0, fed_low = 0, a_high = 0, a_low = 0, c_high = 0, c_low = 0;
        // Each 64-bit sum arrives as two runs of eight hex digits, high half first, and the widths
        // in the format split them.
        ASSERT_EQ(std::sscanf(lines[n].c_str(), "CASE %2x %8lx%8lx %8lx%8lx %8lx%8lx %4x %4x %8lx", &index, &fed_high,
                              &fed_low, &a_high, &a_low, &c_high, &c_low, &r.most_a, &r.most_c, &r.hash),
                  10)
            << lines[n];
        r.fed = (static_cast<unsigned long long>(fed_high) << 32) | fed_low;
        r.a = (static_cast<unsigned long long>(a_high) << 32) | a_low;
        r.c = (static_cast<unsigned long long>(c_high) << 32) | c_low;
        const double f = frequency_of(c, run.rate);
        const std::string where = std::to_string(f) + " Hz, peak >> " + std::to_string(c.shift);
        EXPECT_EQ(r.fed, expected[n].fed) << where;
        EXPECT_EQ(r.a, expected[n].a) << where;
        EXPECT_EQ(r.c, expected[n].c) << where;
        EXPECT_EQ(r.most_a, expected[n].most_a) << where;
        EXPECT_EQ(r.most_c, expected[n].most_c) << where;
        EXPECT_EQ(r.hash, expected[n].hash) << where;
        // The square wave is there to reach the limit, so it must do so in A or C; the formulae
        // are for sines and are not applied to it.
        if (c.square) {
            EXPECT_GE(std::max(r.most_a, r.most_c), 32767u) << "the square wave reaches no end";
            continue;
        }
        // A magnitude below 32767 excludes both ends of the range, so no limiting has distorted
        // the responses worked out below.
        EXPECT_LT(r.most_a, 32767u) << where;
        EXPECT_LT(r.most_c, 32767u) << where;

        // Input and output are summed over the same samples, so the ratio of the sums is the power
        // gain. The offset is in 1/256 dB, 512 being 2 dB, and is added before the comparison with
        // the formula.
        const double da = 10 * std::log10(double(r.a) / double(r.fed)) + k.a_offset / 256.0 - avrtest::a_weighting_db(f);
        const double dc = 10 * std::log10(double(r.c) / double(r.fed)) + k.c_offset / 256.0 - avrtest::c_weighting_db(f);
        // A band is judged by its nominal centre, since the exact one may fall just outside a
        // limit that the nominal meets. At 16000 the 0.5 dB holds below 5333 Hz, so up to the 5000
        // Hz band.
        const double named = c.nominal > 0 ? c.nominal : f;
        if (named >= 20 && named < run.rate / 3.0) {
            EXPECT_LE(std::abs(da), 0.5) << "A, " << where;
            EXPECT_LE(std::abs(dc), 0.5) << "C, " << where;
            // Compared by magnitude but kept with its sign, which the README's cell shows; the
            // full-scale tones are left out.
            if (c.nominal > 0 && std::abs(da) > std::abs(worst_a)) {
                worst_a = da;
                at_a = c.nominal;
            }
            if (c.nominal > 0 && std::abs(dc) > std::abs(worst_c)) {
                worst_c = dc;
                at_c = c.nominal;
            }
        }
        // The nominal was copied from this table, so comparing for equality is exact. The upper
        // limit applies in each band fed, the lower one only below a third of the rate: at 16000,
        // the 6300 Hz band is held to the upper limit alone.
        for (const avrtest::ClassOneBand& band : avrtest::class_one_bands) {
            if (band.nominal == c.nominal) {
                EXPECT_LE(da, band.above) << "A, " << where;
                EXPECT_LE(dc, band.above) << "C, " << where;
                if (band.nominal < run.rate / 3.0) {
                    EXPECT_GE(da, -band.below) << "A, " << where;
                    EXPECT_GE(dc, -band.below) << "C, " << where;
                }
            }
        }
    }
    unsigned fewest = 0, most = 0;
    ASSERT_EQ(std::sscanf(lines[cases.size()].c_str(), "CYCLES %4x %4x", &fewest, &most), 2) << lines[cases.size()];
    std::printf("%s on %s at %d samples a second, avr-gcc %s: A within %+.3f dB (%g Hz), C within %+.3f dB (%g Hz); "
                "%u to %u cycles an update\n",
                run.routine, run.part, run.rate, avrtest::avr_gcc_version().c_str(), worst_a, at_a, worst_c, at_c, fewest, most);

    // The README's figures: the responses and the routine's cost, and the
    // C's for the avr-gcc installed (another compiler's are printed above).
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const bool assembler = std::string(run.routine) == "meter_weighting_step";
    // Without the bands the worst deviations stay 0, so only a run over every band can be held to
    // the response table.
    if (assembler && run.every_band) {
        const auto row = avrtest::table_row(readme, "meter_weighting response", std::to_string(run.rate));
        ASSERT_EQ(row.size(), 3u) << "no row for " << run.rate << " after <!-- meter_weighting response -->";
        for (const auto& [cell, worst, at] : {std::tuple{row[1], worst_a, at_a}, std::tuple{row[2], worst_c, at_c}}) {
            // A worst deviation of -0.137 dB at 25 Hz has to appear as 0.14 and 25, with the cell
            // starting with a minus sign.
            EXPECT_EQ(avrtest::numbers_in(cell), (std::vector<double>{std::round(std::abs(worst) * 100) / 100, at})) << cell;
            EXPECT_EQ(cell[0], worst < 0 ? '-' : '+') << cell;
        }
    }
    const std::string source = assembler ? "meter_weighting_step.S" : "meter_weighting.c";
    const long flash = avrtest::firmware_bytes(run.core, source, dir);
    std::vector<std::string> cycles_row, flash_row;
    // The assembler's cost does not vary with the compiler's version, so its rows must exist and a
    // missing one fails below. The C's rows are looked up by version, and a version without them
    // is printed and not failed.
    if (assembler) {
        cycles_row = avrtest::table_row(readme, "meter_weighting_step cost", "`meter_weighting_step`, cycles");
        flash_row = avrtest::table_row(readme, "meter_weighting_step cost", "`meter_weighting_step.S`, flash");
    } else {
        const std::string marker = "meter_weighting cost: avr-gcc " + avrtest::avr_gcc_version();
        cycles_row = avrtest::table_row(readme, marker, "`meter_weighting_update`, cycles");
        flash_row = avrtest::table_row(readme, marker, "`meter_weighting.c`, flash");
        if (cycles_row.empty() || flash_row.empty()) {
            std::printf("avr-gcc %s, for which the README gives no figures: %ld bytes\n", avrtest::avr_gcc_version().c_str(), flash);
            return;
        }
    }
    ASSERT_GT(cycles_row.size(), run.column);
    ASSERT_GT(flash_row.size(), run.column);
    EXPECT_EQ(avrtest::numbers_in(cycles_row[run.column]), (std::vector<double>{double(fewest), double(most)}));
    EXPECT_EQ(avrtest::numbers_in(flash_row[run.column]), std::vector<double>{double(flash)});
}

INSTANTIATE_TEST_SUITE_P(Rates, SimulatedWeighting,
                         testing::Values(WeightingRun{"ATmega328P", "atmega328p", 9600, true, "meter_weighting_step", 1},
                                         WeightingRun{"ATmega328P", "atmega328p", 16000, true, "meter_weighting_step", 1},
                                         WeightingRun{"ATmega328P", "atmega328p", 32000, true, "meter_weighting_step", 1},
                                         WeightingRun{"ATmega328P", "atmega328p", 48000, true, "meter_weighting_step", 1},
                                         WeightingRun{"ATmega328P", "atmega328p", 16000, false, "meter_weighting_update", 1},
                                         WeightingRun{"ATtiny4313", "attiny4313", 16000, false, "meter_weighting_update", 2}),
                         [](const testing::TestParamInfo<WeightingRun>& run) {
                             // GoogleTest needs unique names of letters, digits and underscores;
                             // routine, part and rate together tell the runs apart.
                             return std::string(run.param.routine) + "_" + run.param.part + "_" + std::to_string(run.param.rate);
                         });

}  // namespace
