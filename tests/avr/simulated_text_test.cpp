// SPDX-License-Identifier: MIT
// The text routines on simulated parts, in avra's syntax
// and in C for avr-gcc: every one of the 65,536 levels, from -32768 up,
// through log10text, against the host's logtable::log10text with every
// compiler; and the fewest and most cycles of a call and the routine's
// flash against the figures that the firmware's READMEs publish: for avra's
// routine, its instructions' count; for the C one, what the avr-gcc of each
// release the README names makes of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "files.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "register_promise.hpp"
#include "simulation.hpp"

namespace {

enum class Toolchain { avra, avr_gcc };

// A build of a test program that sends the text of every level, one line
// each with the cycles of the call (rcall and ret included, in hex), then
// "TEXT FF MM BB" (the fewest and most cycles of a call, and the calls
// whose returned length was wrong, in hex; the C program gives the cycles
// in four digits), for avra "KEPT NNNNNN MMMMMMMM" (the calls that kept
// the registers that the README's table promises and pushed nothing, and
// the registers that some call changed) and "END NNNNNN" (the number of
// texts):
// tests/avr/lookup_test.inc by avra, or tests/avr/lookup_test.c with
// firmware/avr-gcc/log10text.c by avr-gcc, each with LT_TEXT.
struct TextBuild {
    const char* name;
    Toolchain toolchain;
    const char* core;          // simavr -m, avr-gcc -mmcu
    const char* avra_program;  // in tests/avr
    std::size_t column;        // of the part in the README's table of costs
};

// The README's figures for a build, as numbers: each row's cell for the
// build's part. For avr-gcc, the rows of the compiler that is installed
// ("5.4 cycles a call"); none when the README has none for it.
struct Published {
    std::vector<double> cycles;  // fewest, most
    std::vector<double> flash;   // words for avra, bytes for avr-gcc
};

Published published(const TextBuild& build, const std::string& compiler) {
    const bool avra = build.toolchain == Toolchain::avra;
    const std::string text = avrtest::readme(avra ? "firmware/avr/README.md" : "firmware/avr-gcc/README.md");
    const std::string marker = avra ? "log10text cost: avra" : "log10text cost: avr-gcc";
    const std::string prefix = avra ? "" : compiler + " ";
    const auto cycles = avrtest::table_row(text, marker, prefix + "cycles a call");
    const auto flash = avrtest::table_row(text, marker, prefix + "flash");
    Published figures;
    if (cycles.size() > build.column && flash.size() > build.column) {
        figures.cycles = avrtest::numbers_in(cycles[build.column]);
        figures.flash = avrtest::numbers_in(flash[build.column]);
    }
    return figures;
}

// The cycles of a call of log10text.asm, rcall and ret included, as
// firmware/avr/README.md counts them from the text that the level gives.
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
        std::vector<std::string> defines = avrtest::promise_defines(avrtest::promise_of("log10text.asm"));
        defines.emplace_back("LT_TEXT");
        ASSERT_NO_FATAL_FAILURE(avrtest::assemble(std::string(AVR_TEST_DIR) + "/" + build.avra_program, dir, defines));
    } else {
        if (!avrtest::avr_gcc_and_simavr_present()) {
            GTEST_SKIP() << "avr-gcc or simavr is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
        const std::string tests = AVR_TEST_DIR;
        const std::string examples = AVR_GCC_FIRMWARE_DIR;
        ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
            build.core,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", examples + "/log10lookup.S",
             examples + "/log10text.c"},
            dir, {"LT_TEXT"}));
        program = "program.elf";
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(build.core, dir, lines, program));
    const bool avra = build.toolchain == Toolchain::avra;
    const std::string compiler = avra ? "" : avrtest::avr_gcc_version();
    const Published figures = published(build, compiler);
    if (avra) {
        ASSERT_EQ(figures.cycles.size(), 2U) << "no cycles for log10text.asm in firmware/avr/README.md";
    }

    constexpr std::size_t levels = 65536;
    ASSERT_EQ(lines.size(), levels + (avra ? 3 : 2)) << (lines.empty() ? "" : lines.back());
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
        if (avra && cycles != counted_cycles(level) && ++miscounted <= 10) {
            ADD_FAILURE() << "level " << level << ": " << cycles << " cycles, counted " << counted_cycles(level);
        }
    }
    EXPECT_EQ(wrong, 0) << "levels whose text differs from the host's";
    EXPECT_EQ(miscounted, 0) << "calls whose cycles differ from the count";

    unsigned fewest = 0;
    unsigned most = 0;
    unsigned wrong_lengths = 0;
    ASSERT_EQ(std::sscanf(lines[levels].c_str(), "TEXT %x %x %x", &fewest, &most, &wrong_lengths), 3)
        << lines[levels];
    EXPECT_EQ(wrong_lengths, 0U) << "calls whose returned length was wrong";
    if (avra) {
        unsigned kept = 0;
        unsigned long changed = 0;
        ASSERT_EQ(std::sscanf(lines[levels + 1].c_str(), "KEPT %x %lx", &kept, &changed), 2) << lines[levels + 1];
        EXPECT_EQ(changed, 0UL) << "registers that log10text must keep and changed: "
                                << avrtest::register_list(static_cast<std::uint32_t>(changed));
        EXPECT_EQ(kept, levels) << "calls that changed a register they must keep or wrote below their return address";
    }
    EXPECT_EQ(lines.back(), "END 010000");
    if (figures.cycles.empty()) {
        std::printf("avr-gcc %s, for which firmware/avr-gcc/README.md gives no figures: %u to %u cycles a call, "
                    "%ld bytes\n",
                    compiler.c_str(), fewest, most, avrtest::symbol_bytes(dir, {"log10text"}));
        return;
    }
    EXPECT_EQ(figures.cycles, (std::vector<double>{double(fewest), double(most)}))
        << "the fewest and most cycles of a call" << (avra ? "" : " with avr-gcc " + compiler);
    if (!avra) {
        EXPECT_EQ(figures.flash, std::vector<double>{double(avrtest::symbol_bytes(dir, {"log10text"}))})
            << "bytes of log10text with avr-gcc " << compiler;
    }
}

