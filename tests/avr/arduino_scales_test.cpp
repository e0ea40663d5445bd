// SPDX-License-Identifier: MIT
// The scales of the Arduino library's README (analogRead() to x, dBFS from
// the library's table, a second reference), each proved by a sketch of
// tests/avr/scales built with arduino-builder against the library's zip
// and run on simavr (through adc_feed where it reads A0). The lines it
// sends must be those the README shows between "<!-- scale output: NAME
// -->" and "<!-- end scale output -->", and each must give the levels of
// the host library's log10precise and meter_offset for its x, which must
// be within the routine's error of 20·log10 of the scale it claims. The
// code the README shows for the recipe ("<!-- scale code: NAME -->") must
// be the sketch's, line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fed_signal.hpp"
#include "logtable/level_text.hpp"
#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"
#include "logtable/precise.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"
#include "uno_sketch.hpp"

namespace {

using testsupport::run_process;

const std::string source_dir = LOGTABLE_SOURCE_DIR;
const std::string readme_path = source_dir + "/firmware/arduino/README.md";

// log10precise's worst error over every pair (PreciseEveryPair), in dB; a
// difference of two levels errs by twice that at most.
constexpr double precise_error = 0.006;

double db(std::int16_t level) { return level / 256.0; }

std::string text(std::int16_t level) { return logtable::log10text(level).chars.data(); }

// The expected level of x against ref (x, ref > 0) within error of the
// formula, or the floor for x = 0.
void expect_level(std::int16_t level, double x, double ref, double error, const std::string& what) {
    if (x == 0) {
        EXPECT_EQ(level, logtable::level_floor) << what << ": silence stays the floor";
    } else {
        EXPECT_NEAR(db(level), 20 * std::log10(x / ref), error) << what;
    }
}

// What a line that begins with "HEAD: " must go on with, for the tables of
// the library's pair.
using Expected = std::string (*)(const std::string& head, const logtable::LookupTables& tables);

long number_after(const std::string& head, const std::string& word) {
    EXPECT_EQ(head.rfind(word, 0), 0u) << "a line of \"" << head << "\", not \"" << word << "N\"";
    return std::strtol(head.c_str() + word.size(), nullptr, 10);
}

// "CODE: LEVEL dB": x = 64 × code, 0 dB at code 1023 (db0 65472).
std::string analog_line(const std::string& head, const logtable::LookupTables& tables) {
    const long code = number_after(head, "");
    EXPECT_TRUE(code >= 0 && code <= 1023) << head;
    const std::int16_t level = logtable::log10precise(tables, static_cast<std::uint16_t>(code * 64));
    expect_level(level, double(code), 1023, precise_error, head + ", against code 1023");
    return text(level) + " dB";
}

// "sample S: LEVEL dBFS", x = |S| against 32768; "code C: LEVEL dBFS",
// x = 64 × C moved by the level of 64 × 1023, against code 1023.
std::string dbfs_line(const std::string& head, const logtable::LookupTables& tables) {
    if (head.rfind("sample ", 0) == 0) {
        const long sample = number_after(head, "sample ");
        EXPECT_TRUE(sample >= -32768 && sample <= 32767) << head;
        const std::int16_t level = logtable::log10precise(tables, static_cast<std::uint16_t>(std::labs(sample)));
        expect_level(level, double(std::labs(sample)), 32768, precise_error, head + ", dBFS");
        return text(level) + " dBFS";
    }
    const long code = number_after(head, "code ");
    EXPECT_TRUE(code >= 0 && code <= 1023) << head;
    const std::int16_t full_scale = logtable::log10precise(tables, 1023 * 64);
    const std::int16_t level = logtable::offset_level(logtable::log10precise(tables, static_cast<std::uint16_t>(code * 64)),
                                                      static_cast<std::int16_t>(-full_scale));
    expect_level(level, double(code), 1023, 2 * precise_error, head + ", dBFS of a code");
    return text(level) + " dBFS";
}

// "X: LEVEL dBFS, LEVEL dB re 4096, LEVEL dB SPL": against db0 32768,
// against the reference x = 4096 (the level less the reference's), and in
// dB SPL with the reference at 94.
std::string reference_line(const std::string& head, const logtable::LookupTables& tables) {
    const long x = number_after(head, "");
    EXPECT_TRUE(x >= 0 && x <= 65535) << head;
    const std::int16_t level = logtable::log10precise(tables, static_cast<std::uint16_t>(x));
    const std::int16_t reference = logtable::log10precise(tables, 4096);
    const std::int16_t against = logtable::offset_level(level, static_cast<std::int16_t>(-reference));
    const std::int16_t spl = logtable::offset_level(level, static_cast<std::int16_t>(94 * 256 - reference));
    expect_level(level, double(x), 32768, precise_error, head + ", dBFS");
    expect_level(against, double(x), 4096, 2 * precise_error, head + ", against 4096");
    if (x != 0) {
        EXPECT_NEAR(db(spl), 94 + 20 * std::log10(double(x) / 4096), 2 * precise_error) << head << ", dB SPL";
    } else {
        EXPECT_EQ(spl, logtable::level_floor) << head << ": silence stays the floor";
    }
    return text(level) + " dBFS, " + text(against) + " dB re 4096, " + text(spl) + " dB SPL";
}

struct Scale {
    const char* name;                 // NAME of the README's markers
    const char* sketch;               // its folder in tests/avr/scales
    long db0 = LOGTABLE_ARDUINO_DB0;  // the library's table
    long dbmax = LOGTABLE_ARDUINO_DBMAX;
    std::vector<std::string> fed;     // adc_feed's parts; none: simavr alone
    Expected expected = nullptr;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

class ArduinoScale : public testing::TestWithParam<Scale> {};

TEST_P(ArduinoScale, SketchPrintsTheReadmesLinesAndTheHostLevels) {
    const Scale& scale = GetParam();
    const std::string missing = avrtest::uno_sketch_missing(!scale.fed.empty());
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::string readme = testsupport::read_file(readme_path);
    const std::string name = scale.name;
    const std::vector<std::string> shown = avrtest::marked_lines(
        readme, "<!-- scale output: " + name + " -->", "<!-- end scale output -->", avrtest::BlankLines::left_out);
    const std::vector<std::string> code = avrtest::marked_lines(
        readme, "<!-- scale code: " + name + " -->", "<!-- end scale code -->", avrtest::BlankLines::left_out);
    ASSERT_FALSE(shown.empty()) << "no scale output " << name << " in the README";
    ASSERT_FALSE(code.empty()) << "no scale code " << name << " in the README";

    // The recipe's code is the sketch's.
    const std::filesystem::path sketch_dir = std::filesystem::path(AVR_TEST_DIR) / "scales" / scale.sketch;
    const std::string sketch = testsupport::read_file(sketch_dir / (std::string(scale.sketch) + ".ino"));
    std::vector<std::string> sketch_lines;
    {
        std::istringstream in(sketch);
        for (std::string line; std::getline(in, line);) {
            sketch_lines.push_back(trimmed(line));
        }
    }
    for (const std::string& line : code) {
        EXPECT_TRUE(std::find(sketch_lines.begin(), sketch_lines.end(), trimmed(line)) != sketch_lines.end())
            << "the README's line \"" << line << "\" is not the sketch's";
    }

    // The library from its zip in a scratch sketchbook, with the table the
    // README puts in for the recipe.
    const testsupport::ScratchDir home;
    const std::filesystem::path libraries = avrtest::unpack_library(home);
    if (scale.db0 != LOGTABLE_ARDUINO_DB0 || scale.dbmax != LOGTABLE_ARDUINO_DBMAX) {
        const std::string line = "logtable-c " + std::to_string(scale.db0) + " " + std::to_string(scale.dbmax);
        EXPECT_NE(readme.find(line), std::string::npos) << "the README does not say to run " << line;
        const auto generated = run_process({LOGTABLE_C_EXE, std::to_string(scale.db0), std::to_string(scale.dbmax)},
                                           libraries / "logtable" / "src");
        ASSERT_EQ(generated.exit_status, 0) << avrtest::describe(generated);
    }
    std::string elf;
    ASSERT_NO_FATAL_FAILURE(avrtest::build_for_uno(home, sketch_dir, elf));
    std::vector<std::string> run{"simavr", "-m", "atmega328p", "-f", "16000000", elf};
    if (!scale.fed.empty()) {
        run = {ADC_FEED_EXE, "atmega328p", "16000000", elf};
        run.insert(run.end(), scale.fed.begin(), scale.fed.end());
    }
    // A sketch that stops reading before the last code fed would keep
    // adc_feed waiting: a few seconds is many times a run.
    const auto ran = run_process(run, home.path(), {}, 30);
    ASSERT_EQ(ran.exit_status, 0) << avrtest::describe(ran);
    const std::vector<std::string> sent = avrtest::uart_lines(ran.err);

    EXPECT_EQ(sent, avrtest::sent_as_shown(shown)) << "the lines that the README shows";

    const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(scale.db0, scale.dbmax));
    std::vector<long> heads;
    for (const std::string& line : sent) {
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string head = line.substr(0, colon);
        EXPECT_EQ(line.substr(colon + 2), scale.expected(head, tables)) << line;
        heads.push_back(std::strtol(head.c_str(), nullptr, 10));
    }
    if (!scale.fed.empty()) {
        // Every code fed, in order, and no other: analogRead read them.
        const std::optional<std::vector<std::uint16_t>> codes = avrtest::fed_signal(scale.fed);
        ASSERT_TRUE(codes);
        EXPECT_EQ(heads, std::vector<long>(codes->begin(), codes->end())) << "the codes fed to A0";
    }
}

std::string scale_name(const testing::TestParamInfo<Scale>& info) { return info.param.sketch; }

// A full-scale sine of 12 codes a period: 0, 1023 and five codes between.
INSTANTIATE_TEST_SUITE_P(Readme, ArduinoScale,
                         testing::Values(Scale{"analog", "AnalogRead", 65472, 65472, {"tone:0:12:12"}, analog_line},
                                         Scale{"dbfs", "Dbfs", LOGTABLE_ARDUINO_DB0, LOGTABLE_ARDUINO_DBMAX, {},
                                               dbfs_line},
                                         Scale{"reference", "SecondReference", LOGTABLE_ARDUINO_DB0,
                                               LOGTABLE_ARDUINO_DBMAX, {}, reference_line}),
                         scale_name);

}  // namespace
