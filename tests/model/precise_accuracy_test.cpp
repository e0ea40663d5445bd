// SPDX-License-Identifier: MIT
// The host-side log10precise, which the simulated tests prove equal to the
// AVR routines, against 20*log10(x/db0) in long double for every x that it
// reads as itself, and at each end of each octave against the entries it
// must read there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "logtable/precise.hpp"
#include "logtable_firmware/constants.hpp"
#include "readme_figures.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;

constexpr long double bound_db = 0.006L;

long double exact_units(int x, int db0) {
    return 20.0L * ::log10l(static_cast<long double>(x) / db0) * 256.0L;
}

// The pairs of the whole-table tests, and the db0 whose worst errors over
// every db0 are the largest (42663 in four octaves, 59359 and 7708 in two).
std::vector<TableParams> precise_pairs() {
    std::vector<TableParams> pairs = testsupport::table_pairs();
    for (const int db0 : {42663, 59359, 7708}) {
        pairs.push_back(testsupport::params_of(db0, 65535));
    }
    pairs.push_back(testsupport::params_of(42663, 30000));
    // x 64..255 halfway between two entries: the db0 with the largest
    // errors there over every db0, on table 2 (dbmax 40000) and on table 1.
    for (const int db0 : {3336, 25778}) {
        pairs.push_back(testsupport::params_of(db0, 40000));
    }
    for (const int db0 : {51168, 12305}) {
        pairs.push_back(testsupport::params_of(db0, 20000));
    }
    return pairs;
}

class PreciseAccuracy : public testing::TestWithParam<TableParams> {};

TEST_P(PreciseAccuracy, EveryLevelIsWithinTheBound) {
    const TableParams params = GetParam();
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    const int top = logtable::precise_top(params.dbmax);
    ASSERT_GE(top, params.dbmax);
    long double worst = 0;
    int worst_x = 0;
    int beyond = 0;
    for (int x = 1; x <= top; ++x) {
        const long double error =
            logtable::log10precise(tables, static_cast<std::uint16_t>(x)) - exact_units(x, params.db0);
        if (std::fabs(error) > std::fabs(worst)) {
            worst = error;
            worst_x = x;
        }
        if (std::fabs(error) > bound_db * 256 && ++beyond <= 10) {
            ADD_FAILURE() << "x=" << x << ": error " << static_cast<double>(error / 256) << " dB";
        }
    }
    std::printf("db0=%d dbmax=%d: worst %+.5f dB at x=%d\n", params.db0, params.dbmax,
                static_cast<double>(worst / 256), worst_x);
    EXPECT_EQ(beyond, 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PreciseAccuracy, testing::ValuesIn(precise_pairs()), testsupport::pair_name);

// The README's row, the worst error over every pair (PreciseEveryPair),
// is the worst over the pairs above too: to 0.0001 dB, its sign in words,
// its x and its db0.
TEST(PreciseAccuracyReadme, IsTheWorstOfThePairs) {
    long double worst = 0;
    int worst_x = 0;
    int worst_db0 = 0;
    for (const TableParams& params : precise_pairs()) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(params);
        for (int x = 1; x <= logtable::precise_top(params.dbmax); ++x) {
            const long double error =
                logtable::log10precise(tables, static_cast<std::uint16_t>(x)) - exact_units(x, params.db0);
            if (std::fabs(error) > std::fabs(worst)) {
                worst = error;
                worst_x = x;
                worst_db0 = params.db0;
            }
        }
    }
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10precise accuracy", "every pair");
    ASSERT_EQ(row.size(), 4U);
    const std::vector<double> error = avrtest::numbers_in(row[1]);
    ASSERT_EQ(error.size(), 1U);
    EXPECT_NEAR(error[0], static_cast<double>(std::round(std::fabs(worst / 256) * 10000.0L) / 10000.0L), 1e-9)
        << static_cast<double>(worst / 256) << " dB";
    EXPECT_NE(row[1].find(worst < 0 ? "too low" : "too high"), std::string::npos) << row[1];
    EXPECT_EQ(avrtest::numbers_in(row[2]), std::vector<double>{static_cast<double>(worst_x)});
    EXPECT_EQ(avrtest::numbers_in(row[3]), std::vector<double>{static_cast<double>(worst_db0)});
}

