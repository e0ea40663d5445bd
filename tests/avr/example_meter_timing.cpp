// SPDX-License-Identifier: MIT
#include "example_meter_timing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "readme_figures.hpp"
#include "simulation.hpp"

namespace avrtest {
namespace {

// The cycles of the work on each sample, from adc_feed's "PATH C:N ..."
// line (from a conversion's start to the next look at ADCSRA), in
// increasing order: the first conversion, started before the loop and the
// quickest (the start-up's look at ADCSRA follows at once), left out. Of
// the rest, every tick_samples-th ends a tick (the peak's level and, each
// line_ticks ticks, a line): the slowest of them.
struct SamplePaths {
    std::vector<long> sample;  // every sample that ends no tick
    std::vector<long> tick;    // the last sample of a tick that sends no line
};

SamplePaths sample_paths(const std::string& out, int tick_samples, int line_ticks) {
    std::vector<long> all;
    std::istringstream in(out.substr(out.rfind("PATH") + 4));
    std::string pair;
    while (in >> pair) {
        const std::size_t colon = pair.find(':');
        const long cycles = std::strtol(pair.substr(0, colon).c_str(), nullptr, 10);
        all.insert(all.end(), static_cast<std::size_t>(std::strtol(pair.c_str() + colon + 1, nullptr, 10)), cycles);
    }
    SamplePaths paths;
    if (all.size() < 2) {
        return paths;
    }
    all.erase(all.begin());
    const std::size_t ticks = all.size() / static_cast<std::size_t>(tick_samples);
    const std::size_t lines = ticks / static_cast<std::size_t>(line_ticks);
    const auto tick_from = all.end() - static_cast<std::ptrdiff_t>(ticks);
    paths.sample.assign(all.begin(), tick_from);
    paths.tick.assign(tick_from, all.end() - static_cast<std::ptrdiff_t>(lines));
    return paths;
}

// A number the README states: the first match's group 1 in its text with
// the lines joined (a comma in it dropped), or "" where nothing matches.
std::string stated(const std::string& readme, const std::string& pattern) {
    std::string text = readme;
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) {
        return "";
    }
    std::string number = m[1].str();
    number.erase(std::remove(number.begin(), number.end(), ','), number.end());
    return number;
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The peak and the held maximum as app.c's lines show them after the tone.
// Line k goes out after (k + 1) * line_ticks * tick_samples samples; the
// tone ends after the last code that is not silence. Let L be the highest
// peak shown: the peak has fallen 20 dB (to L - 20 dB or below) by the
// first line that shows it so, and not before the line before; the
// maximum still shows L on the last line that shows it, and no longer on
// the next. Both must meet IEC 60268-18 (20 dB in 1.7 s ± 0.3 s, held
// 1.0 s ± 0.5 s) at the rate of the run. Returns the 20 dB fall, the two
// lines' peaks interpolated (the fall is steady in dB), and the hold, the
// last line's time, in seconds; or nothing where the lines show no fall.
struct Ballistics {
    double fall = 0;
    double hold = 0;
};

std::optional<Ballistics> measured_ballistics(const std::vector<std::string>& sent, const std::vector<std::uint16_t>& codes,
                                              const MeterParameters& meter, double rate) {
    std::vector<double> peaks;
    std::vector<double> maxima;
    const std::regex figures(R"(\] \S+ dB RMS, (\S+) dB peak, (\S+) dB max$)");
    for (const std::string& line : sent) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(line, m, figures)) << line;
        peaks.push_back(m.empty() ? 0.0 : std::stod(m[1].str()));
        maxima.push_back(m.empty() ? 0.0 : std::stod(m[2].str()));
    }
    const auto last_tone = std::find_if(codes.rbegin(), codes.rend(), [](std::uint16_t code) { return code != 512; });
    if (peaks.empty() || last_tone == codes.rend()) {
        return std::nullopt;
    }
    const double tone_end = static_cast<double>(codes.rend() - last_tone);
    const double line_samples = meter.line_ticks * meter.tick_samples;
    const auto seconds_after_tone = [&](std::size_t k) { return (static_cast<double>(k + 1) * line_samples - tone_end) / rate; };
    const double loudest = *std::max_element(peaks.begin(), peaks.end());
    const std::size_t last_loudest = static_cast<std::size_t>(std::find(peaks.rbegin(), peaks.rend(), loudest) - peaks.rbegin());
    const std::size_t at_loudest = peaks.size() - 1 - last_loudest;
    std::size_t fallen = at_loudest;
    while (fallen < peaks.size() && peaks[fallen] > loudest - 20) {
        ++fallen;
    }
    std::size_t held = at_loudest;
    while (held + 1 < maxima.size() && maxima[held + 1] == loudest) {
        ++held;
    }
    if (fallen == peaks.size() || held + 1 == maxima.size() || fallen == 0) {
        ADD_FAILURE() << "the lines end before the peak has fallen 20 dB and the maximum has dropped";
        return std::nullopt;
    }
    EXPECT_LE(seconds_after_tone(fallen), 2.0) << "the peak had not fallen 20 dB by line " << fallen;
    EXPECT_GE(seconds_after_tone(fallen - 1), 1.4) << "the peak had fallen 20 dB by line " << fallen - 1;
    EXPECT_GE(seconds_after_tone(held), 0.5) << "the maximum no longer held after line " << held;
    EXPECT_LE(seconds_after_tone(held + 1), 1.5) << "the maximum still held on line " << held + 1;
    const double share = (peaks[fallen - 1] - (loudest - 20)) / (peaks[fallen - 1] - peaks[fallen]);
    return Ballistics{seconds_after_tone(fallen - 1) + share * line_samples / rate, seconds_after_tone(held)};
}

}  // namespace

