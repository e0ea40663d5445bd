// SPDX-License-Identifier: MIT
// The meter examples, built and run exactly as their READMEs write them:
// the shell lines between "<!-- meter: NAME -->" and "<!-- end meter -->"
// run in a scratch directory that is also the home folder (path/to/examples
// and path/to/firmware read as the tree's examples and firmware folders,
// path/to/logtable-*.zip as the
// Arduino library's zip that the build made, the project's programs first
// on PATH). Every line that the program sends, "X: LEVEL dB", must give
// the host library's level (of the routine the example calls) and text of
// that x for the pair of the lines' logtable or logtable-c (the Arduino
// library's own pair where they run neither), and the lines must be those
// the README shows between
// "<!-- meter output: NAME -->" and "<!-- end meter output -->".
//
// The whole meters (app.c, the Meter sketch) read ADC0: their lines run
// the program with path/to/adc_feed, simavr with a signal fed to ADC0
// (adc_feed.cpp). Each line they send must be the one that a host model of
// the meter, built from the host library's models, makes of the same
// codes (the peak's level from log10precise). The meter of app.c shows a
// peak that never holds and a held maximum beside it: on the lines it sent
// after the tone, the peak must fall 20 dB in 1.7 s ± 0.3 s and the
// maximum hold for 1.0 s ± 0.5 s, as IEC 60268-18 asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fed_signal.hpp"
#include "logtable/inverse.hpp"
#include "logtable/level_text.hpp"
#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"

