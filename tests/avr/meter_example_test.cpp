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
// (adc_feed.cpp). Each line they send must be the one that the host model
// of the meter makes of the same codes (example_meter_model.hpp), and the
// timing of app.c's meter must be the standard's and its README's
// (example_meter_timing.hpp). The Volume sketch's lines are held to the
// host models and the exact level (example_volume.hpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "example_meter_model.hpp"
#include "example_meter_timing.hpp"
#include "example_volume.hpp"
#include "fed_signal.hpp"
#include "logtable/level_text.hpp"
#include "logtable/lookup.hpp"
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

class MeterExampleRun : public testing::TestWithParam<MeterExample> {};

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
        const avrtest::MeterParameters meter = avrtest::app_parameters();
        EXPECT_EQ(sent, avrtest::meter_lines(*codes, tables, meter, example.held_maximum))
            << "the lines of the host model of the meter";
        if (example.held_maximum) {
            avrtest::expect_meter_timing(ran.out.substr(ran.out.rfind("SAMPLES ")), readme, meter, sent, *codes);
        }
        if (example.states_path) {
            avrtest::expect_sample_path(ran.out, readme, meter);
        }
        return;
    }
    if (example.sends == Sends::volume) {
        avrtest::expect_volume_lines(sent, *params);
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
