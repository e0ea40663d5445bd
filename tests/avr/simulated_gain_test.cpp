// SPDX-License-Identifier: MIT
// log10gain.c on a simulated ATmega328P and ATtiny4313, built by avr-gcc
// (gain_test.c): every y from -32768 to 32767 against the host model, y as
// a sample scaled by its gain against floor(y * gain / 65536) held within
// 16 bits, and the fewest and most cycles and the flash against the README
// for the avr-gcc installed (another compiler's are printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/inverse.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulated_program.hpp"
#include "simulation.hpp"

namespace {

using namespace avrtest;

// The key of the README's table of figures. It carries the version of the installed avr-gcc, so
// cycles and flash are compared only with figures taken from that same compiler; for another
// version the lookup finds no row.
std::string figures_marker() { return "log10gain: avr-gcc " + avr_gcc_version(); }

class SimulatedGain : public testing::TestWithParam<Target> {};

TEST_P(SimulatedGain, EveryYGivesTheHostGain) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    // A fatal failure inside a helper returns from that helper alone; the macro ends the test here
    // too, so no missing or stale program gets simulated.
    ASSERT_NO_FATAL_FAILURE(build_with_avr_gcc(target.chip.core,
                                               {std::string(AVR_TEST_DIR) + "/gain_test.c", firmware + "/log10gain.c"}, dir));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(simulate(target.chip.core, dir, lines, "program.elf"));
    const auto table = logtable::gain_table();
    const auto constants = logtable::inverse_constants();
    int seen = 0;
    int wrong = 0;
    int fewest = 100000;
    int most = 0;
    for (const std::string& line : lines) {
        // A result line is y, gain, scaled sample and cycles in hex: 4 + 6 + 4 + 4 digits and
        // three separators make 21 characters, with fields at 0, 5, 12 and 17. Lines of another
        // length are passed over, and the count of lines after the loop shows if results are
        // short.
        if (line.size() != 21) {
            continue;
        }
        const int y_bits = hex_field(line, 0, 4);
        const int gain = hex_field(line, 5, 6);
        const int scaled_bits = hex_field(line, 12, 4);
        const int cycles = hex_field(line, 17, 4);
        ASSERT_TRUE(y_bits >= 0 && gain >= 0 && scaled_bits >= 0 && cycles >= 0) << line;
        // The fields are two's complement bits: FFFF is 65535, less 65536 gives -1.
        const int y = y_bits >= 0x8000 ? y_bits - 0x10000 : y_bits;
        const int scaled = scaled_bits >= 0x8000 ? scaled_bits - 0x10000 : scaled_bits;
        const auto expected = logtable::log10gain(table, constants, static_cast<std::int16_t>(y));
        // The floor matters below zero: y = -1 with gain 32768 is -0.5, which gives -1 where
        // truncation would give 0. A 16-bit y by a 24-bit gain fits a double exactly.
        const double product = std::floor(static_cast<double>(y) * static_cast<double>(gain) / 65536.0);
        // A gain above 65536 can pass 16 bits: y = 32767 with gain 131072 gives 65534, held at
        // 32767.
        const int held = static_cast<int>(std::max(-32768.0, std::min(32767.0, product)));
        // The && counts a line only once it has mismatched, and every mismatch counts, though just
        // the first ten are printed.
        if ((static_cast<std::uint32_t>(gain) != expected || scaled != held) && ++wrong <= 10) {
            ADD_FAILURE() << "y=" << y << ": gain " << gain << ", host " << expected << "; scaled " << scaled
                          << ", expected " << held;
        }
        fewest = std::min(fewest, cycles);
        most = std::max(most, cycles);
        ++seen;
    }
    EXPECT_EQ(seen, 0x10000) << "lines";
    EXPECT_EQ(wrong, 0);
    const long flash = firmware_bytes(target.chip.core, "log10gain.c", dir);
    const std::string text = readme("firmware/avr-gcc/README.md");
    // Without a table for this compiler the figures are printed and the test ends without a
    // failure, the gains having been checked already.
    if (table_row(text, figures_marker(), "").empty()) {
        std::printf("avr-gcc %s, %s: log10gain %d to %d cycles, log10gain.c %ld bytes (no README table for it)\n",
                    avr_gcc_version().c_str(), target.chip.name, fewest, most, flash);
        return;
    }
    const std::vector<std::string> head = table_row(text, figures_marker(), "");
    const std::vector<std::string> cycles_row = table_row(text, figures_marker(), "`log10gain`, cycles");
    const std::vector<std::string> flash_row = table_row(text, figures_marker(), "`log10gain.c`, flash");
    // Column 0 holds the row labels, so the search starts at 1, for a heading that begins with the
    // part's name.
    for (std::size_t c = 1; c < head.size(); ++c) {
        if (head[c].rfind(target.chip.name, 0) == 0) {
            // A row can be shorter than the heading, so both lengths are checked before the cells
            // are indexed.
            ASSERT_GT(cycles_row.size(), c);
            ASSERT_GT(flash_row.size(), c);
            EXPECT_EQ(numbers_in(cycles_row[c]), (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}));
            EXPECT_EQ(numbers_in(flash_row[c]), std::vector<double>{static_cast<double>(flash)});
            return;
        }
    }
    ADD_FAILURE() << "no column for " << target.chip.name << " after <!-- " << figures_marker() << " -->";
}

// The parts are picked by position, so reordering targets changes which ones run here.
INSTANTIATE_TEST_SUITE_P(Parts, SimulatedGain, testing::Values(targets[2], targets[3]), name_of_target);

}  // namespace
