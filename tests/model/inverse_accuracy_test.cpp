// SPDX-License-Identifier: MIT
// log10inverse's host model against the exact x, db0 * 10^(y / 5120) in
// double precision held within 0 to 65535, for every y: the worst error and
// the y whose x is not the exact one rounded, against the README's table;
// and the routine's tables, which must be the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files.hpp"
#include "logtable/inverse.hpp"
#include "readme_figures.hpp"

namespace {

using logtable::inverse_constants;
using logtable::InverseConstants;

double exact_x(int db0, int y) { return db0 * std::pow(10.0, y / 5120.0); }

// The exact x rounded to nearest and held within 0 to 65535.
int rounded_x(double exact) { return exact >= 65535.5 ? 65535 : static_cast<int>(std::floor(exact + 0.5)); }

struct Errors {
    double worst = 0;      // |x - exact| over the y whose exact x is below 65535.5
    int worst_y = 0;
    int not_rounded = 0;   // y whose x is not rounded_x
};

Errors errors_for(const InverseConstants& c, int db0) {
    Errors e;
    for (int y = -32768; y <= 32767; ++y) {
        const double exact = exact_x(db0, y);
        const int x = logtable::log10inverse(c, db0, static_cast<std::int16_t>(y));
        if (x != rounded_x(exact)) {
            ++e.not_rounded;
        }
        if (exact < 65535.5 && std::fabs(x - exact) > e.worst) {
            e.worst = std::fabs(x - exact);
            e.worst_y = y;
        }
    }
    return e;
}

// The row of firmware/avr/README.md's accuracy table for a label.
std::vector<double> readme_row(const std::string& label) {
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10inverse accuracy", label);
    std::vector<double> numbers;
    for (std::size_t c = 1; c < row.size(); ++c) {
        for (const double n : avrtest::numbers_in(row[c])) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

// db0 at both ends, two round ones, and those of the worst error and of
// the most y not rounded to nearest over every db0 (the next test).
class InverseAccuracy : public testing::TestWithParam<int> {};

TEST_P(InverseAccuracy, IsTheReadmesRow) {
    const int db0 = GetParam();
    const Errors e = errors_for(inverse_constants(), db0);
    const std::vector<double> row = readme_row(std::to_string(db0));
    ASSERT_EQ(row.size(), 2U) << "the README's row for db0 " << db0 << ": worst error, y not rounded to nearest";
    EXPECT_EQ(std::round(e.worst * 1000) / 1000, row[0]) << "db0 " << db0 << ", worst at y " << e.worst_y;
    EXPECT_EQ(e.not_rounded, row[1]) << "db0 " << db0;
    EXPECT_LT(e.worst, 0.5625) << "every x one of the two whole numbers beside the exact one";
}

INSTANTIATE_TEST_SUITE_P(Db0, InverseAccuracy, testing::Values(1280, 2048, 32768, 65535, 17925, 54956),
                         [](const testing::TestParamInfo<int>& p) { return std::to_string(p.param); });

// Where the exact x is a whole number or far from one, the x is that one:
// y = 0 gives db0 itself, +-20 dB ten times and a tenth, and the ends of
// the range 0 and 65535.
TEST(InverseEdges, WholeNumbersAndTheEnds) {
    const InverseConstants c = inverse_constants();
    struct Case {
        int db0;
        int y;
        int x;
    };
    const Case cases[] = {{1280, 0, 1280},       {65535, 0, 65535},     {2048, 5120, 20480}, {2048, -5120, 205},
                          {6553, 5120, 65530},   {65535, 1, 65535},     {1280, -32768, 0},   {65535, -26368, 0},
                          {65535, -26112, 1},    {1280, 32767, 65535},  {1280, 8960, 65535}, {32768, -1541, 16386}};
    for (const Case& k : cases) {
        EXPECT_EQ(logtable::log10inverse(c, k.db0, static_cast<std::int16_t>(k.y)), k.x)
            << "db0 " << k.db0 << ", y " << k.y << " (exact " << exact_x(k.db0, k.y) << ")";
    }
}

// The tables in log10inverse.S are those the model works out, and the
// whole dB that they hold are the model's.
TEST(InverseTables, AreTheModels) {
    const std::string source =
        testsupport::read_file(std::string(AVR_GCC_FIRMWARE_DIR) + "/log10inverse.S");
    const std::string begin = "/* The tables: begin */\n";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find("/* The tables: end */");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(source.substr(from + begin.size(), to - from - begin.size()),
              logtable::inverse_table_source(inverse_constants()))
        << "remake them: cmake --build BUILD --target routine-tables";
    EXPECT_NE(source.find("#define LI_FIRST (" + std::to_string(logtable::inverse_first_db) + ")\n"),
              std::string::npos);
    EXPECT_NE(source.find("#define LI_DBS " + std::to_string(logtable::inverse_dbs) + "\n"), std::string::npos);
    const std::string portable = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/c/log10inverse.c");
    const std::size_t c_from = portable.find(begin);
    const std::size_t c_to = portable.find("/* The tables: end */");
    ASSERT_NE(c_from, std::string::npos);
    ASSERT_NE(c_to, std::string::npos);
    EXPECT_EQ(portable.substr(c_from + begin.size(), c_to - c_from - begin.size()),
              logtable::inverse_table_c_source(inverse_constants()))
        << "the portable C's tables; remake them: cmake --build BUILD --target routine-tables";
}

}  // namespace