// x = 0 is below everything; an x above the end of table 2 reads as the
// last x before it.
TEST(PreciseEnds, ZeroAndTheXBeyondTheTable) {
    for (const TableParams& params : precise_pairs()) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(params);
        EXPECT_EQ(logtable::log10precise(tables, 0), INT16_MIN) << params.dbmax;
        const int top = params.dbmax / 256 * 256 + 255;
        EXPECT_EQ(logtable::precise_top(params.dbmax), top);
        const std::int16_t at_top = logtable::log10precise(tables, static_cast<std::uint16_t>(top));
        for (int x = top + 1; x <= 0xFFFF; ++x) {
            ASSERT_EQ(logtable::log10precise(tables, static_cast<std::uint16_t>(x)), at_top) << "x=" << x;
        }
        EXPECT_EQ(logtable::log10precise(params, 1000), logtable::log10precise(tables, 1000));
    }
}

// Where x is read, written out for single x from the design: the table,
// the entry's index, the way t / 256 to the next entry, the rounding r and
// the octaves' constant c; level = e0 + floor((d * t + r) / 256) + c.
struct Reading {
    int table;
    int index;
    int t;
    int r;
    std::int64_t c;  // the routine's constant (firmware::LP_...)
};

std::int64_t level_of(const logtable::LookupTables& tables, const Reading& at) {
    const auto& entries = tables.entries.at(static_cast<std::size_t>(at.table));
    const int e0 = entries.at(static_cast<std::size_t>(at.index));
    const int d = at.t == 0 ? 0 : entries.at(static_cast<std::size_t>(at.index + 1)) - e0;
    return e0 + (d * at.t + at.r) / 256 + at.c;
}

// x at one end of an octave, the reading it must get there, and the
// reading of the octave next to it carried across the boundary; the pair is
// one for which the two readings give different levels, so that a boundary
// moved by one x gives a wrong level.
struct Edge {
    int db0;
    int dbmax;
    int x;
    Reading right;
    Reading neighbour;
};

using namespace logtable::firmware;

const Edge edges[] = {
    {2002, 65535, 31, {0, 31, 0, 0, LP_E0}, {2, 26, 0, 0, LP_E2}},
    {2017, 65535, 32, {2, 27, 0, 0, LP_E2}, {0, 32, 0, 0, LP_E0}},
    {2007, 65535, 255, {2, 250, 0, 0, LP_E2}, {1, 27, 224, 0, LP_C5}},
    {2006, 65535, 256, {1, 28, 0, 0, LP_C5}, {2, 251, 0, 0, LP_E2}},
    {2000, 65535, 511, {1, 59, 224, 0, LP_C5}, {1, 27, 240, 128, 0}},
    {2007, 65535, 512, {1, 28, 0, 128, 0}, {1, 60, 0, 0, LP_C5}},
    {2007, 65535, 1023, {1, 59, 240, 128, 0}, {1, 27, 248, 0, LP_C3}},
    {2000, 65535, 1024, {1, 28, 0, 0, LP_C3}, {1, 60, 0, 128, 0}},
    {2007, 65535, 2047, {1, 59, 248, 0, LP_C3}, {1, 27, 252, 0, LP_C2}},
    {2007, 65535, 2048, {1, 28, 0, 0, LP_C2}, {1, 60, 0, 0, LP_C3}},
    {2007, 65535, 4095, {1, 59, 252, 0, LP_C2}, {1, 27, 254, 0, LP_C1}},
    {2007, 65535, 4096, {1, 28, 0, 0, LP_C1}, {1, 60, 0, 0, LP_C2}},
    {2000, 65535, 8191, {1, 59, 254, 0, LP_C1}, {2, 26, 255, 128, 0}},
    {2008, 65535, 8192, {2, 27, 0, 128, 0}, {1, 60, 0, 0, LP_C1}},
    // Table 2 ends at 40192: x = 157 is the last x whose 256x it holds;
    // the x above it up to 255 land at 128x on table 2. For x = 158 the
    // way of 256x has no entry (40448 is beyond the table): the neighbour
    // is the level a reading kept at the table's end would give.
    {2003, 40000, 157, {2, 152, 0, 0, LP_E2}, {2, 73, 128, 128, LP_C8}},
    {2000, 40000, 158, {2, 74, 0, 128, LP_C8}, {2, 152, 0, 0, LP_E2}},
    {2007, 40000, 255, {2, 122, 128, 128, LP_C8}, {1, 27, 224, 0, LP_C5}},
    {2003, 40000, 256, {1, 28, 0, 0, LP_C5}, {2, 123, 0, 128, LP_C8}},
    // Table 2 reaches 32768 from dbmax 32512 on, not below.
    {2005, 32512, 129, {2, 59, 128, 128, LP_C8}, {1, 28, 64, 0, LP_C6}},
    {2005, 32511, 129, {1, 28, 64, 0, LP_C6}, {2, 59, 128, 128, LP_C8}},
    // Table 2 ends at 30208: x = 118 is the last x whose 256x it holds.
    {2001, 30000, 118, {2, 113, 0, 0, LP_E2}, {1, 55, 0, 128, LP_C7}},
    {2007, 30000, 127, {1, 59, 128, 128, LP_C7}, {1, 27, 192, 0, LP_C6}},
    {2000, 30000, 128, {1, 28, 0, 0, LP_C6}, {1, 60, 0, 128, LP_C7}},
    // Table 2 ends at 1536: x from 32 to 63 lands on table 1.
    {2001, 1535, 31, {0, 31, 0, 0, LP_E0}, {1, 27, 0, 0, LP_E1}},
    {2007, 1535, 32, {1, 28, 0, 0, LP_E1}, {0, 32, 0, 0, LP_E0}},
    {2007, 1535, 63, {1, 59, 0, 0, LP_E1}, {1, 27, 128, 128, LP_C7}},
    {2007, 1535, 64, {1, 28, 0, 128, LP_C7}, {1, 60, 0, 0, LP_E1}},
};

