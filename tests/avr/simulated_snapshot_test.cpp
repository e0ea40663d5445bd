// SPDX-License-Identifier: MIT
// meter_snapshot (firmware/avr-gcc) on a simulated ATmega328P and
// ATtiny4313 (snapshot_test.c): for each helper, a timer interrupt updates
// its state from pseudo-random inputs while the main loop reads it 20,000
// times a byte at a time, then 20,000 times with meter_snapshot, each copy
// looked for among the last states that the interrupt made. Read a byte
// at a time, some copies are states the helper never had (so the run
// sees a torn read where there is one); with meter_snapshot none is. The
// cycles of a call and the flash are those of firmware/avr-gcc/README.md,
// and its program that samples in an interrupt builds as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;

// A helper of snapshot_test.c (SNAPSHOT_HELPER), the sources it links and
// the interrupt's period in cycles: some three times the longest update
// on the ATtiny4313 and more, so that the main loop runs between updates
// and a copy is among the recent states unless it was torn.
struct Helper {
    const char* name;
    int number;
    std::vector<std::string> sources;
    int period;
};

const std::vector<Helper> helpers{
    {"MeanSquare", 1, {"meter_rms.c", "meter_rms_step.S", "log10power.S"}, 997},
    {"MeanSquareWithATimeConstant", 2, {"meter_rms_tc.c", "log10power.S"}, 3989},
    {"Peak", 3, {"meter_peak.c"}, 499},
    {"HeldMaximum", 4, {"meter_peak.c"}, 499},
    {"Smoothing", 5, {"meter_smooth.c"}, 499},
    {"VuNeedle", 6, {"meter_vu.c"}, 12007},
};

constexpr unsigned long reads = 20000;  // SNAPSHOT_READS of each way

using Case = std::tuple<Part, Helper>;

std::string case_name(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
}

void PrintTo(const Case& c, std::ostream* out) { *out << std::get<1>(c).name << " on " << std::get<0>(c).name; }

// The README's "16 + 7 × n cycles" and the flash, between its markers.
struct Cost {
    long fixed = -1;
    long per_byte = -1;
    long flash = -1;
};

Cost published_cost() {
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const std::size_t from = readme.find("<!-- meter_snapshot cost -->");
    const std::size_t to = readme.find("<!-- end meter_snapshot cost -->");
    Cost cost;
    if (from == std::string::npos || to == std::string::npos) {
        return cost;
    }
    const std::string text = std::regex_replace(readme.substr(from, to - from), std::regex("\\s+"), " ");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("a call takes ([0-9]+) \\+ ([0-9]+) × n cycles"))) {
        cost.fixed = std::stol(m[1]);
        cost.per_byte = std::stol(m[2]);
    }
    if (std::regex_search(text, m, std::regex("its flash is ([0-9]+) bytes"))) {
        cost.flash = std::stol(m[1]);
    }
    return cost;
}

class SimulatedSnapshot : public testing::TestWithParam<Case> {};

TEST_P(SimulatedSnapshot, NoCopyIsTornWhereByteAtATimeReadsAre) {
    const auto& [part, helper] = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size")) {
        GTEST_SKIP() << "avr-gcc, avr-size or simavr is not installed";
    }
    const Cost cost = published_cost();
    ASSERT_GT(cost.fixed, 0) << "no call cycles in the README";
    ASSERT_GT(cost.flash, 0) << "no flash in the README";

    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> sources{std::string(AVR_TEST_DIR) + "/snapshot_test.c", firmware + "/meter_snapshot.S"};
    for (const std::string& source : helper.sources) {
        sources.push_back(firmware + "/" + source);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core, sources,
        {"SNAPSHOT_HELPER=" + std::to_string(helper.number), "SNAPSHOT_PERIOD=" + std::to_string(helper.period),
         "SNAPSHOT_READS=" + std::to_string(reads)},
        dir, lines));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "END");

    unsigned size = 0;
    unsigned long cycles = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "SIZE %2x CYCLES %4lx", &size, &cycles), 2) << lines[0];
    EXPECT_EQ(static_cast<long>(cycles), cost.fixed + cost.per_byte * static_cast<long>(size))
        << "cycles of a call for " << size << " bytes";

    unsigned long byte_updates = 0;
    unsigned long byte_torn = 0;
    unsigned long snapshot_updates = 0;
    unsigned long snapshot_torn = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "BYTES %8lx %8lx", &byte_updates, &byte_torn), 2) << lines[1];
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "SNAPSHOT %8lx %8lx", &snapshot_updates, &snapshot_torn), 2) << lines[2];
    std::printf("%s, %s (%u bytes): %lu of %lu readings torn a byte at a time, %lu with meter_snapshot "
                "(%lu and %lu updates)\n",
                part.name, helper.name, size, byte_torn, reads, snapshot_torn, byte_updates, snapshot_updates);
    // The interrupt ran all along: thousands of updates beside each way.
    EXPECT_GE(byte_updates, 1000u);
    EXPECT_GE(snapshot_updates, 1000u);
    EXPECT_GT(byte_torn, 0u) << "read a byte at a time, the state tears: else the run could not see a tear";
    EXPECT_EQ(snapshot_torn, 0u) << "copies by meter_snapshot that were none of the states";

    EXPECT_EQ(avrtest::firmware_bytes(part.core, "meter_snapshot.S", dir), cost.flash);
}

// The code of the fence of that language (```c, ```sh) between the
// README's markers "<!-- meter_snapshot program -->" and its end.
std::string fenced(const std::string& readme, const std::string& language) {
    const std::size_t from = readme.find("<!-- meter_snapshot program -->");
    const std::size_t to = readme.find("<!-- end meter_snapshot program -->");
    if (from == std::string::npos || to == std::string::npos) {
        return "";
    }
    std::istringstream in(readme.substr(from, to - from));
    std::string code;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            inside = !inside && line == "```" + language;
        } else if (inside) {
            code += line + "\n";
        }
    }
    return code;
}

TEST(SnapshotReadme, InterruptProgramBuildsAsWritten) {
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const std::string program = fenced(readme, "c");
    const std::string line = fenced(readme, "sh");
    ASSERT_NE(program.find("ISR("), std::string::npos) << "no program with an interrupt in the README";
    ASSERT_NE(line.find("avr-gcc"), std::string::npos) << "no build line in the README";

    // In a folder that holds the routines and the table, as the line
    // expects them.
    const testsupport::ScratchDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(AVR_GCC_FIRMWARE_DIR)) {
        std::filesystem::copy(entry.path(), dir.path() / entry.path().filename());
    }
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 65535), dir));
    testsupport::write_file(dir.path() / "app.c", program);
    const auto built = testsupport::run_process({"sh", "-e", "-c", line}, dir.path());
    EXPECT_EQ(built.exit_status, 0) << avrtest::describe(built);
    EXPECT_EQ(built.err, "") << "warnings";

    // And under the project's warnings, from the files the line names.
    std::vector<std::string> sources;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        if (word.size() > 2 && (word.substr(word.size() - 2) == ".c" || word.substr(word.size() - 2) == ".S")) {
            sources.push_back(word);
        }
    }
    EXPECT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc("atmega328p", sources, dir));
}

INSTANTIATE_TEST_SUITE_P(Helpers, SimulatedSnapshot,
                         testing::Combine(testing::ValuesIn(avrtest::parts),
                                          testing::ValuesIn(helpers)),
                         case_name);

}  // namespace
