// The text routines of the examples on simulated parts: every one of the
// 65,536 levels, from -32768 up, through log10text, against the host's
// logtable::log10text; and the cycles of a call against the figures that
// the examples README publishes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "process.hpp"
#include "simulation.hpp"

namespace {

// A build of a test program that sends the text of every level, one line
// each, then "TEXT FF MM BB" (the fewest and most cycles of a call, rcall
// and ret included, and the calls whose returned length was wrong, in hex)
// and "END NNNNNN" (the number of texts).
struct TextBuild {
    const char* name;
    const char* simavr_core;  // simavr -m
    const char* program;      // in examples/avr, assembled with LT_TEXT
    int fewest_cycles;        // as published, counted from the instruction timings
    int most_cycles;
};

void PrintTo(const TextBuild& build, std::ostream* out) { *out << build.name; }

std::string build_name(const testing::TestParamInfo<TextBuild>& info) { return info.param.name; }

class SimulatedText : public testing::TestWithParam<TextBuild> {};

TEST_P(SimulatedText, EveryLevelMatchesTheHostText) {
    if (!avrtest::avra_and_simavr_present()) {
        GTEST_SKIP() << "avra or simavr is not installed";
    }
    const TextBuild& build = GetParam();
    const testsupport::ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate(*logtable::make_params(2048, 65535), dir));
    ASSERT_NO_FATAL_FAILURE(
        avrtest::assemble(std::string(AVR_EXAMPLE_DIR) + "/" + build.program, dir, {"LT_TEXT"}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(build.simavr_core, dir, lines));

    constexpr std::size_t levels = 65536;
    ASSERT_EQ(lines.size(), levels + 2) << (lines.empty() ? "" : lines.back());
    int wrong = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        const int level = static_cast<int>(i) - 32768;
        const std::string expected = logtable::log10text(static_cast<std::int16_t>(level)).chars.data();
        if (lines[i] != expected && ++wrong <= 10) {
            ADD_FAILURE() << "level " << level << ": routine \"" << lines[i] << "\", host \"" << expected << "\"";
        }
    }
    EXPECT_EQ(wrong, 0) << "levels whose text differs from the host's";

    char expected_summary[32];
    std::snprintf(expected_summary, sizeof expected_summary, "TEXT %02X %02X 00", build.fewest_cycles,
                  build.most_cycles);
    EXPECT_EQ(lines[levels], expected_summary) << "fewest and most cycles of a call, wrong lengths";
    EXPECT_EQ(lines[levels + 1], "END 010000");
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SimulatedText,
    testing::Values(TextBuild{"avra_ATmega328P", "atmega328p", "lookup_test.asm", 72, 153},
                    TextBuild{"avra_ATtiny4313", "attiny4313", "lookup_test_tiny.asm", 72, 153}),
    build_name);

}  // namespace
