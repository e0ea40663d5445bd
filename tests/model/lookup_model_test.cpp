// SPDX-License-Identifier: MIT
// Where the host model of log10lookup reads an x: at the table boundaries,
// at the top of the range and above dbmax. The level that it computes from
// there is checked against the routines on the simulated parts
// (tests/avr).
#include "logtable/lookup.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "table_tests.hpp"

namespace {

using logtable::LookupPoint;
using testsupport::params_of;

struct PointCase {
    const char* name;
    int dbmax;
    int x;
    LookupPoint expected;  // from the design: tables from 0, 64 and 1280 in steps of 2, 16 and 256
};

void PrintTo(const PointCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const testing::TestParamInfo<PointCase>& info) { return info.param.name; }

class LookupPointAt : public testing::TestWithParam<PointCase> {};

TEST_P(LookupPointAt, IsTheTableEntryAndFractionOfX) {
    const PointCase& c = GetParam();
    const LookupPoint p = logtable::lookup_point(params_of(2048, c.dbmax), static_cast<std::uint16_t>(c.x));
    EXPECT_EQ(p.table, c.expected.table);
    EXPECT_EQ(p.index, c.expected.index);
    EXPECT_EQ(p.t, c.expected.t);
    EXPECT_EQ(p.step, c.expected.step);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, LookupPointAt,
    testing::Values(PointCase{"zero", 65535, 0, {0, 0, 0, 2}}, PointCase{"one", 65535, 1, {0, 0, 1, 2}},
                    PointCase{"last_of_table_0", 65535, 63, {0, 31, 1, 2}},
                    // The first x of a table is read from that table, as its first entry.
                    PointCase{"first_of_table_1", 65535, 64, {1, 0, 0, 16}},
                    PointCase{"last_of_table_1", 65535, 1279, {1, 75, 15, 16}},
                    PointCase{"first_of_table_2", 65535, 1280, {2, 0, 0, 256}},
                    PointCase{"top_of_the_range", 65535, 65535, {2, 250, 255, 256}},
                    // 30000 = 1280 + 112 * 256 + 48
                    PointCase{"dbmax", 30000, 30000, {2, 112, 48, 256}},
                    PointCase{"above_dbmax", 30000, 30001, {2, 112, 48, 256}},
                    PointCase{"far_above_dbmax", 30000, 65535, {2, 112, 48, 256}},
                    PointCase{"above_the_lowest_dbmax", 1280, 1281, {2, 0, 0, 256}}),
    case_name);

// Every x, for every pair of the whole-table tests, reads an entry and the
// one after it, both inside its table, and the level at the first x of a
// table is that table's first entry.
class LookupTablesOf : public testing::TestWithParam<logtable::TableParams> {};

TEST_P(LookupTablesOf, EveryXReadsTwoEntriesOfItsTable) {
    const logtable::TableParams params = GetParam();
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    for (int x = 0; x <= 65535; ++x) {
        const LookupPoint p = logtable::lookup_point(params, static_cast<std::uint16_t>(x));
        ASSERT_LT(static_cast<std::size_t>(p.index) + 1, tables.entries.at(static_cast<std::size_t>(p.table)).size())
            << "x=" << x;
    }
    EXPECT_EQ(logtable::log10lookup(tables, 64), tables.entries[1][0]);
    EXPECT_EQ(logtable::log10lookup(tables, 1280), tables.entries[2][0]);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LookupTablesOf, testing::ValuesIn(testsupport::table_pairs()),
                         testsupport::pair_name);

}  // namespace
