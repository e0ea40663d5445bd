// SPDX-License-Identifier: MIT
// The meter helpers of firmware/avr-gcc (meter_peak, meter_smooth,
// meter_rms) on a simulated ATmega328P and ATtiny4313: every case of
// meter_sequences.h, its whole sequence through the helper on the part
// (meter_helpers_test.c), each result against the host model
// (logtable/meter.hpp, and logtable/power.hpp for the level of the mean
// square) fed the same values; the fewest and most cycles of a call, over
// the cases of each helper, against the figures that
// firmware/avr-gcc/README.md publishes (readme_figures.hpp); and the
// flash of each helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "logtable/power.hpp"
#include "meter_sequences.h"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

struct Cycles {
    long fewest;
    long most;
};

bool operator==(const Cycles& a, const Cycles& b) { return a.fewest == b.fewest && a.most == b.most; }

std::ostream& operator<<(std::ostream& out, const Cycles& c) { return out << c.fewest << " to " << c.most; }

// A part, and its column in the README's table of the helpers' cost:
// cycles of a call, rcall and ret included, fewest and most over the cases
// of meter_sequences.h; and the flash of each helper's object (-Os), the
// routines it calls not counted.
using avrtest::Part;
using avrtest::part_name;

// The fewest and most cycles in the part's cell of a row of the README's
// table of the helpers (simulated_helper.hpp).
Cycles published_cycles(const Part& part, const std::string& label) {
    const std::vector<double> n = avrtest::helper_figure(part, label);
    return n.size() >= 2 ? Cycles{static_cast<long>(n[0]), static_cast<long>(n[1])} : Cycles{-1, -1};
}

long published_flash(const Part& part, const std::string& label) {
    const std::vector<double> n = avrtest::helper_figure(part, label);
    return n.empty() ? -1 : static_cast<long>(n[0]);
}

// The values of a sequence, as the program walks it.
std::vector<std::int16_t> values_of(const meter_segment* sequence) {
    meter_signal signal;
    meter_start(&signal, sequence);
    std::vector<std::int16_t> values;
    std::int16_t value = 0;
    while (meter_next(&signal, &value) != 0) {
        values.push_back(value);
    }
    return values;
}

// What the host model gives for each value of the case, as the program
// sends it (hex, upper case: four digits a level, eight a mean square).
std::vector<std::string> model_lines(const meter_case& test, const logtable::LookupTables& tables) {
    char text[24];
    std::vector<std::string> lines;
    if (test.helper == METER_RMS) {
        logtable::MeanSquare mean_square{0, 0, static_cast<std::uint8_t>(test.first)};
        for (std::int16_t sample : values_of(meter_sample_sequence)) {
            logtable::update(mean_square, sample);
            std::snprintf(text, sizeof text, "%08lX %04X", static_cast<unsigned long>(mean_square.value),
                          static_cast<unsigned>(static_cast<std::uint16_t>(logtable::log10power(tables, mean_square.value))));
            lines.emplace_back(text);
        }
        return lines;
    }
    logtable::PeakHold peak{INT16_MIN, 0, test.first, test.second};
    logtable::Smoothing smooth{INT16_MIN, static_cast<std::uint8_t>(test.first), static_cast<std::uint8_t>(test.second)};
    for (std::int16_t level : values_of(meter_level_sequence)) {
        const std::int16_t out = test.helper == METER_PEAK     ? logtable::update(peak, level)
                                 : test.helper == METER_SMOOTH ? logtable::update(smooth, level)
                                                               : logtable::offset_level(level, static_cast<std::int16_t>(test.first));
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(static_cast<std::uint16_t>(out)));
        lines.emplace_back(text);
    }
    return lines;
}

class SimulatedMeterHelpers : public testing::TestWithParam<Part> {};

