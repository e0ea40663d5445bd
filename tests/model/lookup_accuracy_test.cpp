// SPDX-License-Identifier: MIT
// Accuracy of the host-side lookup, which the simulated tests prove equal to
// the AVR routines, over every x from 1 to dbmax, against
// the exact level 20*log10(x/db0). Linear interpolation of a logarithm
// lies below it between the entries; on top of that the design allows
// only rounding: half a unit for each rounded entry, half a unit for the
// interpolation, and one unit for the truncated x = 0 entry, which weighs
// half at x = 1. So every level lies within 1 unit (1.25 at x = 1) of the
// interpolation of exact levels, and each table's error stays within its
// worst interpolation error plus 1.25 units.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "logtable/lookup.hpp"
#include "table_of_x.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;

constexpr double unit_db = 1.0 / 256.0;
constexpr double rounding_allowance_db = 1.25 * unit_db;

// The guard that table 0 adds to x / db0 moves its entries by far less
// than the 0.05 units of slack.
double rounding_allowance_db_at(int x) { return ((x == 1 ? 1.25 : 1.0) + 0.05) * unit_db; }

double level_db(double x, int db0) { return 20.0 * std::log10(x / db0); }

// The level that linear interpolation of exact levels gives at x. The
// x = 0 entry stands for the level of x = 0.5 (the line through the levels
// of x = 1 and 2, taken at 0), which puts x = 1 on the exact level.
double ideal_interpolation_db(int x, int db0) {
    const avrtest::Segment s = avrtest::segment_of(x);
    const int step = 1 << s.fraction_bits;
    const int below = s.first_x + (x - s.first_x) / step * step;
    const double t = static_cast<double>(x - below) / step;
    const double low = below == 0 ? level_db(0.5, db0) : level_db(below, db0);
    return low + t * (level_db(below + step, db0) - low);
}

struct Worst {
    double error_db = 0.0;  // lookup minus exact, largest in magnitude
    int x = -1;
    double interpolation_db = 0.0;  // largest |exact - ideal interpolation|
    int interpolation_x = -1;
};

class LookupAccuracy : public testing::TestWithParam<TableParams> {};

TEST_P(LookupAccuracy, ErrorIsInterpolationPlusRoundingOnly) {
    const TableParams params = GetParam();
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    std::array<Worst, 3> worst{};
    int beyond_rounding = 0;
    for (int x = 1; x <= params.dbmax; ++x) {
        const double exact = level_db(x, params.db0);
        const double level = logtable::log10lookup(tables, static_cast<std::uint16_t>(x)) * unit_db;
        const double error = level - exact;
        const double ideal = ideal_interpolation_db(x, params.db0);
        if (std::fabs(level - ideal) > rounding_allowance_db_at(x) && ++beyond_rounding <= 10) {
            ADD_FAILURE() << "x=" << x << ": level " << level << " dB, interpolation of exact levels " << ideal
                          << " dB";
        }
        Worst& w = worst[static_cast<std::size_t>(avrtest::segment_of(x).table)];
        if (w.x < 0 || std::fabs(error) > std::fabs(w.error_db)) {
            w.error_db = error;
            w.x = x;
        }
        const double interpolation = std::fabs(exact - ideal);
        if (interpolation > w.interpolation_db) {
            w.interpolation_db = interpolation;
            w.interpolation_x = x;
        }
    }
    EXPECT_EQ(beyond_rounding, 0) << "levels further from the interpolation than rounding allows";
    for (std::size_t table = 0; table < worst.size(); ++table) {
        const Worst& w = worst[table];
        const double bound = w.interpolation_db + rounding_allowance_db;
        std::printf("db0=%d dbmax=%d table %zu: worst %+.5f dB at x=%d, bound %.5f dB\n", params.db0,
                    params.dbmax, table, w.error_db, w.x, bound);
        EXPECT_LE(std::fabs(w.error_db), bound) << "table " << table << " at x=" << w.x;
    }
    // The reference itself: the chord of the logarithm falls furthest
    // below it over the step that is widest against its x: 2..4 in table 0
    // (over 0..2 the line starts at the level of x = 0.5 and meets the
    // logarithm at x = 1), 64..80 and 1280..1536. The worst points are
    // x = 3, 72 and 1404, the last when dbmax reaches that far.
    EXPECT_EQ(worst[0].interpolation_x, 3);
    EXPECT_NEAR(worst[0].interpolation_db, 20.0 * std::log10(3.0 / std::sqrt(2.0 * 4.0)), 1e-9);
    EXPECT_EQ(worst[1].interpolation_x, 72);
    EXPECT_NEAR(worst[1].interpolation_db, 20.0 * std::log10(72.0 / std::sqrt(64.0 * 80.0)), 1e-9);
    if (params.dbmax >= 1404) {
        EXPECT_EQ(worst[2].interpolation_x, 1404);
        EXPECT_NEAR(worst[2].interpolation_db,
                    20.0 * std::log10(1404.0 / 1280.0) - 124.0 / 256.0 * 20.0 * std::log10(1536.0 / 1280.0),
                    1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, LookupAccuracy, testing::ValuesIn(testsupport::table_pairs()),
                         testsupport::pair_name);

// Beyond dbmax the tables hold nothing to interpolate towards: every x up
// to 0xFFFF gives the level of dbmax. The form that takes the parameters
// gives the same levels.
TEST(HostLookup, AnXAboveDbmaxReadsAsDbmax) {
    const TableParams params = testsupport::params_of(4321, 30000);
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    const std::int16_t at_dbmax = logtable::log10lookup(tables, 30000);
    EXPECT_GT(at_dbmax, logtable::log10lookup(tables, 30000 - 256));
    for (int x = 30001; x <= 0xFFFF; ++x) {
        ASSERT_EQ(logtable::log10lookup(tables, static_cast<std::uint16_t>(x)), at_dbmax) << "x=" << x;
    }
    for (const int x : {0, 1, 63, 64, 1279, 1280, 4321, 30000, 0xFFFF}) {
        const auto x16 = static_cast<std::uint16_t>(x);
        EXPECT_EQ(logtable::log10lookup(params, x16), logtable::log10lookup(tables, x16)) << "x=" << x;
    }
}

}  // namespace