TEST(PreciseBoundaries, EachSideOfEachOctaveReadsItsOwnEntries) {
    for (const Edge& edge : edges) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(testsupport::params_of(edge.db0, edge.dbmax));
        const std::int64_t right = level_of(tables, edge.right);
        ASSERT_NE(level_of(tables, edge.neighbour), right) << "x=" << edge.x << ": the case cannot tell the sides apart";
        EXPECT_EQ(logtable::log10precise(tables, static_cast<std::uint16_t>(edge.x)), right)
            << "db0=" << edge.db0 << " dbmax=" << edge.dbmax << " x=" << edge.x;
    }
}

}  // namespace

namespace {

// What log10text writes for the level of x from log10precise, against the
// exact level 20*log10(x/db0) rounded to a hundredth with halves up (the
// text's own rule): the x whose hundredths differ, and the most they
// differ by, over every x from 1 to dbmax; against the README's table.
struct TextAgainstExact {
    long differ = 0;
    long most = 0;
};

TextAgainstExact text_against_exact(const TableParams& params) {
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    TextAgainstExact found;
    for (int x = 1; x <= params.dbmax; ++x) {
        const std::string text = logtable::log10text(logtable::log10precise(tables, static_cast<std::uint16_t>(x))).chars.data();
        const long written = std::lround(std::stod(text) * 100.0);
        const long exact = static_cast<long>(std::floor(2000.0L * std::log10(static_cast<long double>(x) / params.db0) + 0.5L));
        if (written != exact) {
            ++found.differ;
            found.most = std::max(found.most, std::labs(written - exact));
        }
    }
    return found;
}

class PreciseText : public testing::TestWithParam<TableParams> {};

TEST_P(PreciseText, IsTheExactHundredthOrOneBeside) {
    const TableParams params = GetParam();
    const TextAgainstExact found = text_against_exact(params);
    const double share = 100.0 * static_cast<double>(found.differ) / params.dbmax;
    EXPECT_LE(found.most, 1);
    const auto row = avrtest::table_row(avrtest::readme("README.md"), "precise text",
                                        std::to_string(params.db0) + ", " + std::to_string(params.dbmax));
    ASSERT_EQ(row.size(), 3u) << "no row for the pair after <!-- precise text --> in README.md";
    EXPECT_EQ(avrtest::numbers_in(row[1]), (std::vector<double>{static_cast<double>(found.differ),
                                                                static_cast<double>(params.dbmax),
                                                                std::round(share * 10) / 10}));
    EXPECT_EQ(avrtest::numbers_in(row[2]), std::vector<double>{static_cast<double>(found.most)});
}

INSTANTIATE_TEST_SUITE_P(Pairs, PreciseText, testing::ValuesIn(testsupport::table_pairs()), testsupport::pair_name);

}  // namespace