TEST_P(SimulatedMeterHelpers, EveryResultMatchesTheHostModel) {
    const Part& part = GetParam();
    if (const std::string why = avrtest::helper_tools_missing(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const testsupport::ScratchDir dir;
    const std::string tests = AVR_TEST_DIR;
    const std::string examples = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core,
        {tests + "/meter_helpers_test.c", examples + "/meter_peak.c", examples + "/meter_smooth.c",
         examples + "/meter_rms.c", examples + "/log10power.S"},
        {}, dir, lines));
    const logtable::LookupTables tables = logtable::make_lookup_tables(avrtest::helper_pair());

    std::map<int, Cycles> cycles;  // by helper, over its cases
    Cycles rms_level{0xFFFF, 0};
    std::size_t at = 0;
    for (unsigned number = 0; number < METER_CASES; ++number) {
        const meter_case test = meter_cases[number];
        const std::vector<std::string> expected = model_lines(test, tables);
        int wrong = 0;
        for (std::size_t i = 0; i < expected.size(); ++i, ++at) {
            ASSERT_LT(at, lines.size()) << "the program stopped in case " << number;
            if (lines[at] != expected[i] && ++wrong <= 5) {
                ADD_FAILURE() << "case " << number << ", value " << i << ": part " << lines[at] << ", model "
                              << expected[i];
            }
        }
        EXPECT_EQ(wrong, 0) << "results of case " << number << " that differ from the model";
        ASSERT_LT(at, lines.size());
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "CASE %02X ", number);
        const std::string& summary = lines[at++];
        ASSERT_EQ(summary.rfind(prefix, 0), 0u) << summary;
        char* end = nullptr;
        const long fewest = std::strtol(summary.c_str() + 8, &end, 16);
        const long most = std::strtol(end, &end, 16);
        if (test.helper == METER_RMS) {
            rms_level.fewest = std::min(rms_level.fewest, std::strtol(end, &end, 16));
            rms_level.most = std::max(rms_level.most, std::strtol(end, &end, 16));
        }
        const auto found = cycles.find(test.helper);
        if (found == cycles.end()) {
            cycles[test.helper] = {fewest, most};
        } else {
            found->second = {std::min(found->second.fewest, fewest), std::max(found->second.most, most)};
        }
    }
    ASSERT_LT(at, lines.size());
    // The cycles of a call run from the first of its rcall to the end of
    // its ret, which the README's Cycles gives: a routine that only
    // returns takes the two.
    const std::string readme = std::regex_replace(avrtest::readme("firmware/avr-gcc/README.md"), std::regex("\\s+"), " ");
    std::smatch rule;
    ASSERT_TRUE(std::regex_search(readme, rule, std::regex("The `rcall` takes ([0-9]+) cycles and the `ret` ([0-9]+)")))
        << "no cycles of rcall and ret in the README";
    char end_line[16];
    std::snprintf(end_line, sizeof end_line, "END %02X %04X", static_cast<unsigned>(METER_CASES),
                  static_cast<unsigned>(std::stoi(rule[1]) + std::stoi(rule[2])));
    EXPECT_EQ(lines[at], end_line) << "the cases, and the cycles of a call of a routine that only returns";

    if (!avrtest::helper_figures_published()) {
        std::printf("avr-gcc %s, for which firmware/avr-gcc/README.md gives no figures: peak %ld to %ld, "
                    "smooth %ld to %ld, mean square %ld to %ld, RMS level %ld to %ld cycles\n",
                    avrtest::avr_gcc_version().c_str(), cycles[METER_PEAK].fewest, cycles[METER_PEAK].most,
                    cycles[METER_SMOOTH].fewest, cycles[METER_SMOOTH].most, cycles[METER_RMS].fewest,
                    cycles[METER_RMS].most, rms_level.fewest, rms_level.most);
        return;
    }
    EXPECT_EQ(cycles[METER_PEAK], published_cycles(part, "`meter_peak_update`, cycles"));
    EXPECT_EQ(cycles[METER_SMOOTH], published_cycles(part, "`meter_smooth_update`, cycles (shifts 0 to 15)"));
    EXPECT_EQ(cycles[METER_RMS], published_cycles(part, "`meter_rms_update`, cycles (shifts 0 to 31)"));
    EXPECT_EQ(rms_level, published_cycles(part, "`meter_rms_level`, cycles (silence: the fewest)"));
    EXPECT_EQ(avrtest::firmware_bytes(part.core, "meter_peak.c", dir), published_flash(part, "`meter_peak.c`, flash"));
    EXPECT_EQ(avrtest::firmware_bytes(part.core, "meter_smooth.c", dir), published_flash(part, "`meter_smooth.c`, flash"));
    EXPECT_EQ(avrtest::firmware_bytes(part.core, "meter_rms.c", dir), published_flash(part, "`meter_rms.c`, flash"));
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedMeterHelpers,
                         testing::ValuesIn(avrtest::parts),
                         part_name);

}  // namespace
