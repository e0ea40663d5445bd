// SPDX-License-Identifier: MIT
// The running mean squares of the host model (meter_rms's MeanSquare and
// meter_rms_tc's WeightedMeanSquare) against the exact mean square of the
// same samples, where rounding shows: a 1 kHz sine and seeded Gaussian
// noise from full scale down to 80 dB below it, and down to one code of a
// 10-bit ADC read left-adjusted (code << 6). A meter that runs from
// silence for 8 time constants reads, averaged over a window, within the
// README's figure (firmware/avr-gcc/README.md, "mean square readings":
// 0.1 dB) of the mean of the squares of the window's samples, for every
// shift of meter_rms up to 16 and for the F and S weightings (125 ms and
// 1 s) at 8, 16 and 40 kHz; at the shifts too slow to settle in a run, a
// meter started at the level stays there. After a full-scale tone stops, the level falls at the
// rate of the time constant, 10 log10(e) / T dB a second (34.7 for F,
// 4.34 for S), within the README's figure (10 %) over each 10 dB of the
// first 70.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "readme_figures.hpp"

namespace {

constexpr double pi = 3.14159265358979323846;

// The README's figure for a row of its table of the readings' promises.
double promised(const char* row) {
    const auto cells =
        avrtest::table_row(avrtest::readme("firmware/avr-gcc/README.md"), "mean square readings", row);
    const std::vector<double> numbers = cells.size() == 3 ? avrtest::numbers_in(cells[2]) : std::vector<double>{};
    EXPECT_EQ(numbers.size(), 1u) << "no figure in the row " << row << " after <!-- mean square readings -->";
    return numbers.empty() ? 0 : numbers[0];
}

double tolerance_db() { return promised("reading"); }
double fall_tolerance() { return promised("fall") / 100; }

enum class Shape { sine, noise };

struct Signal {
    const char* name;
    Shape shape;
    double dbfs;  // the RMS against a full-scale sine's; NAN: one ADC code
};

// A full-scale sine has peaks of 32767; noise of the same level has the
// same RMS (clipped to the 16-bit range at 0 dBFS). The ADC signals are
// whole codes of a 10-bit converter, left-adjusted: 64 times the code,
// with an amplitude (sine) or an RMS over the square root of 2 (noise) of
// one code.
constexpr Signal signals[] = {
    {"Sine0dB", Shape::sine, 0},        {"Sine20dB", Shape::sine, -20},     {"Sine40dB", Shape::sine, -40},
    {"Sine60dB", Shape::sine, -60},     {"Sine80dB", Shape::sine, -80},     {"SineOneCode", Shape::sine, NAN},
    {"Noise0dB", Shape::noise, 0},      {"Noise20dB", Shape::noise, -20},   {"Noise40dB", Shape::noise, -40},
    {"Noise60dB", Shape::noise, -60},   {"Noise80dB", Shape::noise, -80},   {"NoiseOneCode", Shape::noise, NAN},
};

// The first n samples of the signal at the rate. The noise is Box-Muller
// over a seeded mt19937, so that it is the same everywhere.
std::vector<std::int16_t> samples_of(const Signal& s, double rate, std::size_t n) {
    const bool adc = std::isnan(s.dbfs);
    const double peak = adc ? 1.0 : 32767.0 * std::pow(10.0, s.dbfs / 20);
    const double step = adc ? 64.0 : 1.0;
    std::mt19937 generator(20270104U);
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double value = 0;
        if (s.shape == Shape::sine) {
            value = peak * std::sin(2 * pi * 1000.0 * static_cast<double>(i) / rate + 0.3);
        } else {
            const double u1 = (static_cast<double>(generator()) + 1.0) / 4294967296.0;
            const double u2 = static_cast<double>(generator()) / 4294967296.0;
            value = peak / std::sqrt(2.0) * std::sqrt(-2 * std::log(u1)) * std::cos(2 * pi * u2);
        }
        const double sample = std::clamp(std::round(value) * step, -32767.0, 32767.0);
        out[i] = static_cast<std::int16_t>(sample);
    }
    return out;
}

