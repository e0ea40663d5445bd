// SPDX-License-Identifier: MIT
// The AutoGain sketch of the Arduino library, built from the library's zip
// with arduino-builder and run on simavr through adc_feed: a second of
// silence, a 310 Hz tone 30 dB below full scale for three, 24 dB louder
// for one, back for three, and a second of silence. Held to figures worked
// out here from the fed codes: each line's input level against the exact
// exponential mean square of 20 ms at the line's sample; on the steady
// tone the gain within 0.1 dB of the target less that level and the
// output's level within 0.2 dB of the target; the gain's rises at the
// release rate and its fall at the attack rate, within 10 %; and no rise
// in silence, below the squelch. The line that the examples' README shows
// is one of the sketch's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fed_signal.hpp"
#include "process.hpp"
#include "simulation.hpp"
#include "uno_sketch.hpp"

namespace {

using testsupport::run_process;

constexpr long line_samples = 960;
constexpr double target = -10;
constexpr double attack = 200;   // dB a second
constexpr double release = 20;   // dB a second
constexpr double squelch = -60;

struct Line {
    double in, gain, out;
};

TEST(AutoGainSketch, HoldsTheLevelAtTheTargetAtTheRatesSet) {
    const std::string missing = avrtest::uno_sketch_missing(true);
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const testsupport::ScratchDir home;
    const std::filesystem::path libraries = avrtest::unpack_library(home);
    std::string elf;
    ASSERT_NO_FATAL_FAILURE(avrtest::build_for_uno(home, libraries / "logtable" / "examples" / "AutoGain", elf));

    const std::vector<std::string> parts = {"silence:9615", "tone:-27:31:28845", "tone:-3:31:9615",
                                            "tone:-27:31:28845", "silence:9615"};
    std::vector<std::string> run = {ADC_FEED_EXE, "atmega328p", "16000000", elf};
    run.insert(run.end(), parts.begin(), parts.end());
    const auto ran = run_process(run, home.path(), {}, 120);
    ASSERT_EQ(ran.exit_status, 0) << avrtest::describe(ran);
    unsigned long fed = 0, cycles = 0;
    const std::size_t at = ran.out.find("SAMPLES ");
    ASSERT_NE(at, std::string::npos) << ran.out;
    ASSERT_EQ(std::sscanf(ran.out.c_str() + at, "SAMPLES %lu CYCLES %lu", &fed, &cycles), 2) << ran.out;
    const double rate = static_cast<double>(fed - 1) * 16e6 / static_cast<double>(cycles);
    EXPECT_NEAR(rate / (16e6 / 128 / 13), 1.0, 0.001) << "the ADC converts freely at 16 MHz / 128";
    const double line_seconds = line_samples / rate;

    const std::vector<std::string> sent = avrtest::uart_lines(ran.err);
    const std::string readme = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/examples/arduino/README.md");
    const std::string marker = "<!-- AutoGain output -->\n```\n";
    const std::size_t shown = readme.find(marker);
    ASSERT_NE(shown, std::string::npos) << "no " << marker << " in the examples' README";
    const std::size_t from = shown + marker.size();
    const std::string line = readme.substr(from, readme.find('\n', from) - from);
    EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << "the README's line " << line;

    std::vector<Line> printed;
    for (const std::string& text : sent) {
        Line l{};
        ASSERT_EQ(std::sscanf(text.c_str(), "in %lf dB, gain %lf dB, out %lf dB", &l.in, &l.gain, &l.out), 3) << text;
        printed.push_back(l);
    }
    const auto codes = avrtest::fed_signal(parts);
    ASSERT_TRUE(codes.has_value());
    ASSERT_EQ(printed.size(), codes->size() / line_samples);

    // The input's level at each line's last sample, from the codes.
    const double w = -std::expm1(-1.0 / (rate * 0.020));
    std::vector<double> expected_in;
    double mean_square = 0;
    for (std::size_t n = 0; n < codes->size(); ++n) {
        const double x = ((*codes)[n] - 512.0) * 64;
        mean_square += (x * x - mean_square) * w;
        if ((n + 1) % line_samples == 0) {
            expected_in.push_back(mean_square > 0 ? 10 * std::log10(mean_square / (32768.0 * 32768.0)) : -128);
        }
    }
    // The lines of each part: its first and one past its last.
    const auto line_of = [](double seconds) { return static_cast<std::size_t>(seconds * 9615 / line_samples); };
    const std::size_t quiet1 = line_of(1), loud = line_of(4), quiet2 = line_of(5), silence = line_of(8);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string which = "line " + std::to_string(i + 1);
        if (expected_in[i] > -80) {
            EXPECT_NEAR(printed[i].in, expected_in[i], 0.05) << which << ": the input's level";
        }
        // Steady: a second and a half into a tone.
        const bool steady = (i >= quiet1 + 15 && i < loud) || (i >= loud + 3 && i < quiet2) || (i >= quiet2 + 15 && i < silence);
        if (steady) {
            EXPECT_NEAR(printed[i].gain, target - expected_in[i], 0.1) << which << ": the gain";
            EXPECT_NEAR(printed[i].out, target, 0.2) << which << ": the output's level";
        }
        std::printf("%s: in %.2f (%.2f) gain %.2f out %.2f\n", which.c_str(), printed[i].in, expected_in[i],
                    printed[i].gain, printed[i].out);
    }
    // The first silence holds the gain where it starts, 0 dB.
    for (std::size_t i = 0; i < quiet1; ++i) {
        EXPECT_EQ(printed[i].gain, 0.0) << "line " << i + 1;
    }
    // The rises: from the first line off the gain before them to the last
    // before the settled one, at the release rate.
    const auto rise_rate = [&](std::size_t start, std::size_t to) {
        std::size_t first = start;
        while (first < to && printed[first].gain <= printed[start - 1].gain + 0.5) {
            ++first;
        }
        std::size_t last = first;
        while (last + 1 < to && printed[last + 1].gain < printed[to - 1].gain - 0.5) {
            ++last;
        }
        EXPECT_GT(last, first + 3) << "a ramp of several lines from line " << start + 1;
        return (printed[last].gain - printed[first].gain) / (static_cast<double>(last - first) * line_seconds);
    };
    const double first_rise = rise_rate(quiet1, loud);
    const double second_rise = rise_rate(quiet2, silence);
    EXPECT_NEAR(first_rise / release, 1.0, 0.1) << first_rise << " dB/s";
    EXPECT_NEAR(second_rise / release, 1.0, 0.1) << second_rise << " dB/s";
    // The fall takes 24 dB / 200 dB/s = 0.12 s: the first line after the
    // step, 0.0998 s or less after it, is on the way; the one after that
    // has arrived.
    const double before = printed[loud - 1].gain;
    const double after = printed[loud + 2].gain;
    const double step_seconds = static_cast<double>((loud + 1) * line_samples - 4 * 9615) / rate;
    const double fall = (before - printed[loud].gain) / step_seconds;
    EXPECT_NEAR(fall / attack, 1.0, 0.1) << fall << " dB/s over the first " << step_seconds << " s";
    EXPECT_NEAR(printed[loud + 1].gain, after, 0.1) << "arrived 0.2 s after the step";
    EXPECT_NEAR(before - after, 24, 0.1);
    // Silence: below the squelch from a few lines in, the gain holds.
    for (std::size_t i = silence + 3; i < printed.size(); ++i) {
        ASSERT_LT(expected_in[i], squelch) << "line " << i + 1;
        EXPECT_EQ(printed[i].gain, printed[silence + 2].gain) << "line " << i + 1;
    }
    std::printf("AutoGain: rises at %.2f and %.2f dB/s (release %.0f), falls at %.1f dB/s (attack %.0f)\n", first_rise,
                second_rise, release, fall, attack);
}

}  // namespace
