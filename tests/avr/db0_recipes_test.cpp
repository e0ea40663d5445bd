// SPDX-License-Identifier: MIT
// The README's recipes for db0 and dbmax ("Choosing db0 and dbmax"): for
// each kind of input, the x it gives (a 10-bit ADC read left-adjusted, 64
// times the code; a 12-bit one shifted by 4; the magnitude of a signed
// 16-bit sample), the pair that makes its full scale read 0 dB, the level
// of its smallest x but 0, the flash of the pair's table, and the worst
// error of each routine over every x the input can give, against
// 20*log10(x/db0) worked out here. Each row must state what the host
// routines, which the simulated tests prove equal to the AVR ones, give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"
#include "readme_figures.hpp"

namespace {

struct Recipe {
    const char* input;  // the row's first cell
    const char* x;      // its second: how x is made
    int step;           // x = step * code
    int codes;          // codes 0 .. codes - 1 (magnitudes 0 .. codes - 1)
    int db0;            // full scale
};

// x = 0 has no level; the worst error is over every other x.
const Recipe recipes[] = {
    {"10-bit ADC, left-adjusted (`ADLAR`)", "`ADC` = 64 × code", 64, 1024, 65472},
    {"12-bit ADC, shifted left by 4", "16 × code", 16, 4096, 65520},
    {"signed 16-bit sample", "`abs(sample)`, 0 to 32768", 1, 32769, 32768},
};

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double worst_error_db(const logtable::LookupTables& tables, const Recipe& recipe, bool precise) {
    double worst = 0;
    for (int code = 1; code < recipe.codes; ++code) {
        const int x = recipe.step * code;
        const auto at = static_cast<std::uint16_t>(x);
        const int level = precise ? logtable::log10precise(tables, at) : logtable::log10lookup(tables, at);
        worst = std::max(worst, std::fabs(level / 256.0 - 20 * std::log10(static_cast<double>(x) / recipe.db0)));
    }
    return worst;
}

TEST(Db0Recipes, EachReadmeRowStatesItsPairAndTheRoutinesAccuracy) {
    const std::string readme = avrtest::readme("README.md");
    const auto head = avrtest::table_row(readme, "db0 recipes", "");
    ASSERT_EQ(head.size(), 8U) << "the head of the README's recipes";
    EXPECT_EQ(head[6], "`log10precise`, worst error");
    EXPECT_EQ(head[7], "`log10lookup`, worst error");
    for (const Recipe& recipe : recipes) {
        const auto cells = avrtest::table_row(readme, "db0 recipes", recipe.input);
        ASSERT_EQ(cells.size(), 8U) << "no row for " << recipe.input;
        const int full_scale = recipe.step * (recipe.codes - 1);
        const int dbmax = full_scale;
        EXPECT_EQ(cells[1], recipe.x) << recipe.input;
        EXPECT_EQ(avrtest::numbers_in(cells[2]), std::vector<double>{double(recipe.db0)}) << recipe.input;
        EXPECT_EQ(avrtest::numbers_in(cells[3]), std::vector<double>{double(dbmax)}) << recipe.input;
        const double smallest = 20 * std::log10(static_cast<double>(recipe.step) / recipe.db0);
        EXPECT_EQ(cells[4], fixed(smallest, 2) + " dB") << recipe.input << ": the level of x = " << recipe.step;

        const auto params = logtable::make_params(recipe.db0, dbmax);
        ASSERT_TRUE(params) << recipe.input;
        const logtable::LookupTables tables = logtable::make_lookup_tables(*params);
        std::size_t words = 0;
        for (const auto& table : tables.entries) {
            words += table.size();
        }
        EXPECT_EQ(avrtest::numbers_in(cells[5]), std::vector<double>{double(2 * words)})
            << recipe.input << ": bytes of table";
        EXPECT_EQ(cells[6], fixed(worst_error_db(tables, recipe, true), 3) + " dB") << recipe.input;
        EXPECT_EQ(cells[7], fixed(worst_error_db(tables, recipe, false), 3) + " dB") << recipe.input;
    }
}

}  // namespace