double exact_mean_square(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return sum / static_cast<double>(to - from);
}

// The meter's reading against the exact mean square, in dB: the mean of
// its mean square after each of samples [from, to), fed every sample from
// the first, against the mean of those samples' squares.
template <typename Meter>
double reading_error_db(Meter meter, const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = 0; i < to; ++i) {
        logtable::update(meter, x[i]);
        if (i >= from) {
            sum += meter.value;
        }
    }
    return 10 * std::log10(sum / static_cast<double>(to - from) / exact_mean_square(x, from, to));
}

std::string signal_name(const testing::TestParamInfo<Signal>& info) { return info.param.name; }

// meter_rms at 8 kHz, from silence, at each shift whose time constant, 2^shift
// samples, lets a run settle: 8 time constants, then read over 2^18 samples
// or 4 time constants, whichever is more.
class MeanSquareReading : public testing::TestWithParam<Signal> {};

TEST_P(MeanSquareReading, IsTheExactMeanSquareAtEveryShiftThatSettles) {
    const Signal& s = GetParam();
    double worst = 0;
    int worst_shift = 0;
    for (int shift = 0; shift <= 16; ++shift) {
        const std::size_t settle = std::size_t{8} << shift;
        const std::size_t window = std::max(std::size_t{1} << 18, std::size_t{4} << shift);
        const std::vector<std::int16_t> x = samples_of(s, 8000, settle + window);
        logtable::MeanSquare meter;
        meter.shift = static_cast<std::uint8_t>(shift);
        const double error = reading_error_db(meter, x, settle, settle + window);
        EXPECT_LE(std::fabs(error), tolerance_db()) << "shift " << shift;
        if (std::fabs(error) > std::fabs(worst)) {
            worst = error;
            worst_shift = shift;
        }
    }
    std::printf("meter_rms %s, shifts 0 to 16: worst %+.3f dB (shift %d)\n", s.name, worst, worst_shift);
}

// From shift 17 up a run cannot settle (2^17 samples are 16 s at 8 kHz),
// and a reading that moves by less than a unit in a run is the integer it
// started on: a meter started at the level (the mean square of the
// window, rounded) reads, over 2^18 samples, within the README's figure
// (0.1 dB) or one unit of mean square of the exact one, whichever is
// more: it does not drift.
TEST_P(MeanSquareReading, StaysAtTheLevelAtEveryShiftTooSlowToSettle) {
    const Signal& s = GetParam();
    constexpr std::size_t window = std::size_t{1} << 18;
    const std::vector<std::int16_t> x = samples_of(s, 8000, window);
    const double exact = exact_mean_square(x, 0, window);
    const double allowed = std::max(std::log10(1 + 1 / exact) * 10, tolerance_db());
    double worst = 0;
    int worst_shift = 0;
    for (int shift = 17; shift < 32; ++shift) {
        logtable::MeanSquare meter;
        meter.shift = static_cast<std::uint8_t>(shift);
        meter.value = static_cast<std::uint32_t>(std::lround(exact));
        const double error = reading_error_db(meter, x, 0, window);
        EXPECT_LE(std::fabs(error), allowed) << "shift " << shift;
        if (std::fabs(error) > std::fabs(worst)) {
            worst = error;
            worst_shift = shift;
        }
    }
    std::printf("meter_rms %s, shifts 17 to 31 from the level: worst %+.3f dB (shift %d), %.3f dB allowed\n", s.name,
                worst, worst_shift, allowed);
}

INSTANTIATE_TEST_SUITE_P(Signals, MeanSquareReading, testing::ValuesIn(signals), signal_name);

struct Weighting {
    const char* name;
    double rate;
    double seconds;
};

constexpr Weighting weightings[] = {{"F8kHz", 8000, 0.125},  {"F16kHz", 16000, 0.125}, {"F40kHz", 40000, 0.125},
                                    {"S8kHz", 8000, 1.0},    {"S16kHz", 16000, 1.0},   {"S40kHz", 40000, 1.0}};

