// SPDX-License-Identifier: MIT
// The text routines of the examples on simulated parts, in avra's syntax
// and in C for avr-gcc: every one of the 65,536 levels, from -32768 up,
// through log10text, against the host's logtable::log10text; and the
// fewest and most cycles of a call against the figures that the examples
// READMEs publish.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "process.hpp"
#include "simulation.hpp"

namespace {

enum class Toolchain { avra, avr_gcc };

// A build of a test program that sends the text of every level, one line
// each with the cycles of the call (rcall and ret included, in hex), then
// "TEXT FF MM BB" (the fewest and most cycles of a call, and the calls
// whose returned length was wrong, in hex)
// and "END NNNNNN" (the number of texts): examples/avr/lookup_test.inc by
// avra, or tests/avr/lookup_test.c with examples/avr-gcc/log10text.c by
// avr-gcc, each with LT_TEXT.
struct TextBuild {
    const char* name;
    Toolchain toolchain;
    const char* core;          // simavr -m, avr-gcc -mmcu
    const char* avra_program;  // in examples/avr
    // As the READMEs publish them: for avra's routine counted from the
    // instruction timings, for the C one measured (they are avr-gcc 5.4's).
    int fewest_cycles;
    int most_cycles;
    bool cycles_counted;  // every call's cycles as the README counts them
};

// The cycles of a call of log10text.asm, rcall and ret included, as
// examples/avr/README.md counts them from the text that the level gives.
int counted_cycles(int level) {
    const int scaled = 100 * level + 128;
    const int n = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
    const int whole = (n < 0 ? -n : n) / 100;
    const int hundredths = (n < 0 ? -n : n) % 100;
    int cycles = 72 + 4 * (whole % 100 / 10) + 4 * (hundredths / 10);
    cycles += whole >= 10 ? 1 : 0;   // a tens digit
    cycles += whole >= 100 ? 4 : 0;  // a hundreds digit
    cycles += ((level < 0 ? -level : level) & 0xFF) == 0xFF ? 1 : 0;  // the hundredths carry
    if (level < 0) {
        cycles += n != 0 ? 8 : 6;
    }
    return cycles;
}

void PrintTo(const TextBuild& build, std::ostream* out) { *out << build.name; }

std::string build_name(const testing::TestParamInfo<TextBuild>& info) { return info.param.name; }

class SimulatedText : public testing::TestWithParam<TextBuild> {};

TEST_P(SimulatedText, EveryLevelMatchesTheHostText) {
    const TextBuild& build = GetParam();
    const testsupport::ScratchDir dir;
    const logtable::TableParams params = *logtable::make_params(2048, 65535);
    std::string program = "program.hex";
    if (build.toolchain == Toolchain::avra) {
        if (!avrtest::avra_and_simavr_present()) {
            GTEST_SKIP() << "avra or simavr is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(params, dir));
        ASSERT_NO_FATAL_FAILURE(
            avrtest::assemble(std::string(AVR_EXAMPLE_DIR) + "/" + build.avra_program, dir, {"LT_TEXT"}));
    } else {
        if (!avrtest::avr_gcc_and_simavr_present()) {
            GTEST_SKIP() << "avr-gcc or simavr is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
        const std::string tests = AVR_TEST_DIR;
        const std::string examples = AVR_GCC_EXAMPLE_DIR;
        ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
            build.core,
            {tests + "/lookup_test.c", tests + "/lookup_timing.S", examples + "/log10lookup.S",
             examples + "/log10text.c"},
            dir, {"LT_TEXT"}));
        program = "program.elf";
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(build.core, dir, lines, program));

    constexpr std::size_t levels = 65536;
    ASSERT_EQ(lines.size(), levels + 2) << (lines.empty() ? "" : lines.back());
    int wrong = 0;
    int miscounted = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        const int level = static_cast<int>(i) - 32768;
        const std::string expected = logtable::log10text(static_cast<std::int16_t>(level)).chars.data();
        const std::string& line = lines[i];
        const std::size_t space = line.rfind(' ');
        const std::string text = line.substr(0, space);
        if (text != expected && ++wrong <= 10) {
            ADD_FAILURE() << "level " << level << ": routine \"" << line << "\", host \"" << expected << "\"";
        }
        const long cycles = space == std::string::npos ? -1 : std::strtol(line.c_str() + space + 1, nullptr, 16);
        if (build.cycles_counted && cycles != counted_cycles(level) && ++miscounted <= 10) {
            ADD_FAILURE() << "level " << level << ": " << cycles << " cycles, counted " << counted_cycles(level);
        }
    }
    EXPECT_EQ(wrong, 0) << "levels whose text differs from the host's";
    EXPECT_EQ(miscounted, 0) << "calls whose cycles differ from the count";

    char expected_summary[32];
    std::snprintf(expected_summary, sizeof expected_summary, "TEXT %02X %02X 00", build.fewest_cycles,
                  build.most_cycles);
    EXPECT_EQ(lines[levels], expected_summary) << "fewest and most cycles of a call, wrong lengths";
    EXPECT_EQ(lines[levels + 1], "END 010000");
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SimulatedText,
    testing::Values(TextBuild{"avra_ATmega328P", Toolchain::avra, "atmega328p", "lookup_test.asm", 72, 153, true},
                    TextBuild{"avra_ATtiny4313", Toolchain::avra, "attiny4313", "lookup_test_tiny.asm", 72, 153,
                              true},
                    TextBuild{"avr_gcc_ATmega328P", Toolchain::avr_gcc, "atmega328p", nullptr, 61, 186, false},
                    TextBuild{"avr_gcc_ATtiny4313", Toolchain::avr_gcc, "attiny4313", nullptr, 112, 237, false}),
    build_name);

}  // namespace
