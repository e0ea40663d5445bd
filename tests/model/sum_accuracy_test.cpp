// SPDX-License-Identifier: MIT
// log10sum's host model against the exact power sum in double precision,
// 10 * log10(10^(a / 2560) + 10^(b / 2560)) * 256 units held at 32767:
// the error depends on a and b only through the difference d (the sum is
// the larger level plus a function of d), so every d from 0 to 65535 is
// tried, with the larger level at both ends and between; the worst error
// against the README's table; silence and the top; and the routine's
// table, which must be the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files.hpp"
#include "logtable/level_sum.hpp"
#include "readme_figures.hpp"

namespace {

double exact_sum(int a, int b) {
    return 2560.0 * std::log10(std::pow(10.0, a / 2560.0) + std::pow(10.0, b / 2560.0));
}

TEST(SumAccuracy, EveryDifferenceIsWithinTheReadmesFigure) {
    const auto table = logtable::sum_table();
    double worst = 0;
    int worst_d = 0;
    for (int d = 0; d <= 65535; ++d) {
        // The smaller level at the bottom, the larger at the top, and one
        // between; each pair in both orders.
        const int lows[] = {-32768 + 1, 32767 - d, -32768 + 1 + (d * 7919) % (65535 - std::min(d, 65534))};
        for (const int low : lows) {
            const int o = std::max(-32767, std::min(low, 32767 - d));
            const int m = o + d;
            if (m > 32767) {
                continue;
            }
            const double exact = std::min(exact_sum(m, o), 32767.0);
            for (const auto& [a, b] : {std::pair{m, o}, std::pair{o, m}}) {
                const int sum = logtable::log10sum(table, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
                const double error = std::fabs(sum - exact);
                if (error > worst) {
                    worst = error;
                    worst_d = d;
                }
            }
        }
    }
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10sum accuracy", "every pair");
    ASSERT_EQ(row.size(), 3U);
    EXPECT_EQ(avrtest::numbers_in(row[1]), std::vector<double>{std::round(worst / 256 * 10000) / 10000})
        << worst << " units";
    EXPECT_EQ(avrtest::numbers_in(row[2]), std::vector<double>{static_cast<double>(worst_d)});
    EXPECT_LT(worst / 256, 0.004);
}

// Silence adds nothing, two equal levels give 3.01 dB more, levels far
// apart give the larger, and a sum above the top is 32767.
TEST(SumEdges, SilenceEqualLevelsAndTheTop) {
    const auto table = logtable::sum_table();
    struct Case {
        int a;
        int b;
        int sum;
    };
    const Case cases[] = {{-32768, -32768, -32768}, {-32768, -32767, -32767}, {1000, -32768, 1000},
                          {0, 0, 771},              {-2560, -2560, -1789},    {5000, 5000 - 0x2500, 5000},
                          {32767, 32767, 32767},    {32000, 32000, 32767},    {32767, 0, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(logtable::log10sum(table, static_cast<std::int16_t>(c.a), static_cast<std::int16_t>(c.b)), c.sum)
            << c.a << " and " << c.b;
    }
}

TEST(SumTable, IsTheModels) {
    const std::string source = testsupport::read_file(std::string(AVR_GCC_FIRMWARE_DIR) + "/log10sum.S");
    const std::string begin = "/* The tables: begin */\n";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find("/* The tables: end */");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(source.substr(from + begin.size(), to - from - begin.size()),
              logtable::sum_table_source(logtable::sum_table()))
        << "remake it: cmake --build BUILD --target routine-tables";
    EXPECT_NE(source.find("#define LS_END 0x2500\n"), std::string::npos) << "the model's sum_end";
    const std::string portable = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/c/log10sum.c");
    const std::size_t c_from = portable.find(begin);
    const std::size_t c_to = portable.find("/* The tables: end */");
    ASSERT_NE(c_from, std::string::npos);
    ASSERT_NE(c_to, std::string::npos);
    EXPECT_EQ(portable.substr(c_from + begin.size(), c_to - c_from - begin.size()),
              logtable::sum_table_c_source(logtable::sum_table()))
        << "the portable C's table; remake it: cmake --build BUILD --target routine-tables";
}

}  // namespace