logtable::WeightedMeanSquare weighted(const Weighting& w) {
    const logtable::MeanSquareWeight weight = logtable::weight_for(w.rate, w.seconds);
    logtable::WeightedMeanSquare meter;
    meter.coefficient = weight.coefficient;
    meter.shift = weight.shift;
    return meter;
}

// meter_rms_tc with each weighting, from silence: 8 time constants, then
// read over the next 2^18 samples or 4 time constants, whichever is more.
class WeightedReading : public testing::TestWithParam<Signal> {};

TEST_P(WeightedReading, IsTheExactMeanSquareForFAndS) {
    const Signal& s = GetParam();
    for (const Weighting& w : weightings) {
        const auto constant = static_cast<std::size_t>(w.rate * w.seconds);
        const std::size_t settle = 8 * constant;
        const std::size_t window = std::max(std::size_t{1} << 18, 4 * constant);
        const std::vector<std::int16_t> x = samples_of(s, w.rate, settle + window);
        const double error = reading_error_db(weighted(w), x, settle, settle + window);
        EXPECT_LE(std::fabs(error), tolerance_db()) << w.name;
        std::printf("meter_rms_tc %s %s: %+.3f dB\n", w.name, s.name, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, WeightedReading, testing::ValuesIn(signals), signal_name);

// The fall after a full-scale 1 kHz tone of 8 time constants stops: the
// samples that each 10 dB of the first 70 takes, below the mean square of
// the tone's last sample, as a rate in dB a second.
template <typename Meter>
std::vector<double> fall_rates(Meter meter, double rate, double constant) {
    const Signal tone{"tone", Shape::sine, 0};
    const auto length = static_cast<std::size_t>(8 * constant);
    for (const std::int16_t sample : samples_of(tone, rate, length)) {
        logtable::update(meter, sample);
    }
    const double start = meter.value;
    std::vector<double> rates;
    long previous = 0;
    for (long n = 1; rates.size() < 7 && n < static_cast<long>(40 * constant); ++n) {
        logtable::update(meter, 0);
        const double below = -10 * std::log10(meter.value / start);  // inf at 0
        while (rates.size() < 7 && below >= 10.0 * static_cast<double>(rates.size() + 1)) {
            rates.push_back(10.0 * rate / static_cast<double>(n - previous));
            previous = n;
        }
    }
    return rates;
}

void expect_fall(const std::vector<double>& rates, double expected, const std::string& name) {
    ASSERT_EQ(rates.size(), 7u) << name << ": fell less than 70 dB in 40 time constants";
    std::string shown;
    for (std::size_t j = 0; j < rates.size(); ++j) {
        EXPECT_NEAR(rates[j] / expected, 1.0, fall_tolerance())
            << name << ": " << 10 * j << " to " << 10 * (j + 1) << " dB down, " << rates[j] << " dB/s";
        char rate[16];
        std::snprintf(rate, sizeof rate, " %.2f", rates[j]);
        shown += rate;
    }
    std::printf("%s: %.2f dB/s expected, each 10 dB:%s\n", name.c_str(), expected, shown.c_str());
}

TEST(WeightedFall, IsTheTimeConstantsRateOverSeventyDecibels) {
    for (const Weighting& w : weightings) {
        expect_fall(fall_rates(weighted(w), w.rate, w.rate * w.seconds), 10 * std::log10(std::exp(1.0)) / w.seconds,
                    std::string("meter_rms_tc ") + w.name);
    }
}

// meter_rms at 8 kHz with the shifts nearest F and S, and the ends of the
// range where a fall of 70 dB is quick to run.
TEST(MeanSquareFall, IsTheTimeConstantsRateOverSeventyDecibels) {
    for (const int shift : {4, 10, 13, 16}) {
        logtable::MeanSquare meter;
        meter.shift = static_cast<std::uint8_t>(shift);
        const double weight = std::ldexp(1.0, -shift);
        expect_fall(fall_rates(meter, 8000, 1.0 / weight), -10 * std::log10(1 - weight) * 8000,
                    "meter_rms shift " + std::to_string(shift));
    }
}

}  // namespace