void expect_sample_path(const std::string& out, const std::string& readme, const MeterParameters& meter) {
    const SamplePaths paths = sample_paths(out, meter.tick_samples, meter.line_ticks);
    ASSERT_FALSE(paths.sample.empty()) << "no PATH line from adc_feed";
    ASSERT_FALSE(paths.tick.empty());
    EXPECT_LE(paths.sample.back(), 130) << "cycles of the work on a sample";
    const std::string version = avrtest::avr_gcc_version();
    const auto row = avrtest::table_row(readme, "sample path: avr-gcc", version);
    const std::vector<double> sample{double(paths.sample.front()), double(paths.sample.back())};
    const std::vector<double> tick{double(paths.tick.front()), double(paths.tick.back())};
    if (row.empty()) {
        std::printf("avr-gcc %s, for which the README gives no row: %ld to %ld cycles a sample, %ld to %ld a tick\n",
                    version.c_str(), paths.sample.front(), paths.sample.back(), paths.tick.front(), paths.tick.back());
        return;
    }
    ASSERT_EQ(row.size(), 3u) << "the row of avr-gcc " << version;
    EXPECT_EQ(avrtest::numbers_in(row[1]), sample) << "cycles a sample";
    EXPECT_EQ(avrtest::numbers_in(row[2]), tick) << "cycles of a tick's last sample";
}

void expect_meter_timing(const std::string& report, const std::string& readme, const MeterParameters& meter,
                         const std::vector<std::string>& sent, const std::vector<std::uint16_t>& codes) {
    unsigned long long samples = 0;
    unsigned long long cycles = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "SAMPLES %llu CYCLES %llu", &samples, &cycles), 2) << report;
    ASSERT_GT(samples, 1u);
    const double rate = static_cast<double>(samples - 1) * 16e6 / static_cast<double>(cycles);
    const std::optional<Ballistics> measured = measured_ballistics(sent, codes, meter, rate);
    ASSERT_TRUE(measured);
    EXPECT_EQ(stated(readme, "a tick of ([0-9]+) samples"), std::to_string(meter.tick_samples));
    EXPECT_EQ(stated(readme, "a held maximum of ([0-9]+) ticks"), std::to_string(meter.hold_ticks));
    EXPECT_EQ(stated(readme, "a fall of ([0-9]+)/256 dB a tick"), std::to_string(meter.fall_per_tick));
    EXPECT_EQ(stated(readme, "RMS time constant of ([0-9]+) samples"), std::to_string(1 << meter.rms_shift));
    const std::string compiler = avrtest::avr_gcc_version();
    const std::vector<std::string> row = avrtest::table_row(readme, "meter timing", compiler);
    if (row.empty()) {
        std::cout << "the README gives no meter timing for avr-gcc " << compiler << ": " << rate
                  << " samples a second, maximum held " << measured->hold << " s, 20 dB fall " << measured->fall << " s\n";
        return;
    }
    ASSERT_EQ(row.size(), 6u) << "avr-gcc, rate, ticks, hold, fall, RMS time constant";
    const double tick = meter.tick_samples / rate;
    const struct {
        const char* what;
        double measured;
        int decimals;
    } figures[] = {{"samples a second", rate, 0},
                   {"ticks a second", 1 / tick, 1},
                   {"maximum held, s", measured->hold, 2},
                   {"peak's 20 dB fall, s", measured->fall, 2},
                   {"RMS time constant, s", (1 << meter.rms_shift) / rate, 3}};
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        const std::vector<double> numbers = avrtest::numbers_in(row[i + 1]);
        ASSERT_EQ(numbers.size(), 1u) << row[i + 1];
        EXPECT_EQ(fixed(numbers[0], figures[i].decimals), fixed(figures[i].measured, figures[i].decimals))
            << figures[i].what << " with avr-gcc " << compiler;
    }
}

}  // namespace avrtest