// log10text.c calls nothing, on either kind of part: a compiler that made
// a library call of its arithmetic (a multiply on a part without one)
// would leave that name undefined in its object.
TEST(Log10textC, CallsNoLibraryCode) {
    if (!testsupport::on_path("avr-gcc") || !testsupport::on_path("avr-nm")) {
        GTEST_SKIP() << "avr-gcc or binutils-avr is not installed";
    }
    for (const char* core : {"atmega328p", "attiny4313"}) {
        const testsupport::ScratchDir dir;
        const auto compiled = testsupport::run_process(
            {"avr-gcc", std::string("-mmcu=") + core, "-Os", "-c", "-o", "log10text.o",
             std::string(AVR_GCC_FIRMWARE_DIR) + "/log10text.c"},
            dir.path());
        ASSERT_EQ(compiled.exit_status, 0) << avrtest::describe(compiled);
        const auto undefined = testsupport::run_process({"avr-nm", "-u", "log10text.o"}, dir.path());
        ASSERT_EQ(undefined.exit_status, 0) << avrtest::describe(undefined);
        EXPECT_EQ(undefined.out, "") << core << ": log10text.o needs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SimulatedText,
    testing::Values(TextBuild{"avra_ATmega328P", Toolchain::avra, "atmega328p", "lookup_test.asm", 1},
                    TextBuild{"avra_ATtiny4313", Toolchain::avra, "attiny4313", "lookup_test_tiny.asm", 1},
                    TextBuild{"avr_gcc_ATmega328P", Toolchain::avr_gcc, "atmega328p", nullptr, 1},
                    TextBuild{"avr_gcc_ATtiny4313", Toolchain::avr_gcc, "attiny4313", nullptr, 2}),
    build_name);

}  // namespace