namespace {

// What the program sends: "X: LEVEL dB" for a list of x, or a meter's bar.
enum class Sends { levels, meter, volume };

// The routine whose levels a list of x shows.
enum class Routine { lookup, precise };

struct MeterExample {
    const char* name;    // the NAME of its markers
    const char* readme;  // in the source tree
    std::vector<const char*> needs;  // programs on PATH, and absolute paths
    bool arduino_library = false;    // uses the library's zip, and its pair by default
    Sends sends = Sends::levels;
    Routine routine = Routine::precise;
    bool states_path = false;        // its README gives the cycles of the work on a sample
    bool held_maximum = false;       // a peak with no hold and a held maximum (app.c), not one held peak;
                                     // its README gives their timing
};

void PrintTo(const MeterExample& example, std::ostream* out) { *out << example.name; }

const std::string source_dir = LOGTABLE_SOURCE_DIR;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The pair of the script's "logtable DB0 DBMAX" or "logtable-c DB0 DBMAX",
// also after "&&".
std::optional<logtable::TableParams> pair_of(const std::vector<std::string>& script) {
    for (const std::string& line : script) {
        for (std::size_t start = 0; start != std::string::npos;) {
            const std::size_t end = line.find("&&", start);
            std::istringstream words(line.substr(start, end == std::string::npos ? end : end - start));
            std::string program;
            long db0 = 0;
            long dbmax = 0;
            if (words >> program >> db0 >> dbmax && (program == "logtable" || program == "logtable-c")) {
                return logtable::make_params(db0, dbmax);
            }
            start = end == std::string::npos ? end : end + 2;
        }
    }
    return std::nullopt;
}

std::string program_dir(const char* exe) { return std::filesystem::path(exe).parent_path().string(); }

// The meter's parameters, as app.c defines them (the Meter sketch has the
// same, or its lines would not be the host meter's).
struct MeterParameters {
    int tick_samples = 0;
    int line_ticks = 0;
    std::uint16_t hold_ticks = 0;
    std::uint16_t fall_per_tick = 0;
    std::uint8_t rms_shift = 0;
};

MeterParameters app_parameters() {
    const std::string app = testsupport::read_file(source_dir + "/examples/avr-gcc/app.c");
    const auto defined = [&app](const char* name) {
        std::smatch m;
        const bool found = std::regex_search(app, m, std::regex(std::string("#define ") + name + " ([0-9]+)"));
        EXPECT_TRUE(found) << "app.c defines no " << name;
        return found ? std::stoi(m[1].str()) : 0;
    };
    return {defined("TICK_SAMPLES"), defined("LINE_TICKS"), static_cast<std::uint16_t>(defined("HOLD_TICKS")),
            static_cast<std::uint16_t>(defined("FALL_PER_TICK")), static_cast<std::uint8_t>(defined("RMS_SHIFT"))};
}

// The meter of app.c and of the Meter sketch, on the host: app.c's peak
// never holds and its held maximum, fed the peak, drops to it when the hold
// is over; the sketch's one peak holds and then falls.
std::vector<std::string> meter_lines(const std::vector<std::uint16_t>& codes, const logtable::LookupTables& tables,
                                     const MeterParameters& meter, bool held_maximum) {
    logtable::MeanSquare mean_square{0, 0, meter.rms_shift};
    logtable::PeakHold peak{INT16_MIN, 0, held_maximum ? std::uint16_t{0} : meter.hold_ticks, meter.fall_per_tick};
    logtable::PeakHold maximum{INT16_MIN, 0, meter.hold_ticks, logtable::peak_drop};
    std::uint16_t largest = 0;
    int samples = 0;
    int ticks = 0;
    std::vector<std::string> lines;
    for (const std::uint16_t code : codes) {
        const int sample = code * 64 - 32768;  // left-adjusted, less mid-scale
        logtable::update(mean_square, static_cast<std::int16_t>(sample));
        largest = std::max(largest, static_cast<std::uint16_t>(std::abs(sample)));
        if (++samples == meter.tick_samples) {
            samples = 0;
            const std::int16_t shown = logtable::update(peak, logtable::log10precise(tables, largest));
            const std::int16_t held = logtable::update(maximum, shown);
            largest = 0;
            if (++ticks == meter.line_ticks) {
                ticks = 0;
                const std::int16_t rms = logtable::log10power(tables, mean_square.value);
                lines.push_back("[" + logtable::meter_bar(rms, shown) + "] " + logtable::log10text(rms).chars.data() + " dB RMS, " +
                                logtable::log10text(shown).chars.data() + " dB peak" +
                                (held_maximum ? std::string(", ") + logtable::log10text(held).chars.data() + " dB max" : ""));
            }
        }
    }
    return lines;
}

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

// The work on a sample (the sample's mean square, its magnitude against
// the tick's largest, the count of the tick) takes 130 cycles at most, and
// the README's table for the avr-gcc installed gives the fewest and most,
// and those of a tick's last sample; another compiler's are printed.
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

// The parts of the signal on the script's adc_feed line: the words after
// the firmware.
std::vector<std::string> fed_parts(const std::vector<std::string>& script) {
    for (const std::string& line : script) {
        if (line.find("adc_feed ") != std::string::npos) {
            std::istringstream words(line);
            std::vector<std::string> all{std::istream_iterator<std::string>(words), {}};
            return all.size() > 4 ? std::vector<std::string>(all.begin() + 4, all.end()) : std::vector<std::string>{};
        }
    }
    return {};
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

// The meter's timing at the sample rate of a run ("SAMPLES N CYCLES C":
// the conversions and the cycles from the first one's start to the last
// one's, at 16 MHz), against its README: the meter's parameters in the
// sentence before the table ("a tick of 96 samples, a held maximum of 100
// ticks and a fall of 30/256 dB a tick, and an RMS time constant of 1024
// samples") against app.c's, and the row of the table after "<!-- meter
// timing -->" for the avr-gcc installed (rate, ticks a second, the
// maximum's hold and the peak's 20 dB fall as the lines measured them,
// RMS time constant) against the run's, to the digits given.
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

class MeterExampleRun : public testing::TestWithParam<MeterExample> {};

// The Volume sketch's lines, "TEXT dB (Y): x X, S -> R": the text of the
// setting Y, its x from log10inverse (the host model, and the exact
// db0 * 10^(Y / 5120) rounded to nearest), and S scaled by it, (S * X) /
// 32768 rounded down and held within 16 bits.
void expect_volume_lines(const std::vector<std::string>& sent, const logtable::TableParams& params) {
    ASSERT_FALSE(sent.empty());
    const logtable::InverseConstants constants = logtable::inverse_constants();
    for (const std::string& line : sent) {
        char text[16] = {};
        int y = 0;
        unsigned x = 0;
        int s = 0;
        int r = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15s dB (%d): x %u, %d -> %d", text, &y, &x, &s, &r), 5) << line;
        EXPECT_EQ(std::string(text), std::string(logtable::log10text(static_cast<std::int16_t>(y)).chars.data())) << line;
        EXPECT_EQ(x, logtable::log10inverse(constants, params.db0, static_cast<std::int16_t>(y))) << line;
        const double exact = params.db0 * std::pow(10.0, y / 5120.0);
        EXPECT_EQ(x, static_cast<unsigned>(std::min(65535.0, std::floor(exact + 0.5)))) << line;
        const long product = (static_cast<long>(s) * static_cast<long>(x)) >> 15;
        EXPECT_EQ(r, std::max(-32768L, std::min(32767L, product))) << line;
    }
}

TEST_P(MeterExampleRun, PrintsTheHostLevelsAsTheReadmeShows) {
    const MeterExample& example = GetParam();
    for (const char* need : example.needs) {
        if (need[0] == '\0') {
            GTEST_SKIP() << "adc_feed was not built: simavr's library is not installed (libsimavr-dev)";
        }
        if (need[0] == '/' ? !std::filesystem::exists(need) : !testsupport::on_path(need)) {
            GTEST_SKIP() << need << " is not installed";
        }
    }
    const std::string readme = testsupport::read_file(source_dir + "/" + example.readme);
    const std::string name = example.name;
    const std::vector<std::string> script = avrtest::marked_lines(readme, "<!-- meter: " + name + " -->",
                                                                  "<!-- end meter -->", avrtest::BlankLines::kept);
    const std::vector<std::string> shown = avrtest::marked_lines(
        readme, "<!-- meter output: " + name + " -->", "<!-- end meter output -->", avrtest::BlankLines::kept);
    ASSERT_FALSE(script.empty()) << "no meter lines in " << example.readme;
    ASSERT_FALSE(shown.empty()) << "no meter output in " << example.readme;
    const std::optional<logtable::TableParams> named = pair_of(script);
    const std::optional<logtable::TableParams> params =
        named || !example.arduino_library ? named
                                          : logtable::make_params(LOGTABLE_ARDUINO_DB0, LOGTABLE_ARDUINO_DBMAX);
    ASSERT_TRUE(params) << "the lines run neither logtable nor logtable-c with a valid pair";

    std::string shell = "PATH='" + program_dir(LOGTABLE_EXE) + ":" + program_dir(LOGTABLE_C_EXE) +
                        "':\"$PATH\"\nexport HOME=\"$PWD\"\n";
    for (const std::string& line : script) {
        const std::string zip = std::filesystem::path(LOGTABLE_ARDUINO_ZIP).parent_path().string() + "/logtable-";
        shell += replace_all(replace_all(replace_all(replace_all(line, "path/to/examples", source_dir + "/examples"),
                                                         "path/to/firmware", source_dir + "/firmware"),
                                             "path/to/logtable-", zip),
                             "path/to/adc_feed", ADC_FEED_EXE) +
                 "\n";
    }
    const testsupport::ScratchDir dir;
    const auto ran = testsupport::run_process({"sh", "-e", "-c", shell}, dir.path(), {}, 120);
    ASSERT_EQ(ran.exit_status, 0) << avrtest::describe(ran);

    const std::vector<std::string> sent = avrtest::uart_lines(ran.err);
    EXPECT_EQ(sent, avrtest::sent_as_shown(shown)) << "the lines that the README shows";

    const logtable::LookupTables tables = logtable::make_lookup_tables(*params);
    if (example.sends == Sends::meter) {
        const std::optional<std::vector<std::uint16_t>> codes = avrtest::fed_signal(fed_parts(script));
        ASSERT_TRUE(codes) << "no signal on the lines' adc_feed";
        const MeterParameters meter = app_parameters();
        EXPECT_EQ(sent, meter_lines(*codes, tables, meter, example.held_maximum)) << "the lines of the host model of the meter";
        if (example.held_maximum) {
            expect_meter_timing(ran.out.substr(ran.out.rfind("SAMPLES ")), readme, meter, sent, *codes);
        }
        if (example.states_path) {
            expect_sample_path(ran.out, readme, meter);
        }
        return;
    }
    if (example.sends == Sends::volume) {
        expect_volume_lines(sent, *params);
        return;
    }
    for (const std::string& line : sent) {
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const long x = std::strtol(line.substr(0, colon).c_str(), nullptr, 10);
        ASSERT_TRUE(x >= 0 && x <= 0xFFFF) << line;
        const auto at = static_cast<std::uint16_t>(x);
        const std::int16_t level = example.routine == Routine::precise ? logtable::log10precise(tables, at)
                                                                       : logtable::log10lookup(tables, at);
        EXPECT_EQ(line.substr(colon + 2), std::string(logtable::log10text(level).chars.data()) + " dB")
            << "x = " << x;
    }
}

// Where the Debian package puts the library (the lines for it skip
// without it).
constexpr const char* installed_library = "/usr/share/arduino/libraries/logtable/library.properties";

std::string example_name(const testing::TestParamInfo<MeterExample>& info) {
    return replace_all(info.param.name, "-", "_");
}

INSTANTIATE_TEST_SUITE_P(Examples, MeterExampleRun,
                         testing::Values(MeterExample{"avra", "examples/avr/README.md", {"avra", "simavr"}},
                                         MeterExample{"arduino-ide",
                                                      "firmware/arduino/README.md",
                                                      {"unzip", "arduino-builder", "simavr",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true},
                                         MeterExample{"arduino-mk",
                                                      "firmware/arduino/README.md",
                                                      {"unzip", "make", "avr-gcc", "simavr",
                                                       "/usr/share/arduino/Arduino.mk",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true},
                                         MeterExample{"arduino-pair",
                                                      "firmware/arduino/README.md",
                                                      {"unzip", "arduino-builder", "simavr",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true},
                                         MeterExample{"avr-gcc-meter",
                                                      "examples/avr-gcc/README.md",
                                                      {"avr-gcc", ADC_FEED_EXE},
                                                      false,
                                                      Sends::meter,
                                                      Routine::precise,
                                                      true,
                                                      true},
                                         MeterExample{"arduino-volume",
                                                      "examples/arduino/README.md",
                                                      {"unzip", "arduino-builder", "simavr",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true,
                                                      Sends::volume},
                                         MeterExample{"arduino-meter",
                                                      "examples/arduino/README.md",
                                                      {"unzip", "arduino-builder", ADC_FEED_EXE,
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true,
                                                      Sends::meter}),
                         example_name);

// The lines for the library that the Debian package installed: they can
// only pass where it is, so they are not in the default test preset's
// suite (CMakePresets.json leaves InstalledPackage/ out) but in the
// installed-package preset's, which .ci/fresh-machine.sh runs after
// installing the package.
INSTANTIATE_TEST_SUITE_P(InstalledPackage, MeterExampleRun,
                         testing::Values(MeterExample{"arduino-package",
                                                      "firmware/arduino/README.md",
                                                      {"arduino-builder", "simavr", installed_library},
                                                      true},
                                         MeterExample{"arduino-mk-package",
                                                      "firmware/arduino/README.md",
                                                      {"make", "avr-gcc", "simavr", installed_library,
                                                       "/usr/share/arduino/Arduino.mk"},
                                                      true}),
                         example_name);

}  // namespace
