// SPDX-License-Identifier: MIT
// The stack that the C routines of firmware/avr-gcc take on a simulated
// ATmega328P and ATtiny4313 (stack_test.c: the bytes below the stack
// pointer painted before each call, the deepest one changed found after
// it), against the rows "`NAME`, stack" of the README's tables of the
// helpers' cost (and meter_weighting's and meter_agc's) and "VERSION stack" of log10text's, for the avr-gcc
// installed (another compiler's figures are printed, not checked).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;

// A group of stack_test.c (STACK_GROUP), its sources and the routines it
// reports.
struct Group {
    const char* name;
    int number;
    std::vector<std::string> sources;
    std::vector<std::string> routines;
};

const std::vector<Group> groups{
    {"PeakSmoothingMeanSquareBarText",
     1,
     {"log10text.c", "meter_bar.c", "meter_peak.c", "meter_smooth.c", "meter_rms.c", "log10power.S"},
     {"meter_peak_update", "meter_smooth_update", "meter_rms_update", "meter_rms_level", "meter_bar", "log10text"}},
    {"TimeConstantAndVu",
     2,
     {"meter_rms_tc.c", "meter_vu.c", "log10power.S"},
     {"meter_rms_tc_update", "meter_rms_tc_level", "meter_vu_update"}},
    {"Weighting", 3, {"meter_weighting.c"}, {"meter_weighting_update"}},
    {"SoundLevel",
     4,
     {"meter_sound_level.c", "meter_weighting.c", "meter_weighting_step.S", "meter_time_weighting_step.S", "meter_leq.c",
      "log10power.S"},
     {"meter_sound_level_update"}},
    {"AutomaticGain", 5, {"meter_agc.c", "log10gain.c"}, {"meter_agc_update", "meter_agc_apply"}},
};

// Every group on both parts.
std::vector<std::tuple<Part, Group>> cases() {
    std::vector<std::tuple<Part, Group>> all;
    for (const Group& group : groups) {
        for (const Part& part : avrtest::parts) {
            all.emplace_back(part, group);
        }
    }
    return all;
}

using Case = std::tuple<Part, Group>;

std::string case_name(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
}

void PrintTo(const Case& c, std::ostream* out) { *out << std::get<1>(c).name << " on " << std::get<0>(c).name; }

// The README's cell for a routine's stack: log10text's table has a row a
// compiler, the helpers' a table a compiler.
std::vector<std::string> published_row(const std::string& readme, const std::string& routine) {
    const std::string version = avrtest::avr_gcc_version();
    if (routine == "log10text") {
        return avrtest::table_row(readme, "log10text cost: avr-gcc", version + " stack");
    }
    if (routine == "meter_weighting_update") {
        return avrtest::table_row(readme, "meter_weighting cost: avr-gcc " + version, "`" + routine + "`, stack");
    }
    if (routine.rfind("meter_agc_", 0) == 0) {
        return avrtest::table_row(readme, "meter_agc: avr-gcc " + version, "`" + routine + "`, stack");
    }
    if (routine == "meter_sound_level_update") {
        return avrtest::table_row(readme, "meter_sound_level cost: avr-gcc " + version, "`" + routine + "`, stack");
    }
    return avrtest::table_row(readme, "meter helpers: avr-gcc " + version, "`" + routine + "`, stack");
}

class SimulatedStack : public testing::TestWithParam<Case> {};

TEST_P(SimulatedStack, IsTheReadmesRow) {
    const auto& [part, group] = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> sources{std::string(AVR_TEST_DIR) + "/stack_test.c"};
    for (const std::string& source : group.sources) {
        sources.push_back(firmware + "/" + source);
    }
    // The smallest table 2 (dbmax 1280), so that each group fits the ATtiny4313.
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 1280), dir));
    ASSERT_NO_FATAL_FAILURE(
        avrtest::build_with_avr_gcc(part.core, sources, dir, {"STACK_GROUP=" + std::to_string(group.number)},
                                    {"-ffunction-sections", "-Wl,--gc-sections"}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(part.core, dir, lines, "program.elf"));
    ASSERT_EQ(lines.size(), group.routines.size() + 1);
    EXPECT_EQ(lines.back(), "END");

    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    for (std::size_t i = 0; i < group.routines.size(); ++i) {
        const std::string& routine = group.routines[i];
        unsigned bytes = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), (routine + " %2x").c_str(), &bytes), 1) << lines[i];
        // At least the return address; a routine that ran off into the
        // static data would read as all of it.
        EXPECT_GE(bytes, 2u) << routine;
        EXPECT_LT(bytes, 128u) << routine;
        const std::vector<std::string> row = published_row(readme, routine);
        if (row.empty()) {
            std::printf("avr-gcc %s, for which the README gives no figure: %s on the %s, %u bytes of stack\n",
                        avrtest::avr_gcc_version().c_str(), routine.c_str(), part.name, bytes);
            continue;
        }
        ASSERT_GT(row.size(), part.column) << routine;
        EXPECT_EQ(avrtest::numbers_in(row[part.column]), std::vector<double>{double(bytes)})
            << routine << " on the " << part.name << ", bytes of stack";
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, SimulatedStack, testing::ValuesIn(cases()), case_name);

}  // namespace
