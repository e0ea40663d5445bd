// SPDX-License-Identifier: MIT
// log10diff's host model against the exact power difference in long
// double, 10 * log10(10^(a / 2560) - 10^(b / 2560)) * 256 units: the error
// depends on a and b only through the difference d (the result is a less a
// function of d), so every d from 1 to 65535 is tried with b at the bottom,
// a at the top and between; the worst error against the README's table;
// the results where no level is left (a not above b, or a difference
// below the format), silence, and the routine's tables, which must be the
// model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files.hpp"
#include "logtable/level_difference.hpp"
#include "logtable/level_sum.hpp"
#include "readme_figures.hpp"

namespace {

long double exact_difference(int a, int b) {
    return 2560.0L * std::log10(std::pow(10.0L, a / 2560.0L) - std::pow(10.0L, b / 2560.0L));
}

std::int16_t difference(const logtable::DifferenceTables& tables, int a, int b) {
    return logtable::log10diff(tables, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

TEST(DifferenceAccuracy, EveryDifferenceIsWithinTheReadmesFigure) {
    const auto tables = logtable::difference_tables();
    long double worst = 0;
    int worst_d = 0;
    int floors = 0;
    for (int d = 1; d <= 65534; ++d) {
        // b at the bottom, a at the top, and one between.
        const int lows[] = {-32767, 32767 - d, -32767 + (d * 7919) % (65535 - d)};
        for (const int b : lows) {
            const int a = b + d;
            const long double exact = exact_difference(a, b);
            const int result = difference(tables, a, b);
            if (exact < -32769.0L) {
                // Below what the format holds: silence.
                ++floors;
                EXPECT_EQ(result, -32768) << a << " less " << b << ", exactly " << static_cast<double>(exact);
                continue;
            }
            const long double error = std::fabs(result - exact);
            if (error > worst) {
                worst = error;
                worst_d = d;
            }
        }
    }
    EXPECT_GT(floors, 0) << "no pair reached the bottom";
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10diff accuracy", "every pair");
    ASSERT_EQ(row.size(), 3U);
    const double worst_db = static_cast<double>(worst) / 256;
    EXPECT_EQ(avrtest::numbers_in(row[1]), std::vector<double>{std::round(worst_db * 10000) / 10000})
        << static_cast<double>(worst) << " units";
    EXPECT_EQ(avrtest::numbers_in(row[2]), std::vector<double>{static_cast<double>(worst_d)});
    EXPECT_LT(worst_db, 0.004);
}

// Where no power is left above the floor the result is silence, which
// log10sum takes as nothing: a level less a floor at or above it, added
// back to the floor, gives the floor. Silence as the floor takes nothing.
TEST(DifferenceEdges, NothingLeftIsSilence) {
    const auto tables = logtable::difference_tables();
    const auto sums = logtable::sum_table();
    struct Case {
        int a;
        int b;
        int difference;
    };
    const Case cases[] = {
        {0, 0, -32768},          {0, 1, -32768},           {-32768, -32768, -32768}, {-32768, 32767, -32768},
        {32767, 32767, -32768},  {-32767, 32767, -32768},  {1000, -32768, 1000},     {-32767, -32768, -32767},
        {32767, -32768, 32767},  {-30000, -30001, -32768}, {-32000, -32100, -32768}, {5000, 5000 - 0x2500, 5000},
        {32767, 32767 - 0x2500, 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(difference(tables, c.a, c.b), c.difference) << c.a << " less " << c.b;
        if (c.a <= c.b) {
            EXPECT_EQ(logtable::log10sum(sums, difference(tables, c.a, c.b), static_cast<std::int16_t>(c.b)), c.b)
                << c.a << " less " << c.b << ", added back";
        }
    }
}

std::string between_markers(const std::string& source) {
    const std::string begin = "/* The tables: begin */\n";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find("/* The tables: end */");
    if (from == std::string::npos || to == std::string::npos || to < from) {
        ADD_FAILURE() << "no lines \"The tables: begin\" and \"The tables: end\"";
        return {};
    }
    return source.substr(from + begin.size(), to - from - begin.size());
}

TEST(DifferenceTables, AreTheModels) {
    const auto tables = logtable::difference_tables();
    const std::string source = testsupport::read_file(std::string(AVR_GCC_FIRMWARE_DIR) + "/log10diff.S");
    EXPECT_EQ(between_markers(source), logtable::difference_table_source(tables))
        << "remake it: cmake --build BUILD --target routine-tables";
    EXPECT_NE(source.find("#define LD_END 0x2500\n"), std::string::npos) << "the model's difference_end";
    const std::string portable =
        testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/c/log10diff.c");
    EXPECT_EQ(between_markers(portable), logtable::difference_table_c_source(tables))
        << "the portable C's tables; remake it: cmake --build BUILD --target routine-tables";
}

}  // namespace
