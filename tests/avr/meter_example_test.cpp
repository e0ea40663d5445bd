// SPDX-License-Identifier: MIT
// The meter examples, built and run exactly as their READMEs write them:
// the shell lines between "<!-- meter: NAME -->" and "<!-- end meter -->"
// run in a scratch directory that is also the home folder (path/to/examples
// read as the tree's examples folder, path/to/logtable-*.zip as the
// Arduino library's zip that the build made, the project's programs first
// on PATH). Every line that the program sends, "X: LEVEL dB", must give
// the host library's lookup and text of that x for the pair of the lines'
// logtable or logtable-c (the Arduino library's own pair where they run
// neither), and the lines must be those the README shows between
// "<!-- meter output: NAME -->" and "<!-- end meter output -->".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "logtable/lookup.hpp"
#include "process.hpp"
#include "simulation.hpp"

namespace {

struct MeterExample {
    const char* name;    // the NAME of its markers
    const char* readme;  // below examples/
    std::vector<const char*> needs;  // programs on PATH, and absolute paths
    bool arduino_library = false;    // uses the library's zip, and its pair by default
};

void PrintTo(const MeterExample& example, std::ostream* out) { *out << example.name; }

const std::string examples_dir = std::filesystem::path(AVR_EXAMPLE_DIR).parent_path().string();

// The lines between the start marker and the next end marker, code fences
// left out.
std::vector<std::string> marked_lines(const std::string& text, const std::string& start, const std::string& end) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == start) {
            inside = true;
        } else if (inside && line == end) {
            break;
        } else if (inside && line.rfind("```", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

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

class MeterExampleRun : public testing::TestWithParam<MeterExample> {};

TEST_P(MeterExampleRun, PrintsTheHostLevelsAsTheReadmeShows) {
    const MeterExample& example = GetParam();
    for (const char* need : example.needs) {
        if (need[0] == '/' ? !std::filesystem::exists(need) : !testsupport::on_path(need)) {
            GTEST_SKIP() << need << " is not installed";
        }
    }
    const std::string readme = testsupport::read_file(examples_dir + "/" + example.readme);
    const std::string name = example.name;
    const std::vector<std::string> script = marked_lines(readme, "<!-- meter: " + name + " -->", "<!-- end meter -->");
    const std::vector<std::string> shown =
        marked_lines(readme, "<!-- meter output: " + name + " -->", "<!-- end meter output -->");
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
        shell += replace_all(replace_all(line, "path/to/examples", examples_dir), "path/to/logtable-", zip) + "\n";
    }
    const testsupport::ScratchDir dir;
    const auto ran = testsupport::run_process({"sh", "-e", "-c", shell}, dir.path(), {}, 120);
    ASSERT_EQ(ran.exit_status, 0) << avrtest::describe(ran);

    const std::vector<std::string> sent = avrtest::uart_lines(ran.err);
    std::vector<std::string> shown_sent;
    for (const std::string& line : shown) {
        shown_sent.push_back(line.size() > 1 && line.back() == '.' ? line.substr(0, line.size() - 1) : line);
    }
    EXPECT_EQ(sent, shown_sent) << "the lines that the README shows";

    const logtable::LookupTables tables = logtable::make_lookup_tables(*params);
    for (const std::string& line : sent) {
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const long x = std::strtol(line.substr(0, colon).c_str(), nullptr, 10);
        ASSERT_TRUE(x >= 0 && x <= 0xFFFF) << line;
        const std::int16_t level = logtable::log10lookup(tables, static_cast<std::uint16_t>(x));
        EXPECT_EQ(line.substr(colon + 2), std::string(logtable::log10text(level).chars.data()) + " dB")
            << "x = " << x;
    }
}

std::string example_name(const testing::TestParamInfo<MeterExample>& info) {
    return replace_all(info.param.name, "-", "_");
}

INSTANTIATE_TEST_SUITE_P(Examples, MeterExampleRun,
                         testing::Values(MeterExample{"avra", "avr/README.md", {"avra", "simavr"}},
                                         MeterExample{"avr-gcc", "avr-gcc/README.md", {"avr-gcc", "simavr"}},
                                         MeterExample{"arduino-ide",
                                                      "arduino/README.md",
                                                      {"unzip", "arduino-builder", "simavr",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true},
                                         MeterExample{"arduino-mk",
                                                      "arduino/README.md",
                                                      {"unzip", "make", "avr-gcc", "simavr",
                                                       "/usr/share/arduino/Arduino.mk",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true},
                                         MeterExample{"arduino-pair",
                                                      "arduino/README.md",
                                                      {"unzip", "arduino-builder", "simavr",
                                                       "/usr/share/arduino/hardware/arduino/avr/cores/arduino"},
                                                      true}),
                         example_name);

}  // namespace
