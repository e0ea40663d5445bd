// SPDX-License-Identifier: MIT
// log10gain's host model against the exact gain, 65536 * 10^(y / 5120) in
// double precision held within 0 to 2^24 - 1, for every y: the worst error
// in units of Q8.16 and relative to the gain, against the README's table;
// the ends; and the tables of log10gain.c, which must be the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "process.hpp"
#include "logtable/inverse.hpp"
#include "readme_figures.hpp"

namespace {

// y counts 1/256 dB, so 20 dB is 5120 and a y of 5120 gives 655360. Nothing is held here: callers
// hold the result to gain_top themselves.
double exact_gain(int y) { return 65536.0 * std::pow(10.0, y / 5120.0); }

// One pass gathers three figures, the worst absolute error, the worst relative error and the count
// of gains that are not the nearest integer, and each must equal its cell in the README row. A
// change that makes the model more accurate therefore fails too, until the table is updated.
TEST(GainAccuracy, EveryYIsWithinTheReadmesFigures) {
    const auto table = logtable::gain_table();
    const auto constants = logtable::inverse_constants();
    double worst_units = 0;
    double worst_relative = 0;  // from a gain of one (65536) up
    int not_rounded = 0;
    for (int y = -32768; y <= 32767; ++y) {
        const double exact = exact_gain(y);
        const auto gain = static_cast<double>(logtable::log10gain(table, constants, static_cast<std::int16_t>(y)));
        const double held = std::min(exact, static_cast<double>(logtable::gain_top));
        // From half a unit past gain_top the nearest integer no longer fits, so the top itself
        // counts as correctly rounded.
        const double rounded = exact >= logtable::gain_top + 0.5 ? logtable::gain_top : std::floor(exact + 0.5);
        not_rounded += gain != rounded ? 1 : 0;
        // Saturated gains stay out of the error figures, as their distance from the exact gain
        // only measures the range; they still count in not_rounded.
        if (exact < logtable::gain_top + 0.5) {
            worst_units = std::max(worst_units, std::fabs(gain - held));
            // Below one, rounding to a whole unit would swamp the relative figure: near y = -24660
            // the gain is a single unit.
            if (exact >= 65536) {
                worst_relative = std::max(worst_relative, std::fabs(gain - exact) / exact);
            }
        }
    }
    const std::string text = avrtest::readme("firmware/avr-gcc/README.md");
    const std::vector<std::string> row = avrtest::table_row(text, "log10gain accuracy", "every y");
    ASSERT_EQ(row.size(), 4U);
    EXPECT_EQ(avrtest::numbers_in(row[1]), std::vector<double>{std::round(worst_units * 100) / 100});
    // Two decimals in units of 1e-6: a worst error of 3.456e-6 becomes 346 / 100 = 3.46.
    EXPECT_EQ(avrtest::numbers_in(row[2]).front(), std::round(worst_relative * 1e8) / 1e2) << "in 1e-6";
    EXPECT_EQ(avrtest::numbers_in(row[3]), std::vector<double>{static_cast<double>(not_rounded)});
}

// A gain of one at 0 dB, ten at 20 dB, the least unit, and the ends.
TEST(GainEdges, OneTenAndTheEnds) {
    const auto table = logtable::gain_table();
    const auto constants = logtable::inverse_constants();
    struct Case {
        int y;
        std::uint32_t gain;
    };
    // -5120 is 6553.6 rounded up, -26368 is about 0.46 and rounds to nothing, and 12331 is the
    // first y whose exact gain passes the top.
    const Case cases[] = {{0, 65536},  {5120, 655360},      {10240, 6553600},   {-5120, 6554},
                          {-24660, 1}, {-26368, 0},         {-32768, 0},        {12331, 0xFFFFFF},
                          {32767, 0xFFFFFF}, {-1541, 32772}};
    for (const Case& c : cases) {
        EXPECT_EQ(logtable::log10gain(table, constants, static_cast<std::int16_t>(c.y)), c.gain)
            << "y " << c.y << " (exact " << exact_gain(c.y) << ")";
    }
}

// log10gain.c is plain C99 off an AVR: built by the host's compiler, it
// gives the model's gain for every y, and the scaled sample.
TEST(GainPortable, OnTheHostIsTheModel) {
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    // The -x c makes a C++ compiler driver take both sources as C.
    const auto built = testsupport::run_process({LOGTABLE_HOST_CXX, "-x", "c", "-std=c99", "-O1", "-I", firmware,
                                                 "-o", "gain_host", std::string(MODEL_TEST_DIR) + "/gain_host.c",
                                                 firmware + "/log10gain.c"},
                                                dir.path());
    ASSERT_EQ(built.exit_status, 0) << built.out << built.err;
    const auto ran = testsupport::run_process({(dir.path() / "gain_host").string()}, dir.path());
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    const auto table = logtable::gain_table();
    const auto constants = logtable::inverse_constants();
    // The lines carry no y of their own: the position gives it, so the program must print them in
    // ascending order from -32768.
    std::istringstream lines(ran.out);
    int wrong = 0;
    int y = -32768;
    for (std::string line; std::getline(lines, line); ++y) {
        unsigned long gain = 0;
        int scaled = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lx %d", &gain, &scaled), 2) << line;
        const std::uint32_t expected = logtable::log10gain(table, constants, static_cast<std::int16_t>(y));
        // The sample scaled is y itself, by the gain printed, so a scaling error shows apart from
        // a gain error. At y = -5120 and gain 6554 the product is about -512.03, which floors to
        // -513.
        const double product = std::floor(static_cast<double>(y) * static_cast<double>(gain) / 65536.0);
        // Every mismatch is counted, but only the first ten are reported.
        if ((gain != expected || scaled != static_cast<int>(std::max(-32768.0, std::min(32767.0, product)))) &&
            ++wrong <= 10) {
            ADD_FAILURE() << "y=" << y << ": " << line << ", host model " << expected;
        }
    }
    // Catches output that is cut short or too long, which the loop alone would accept.
    EXPECT_EQ(y, 32768) << "lines";
    EXPECT_EQ(wrong, 0);
}

TEST(GainTables, AreTheModels) {
    const std::string source = testsupport::read_file(std::string(AVR_GCC_FIRMWARE_DIR) + "/log10gain.c");
    const std::string begin = "/* The tables: begin */\n";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find("/* The tables: end */");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(source.substr(from + begin.size(), to - from - begin.size()),
              logtable::gain_table_source(logtable::gain_table(), logtable::inverse_constants()))
        << "remake them: cmake --build BUILD --target routine-tables";
    // Matched as text up to the newline, so a longer number with the same leading digits does not
    // pass.
    EXPECT_NE(source.find("#define LOG10GAIN_DBS " + std::to_string(logtable::gain_dbs) + "\n"), std::string::npos);
    EXPECT_NE(source.find("#define LOG10GAIN_FIRST (" + std::to_string(logtable::inverse_first_db) + ")\n"),
              std::string::npos);
}

}  // namespace
