// SPDX-License-Identifier: MIT
#include "logtable/segment_plan.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "entry_conversion.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using testsupport::params_of;

// Checks how x values are split into three tables and which 16-bit number an entry holds: 20 *
// log10(x / db0) in units of 1/256 dB. Parameters from params_of go to make_segments, and a
// segment of that plan goes to entry_value with an x and the same parameters. The conversions
// behind an entry and the special entry for x = 0 are also tested on their own. Further tests fix
// the accepted parameter range and the layout of the plan.
struct EntryCase {
    const char* name;
    std::int32_t db0, dbmax;
    int table;
    int x;
    int expected;  // worked out by hand from 20 * log10(x / db0) * 256
};

// GoogleTest makes this part of the test's name, so a case's name must be unique in the suite and
// made of letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<EntryCase>& c) { return c.param.name; }

class EntryValue : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryValue, MatchesTheDecibelFigure) {
    const EntryCase& c = GetParam();
    const TableParams params = params_of(c.db0, c.dbmax);
    const auto plan = logtable::make_segments(params);
    EXPECT_EQ(logtable::entry_value(plan[static_cast<std::size_t>(c.table)], c.x, params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Figures, EntryValue,
                         testing::Values(
                             // x = db0 is 0 dB, at the end of table 1 and the start of table 2
                             EntryCase{"db0_end_of_table1", 1280, 1280, 1, 1280, 0},
                             EntryCase{"db0_start_of_table2", 1280, 1280, 2, 1280, 0},
                             // ten times db0 is +20 dB, a tenth is -20 dB
                             EntryCase{"ten_times_db0", 2048, 65535, 2, 20480, 5120},
                             EntryCase{"tenth_of_db0", 1280, 2000, 1, 128, -5120},
                             // twice db0: 20 * log10(2) * 256 = 1541.27
                             EntryCase{"twice_db0", 1280, 4000, 2, 2560, 1541},
                             // 64 / 2048 = 2^-5: -30.103 dB = -7706.37 units, in both tables
                             EntryCase{"x64_in_table0", 2048, 65535, 0, 64, -7706},
                             EntryCase{"x64_in_table1", 2048, 65535, 1, 64, -7706},
                             // The guard of table 0 decides these: 5120 * log10(x / db0) is
                             // -9530.500009 and -10813.500009, which round to -9531 and -10814;
                             // with 1e-10 added to x / db0 it is -9530.499992 and -10813.499981
                             // (40-digit arithmetic).
                             EntryCase{"guard_db0_1599_x22", 1599, 65535, 0, 22, -9530},
                             EntryCase{"guard_db0_3365_x26", 3365, 1280, 0, 26, -10813}),
                         case_name);

struct ConversionCase {
    double v;
    int expected;
};

// 2, 16 and 256 are the steps of the three tables, so the shifts 1, 4 and 8 are the fraction_bits
// that DescribesTheThreeTables expects.
TEST(StepShift, IsTheLowestSetBitOfTheStepOrThirty) {
    struct Case {
        int step, expected;
    };
    // 24 = 0b11000; no bit of 0 or of 2^30 lies among bits 0 to 29.
    for (const Case c : {Case{2, 1}, Case{16, 4}, Case{256, 8}, Case{24, 3}, Case{0, 30}, Case{1 << 29, 29},
                         Case{1 << 30, 30}}) {
        EXPECT_EQ(logtable::detail::step_shift(c.step), c.expected) << c.step;
    }
}

// The results are those of floor(v + 0.5): -2.5 becomes floor(-2.0) = -2, where std::round would
// give -3. -32767.5 becomes -32767 and so stays inside the 16-bit range.
TEST(RoundEntry, HalvesGoTowardPlusInfinity) {
    const ConversionCase cases[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {2.4, 2}, {-0.5, 0}, {-0.4, 0}, {0.0, 0},
                                    {-7706.37, -7706}, {1541.5, 1542}, {-32767.5, -32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::detail::round_entry(c.v), c.expected) << c.v;
    }
}

// A logarithm that should give a whole number may come out a hair short of it. Cutting off the
// fraction of -20479.9999999996 would then give -20479, one unit off.
TEST(TruncateEntry, GoesTowardZeroAndTakesANearIntegerAsIt) {
    const ConversionCase cases[] = {
        {-5.7, -5}, {5.7, 5}, {-17451.93, -17451}, {-0.3, 0},
        // within 1e-9 of an integer: that integer, from either side
        {-20479.9999999996, -20480}, {-20480.0000000004, -20480}, {-25599.9999999999, -25600},
        // 1e-5 away is an ordinary value
        {-20479.99999, -20479}};
    for (const auto& c : cases) {
        // Six digits, the stream's default, would print -20479.9999999996 and -20479.99999 alike
        // as -20480; 17 tell any two doubles apart.
        EXPECT_EQ(logtable::detail::truncate_entry(c.v), c.expected) << std::setprecision(17) << c.v;
    }
}

// The limits must be applied before the cast, since converting a NaN or a double beyond int's
// range to int is undefined. 32767.5 is the near case: rounding gives 32768, which is cut to
// 32767, while truncating gives 32767 by itself.
TEST(Conversions, HoldTheResultToSixteenBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ConversionCase cases[] = {{32767.5, 32767}, {1e300, 32767},    {inf, 32767},
                                    {-40000.0, -32768}, {-1e300, -32768}, {-inf, -32768}, {nan, -32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::detail::round_entry(c.v), c.expected) << c.v;
        EXPECT_EQ(logtable::detail::truncate_entry(c.v), c.expected) << c.v;
    }
}

TEST(ZeroEntry, IsTheLineThroughXOneAndTwoTruncated) {
    // 2 * log10(1 / db0) - log10(2 / db0) = log10(1 / (2 * db0)), times 5120:
    //   db0 = 1280: -17450.19 -> -17450
    //   db0 = 1281: -17451.93 -> -17451 (rounding would give -17452)
    //   db0 = 2048: log10(2^-12) * 5120 = -18495.28 -> -18495
    //   db0 = 5000 and 50000: log10(10^-4) and log10(10^-5), exactly -20480 and -25600
    const struct {
        std::int32_t db0;
        int expected;
    } cases[] = {{1280, -17450}, {1281, -17451}, {2048, -18495}, {5000, -20480}, {50000, -25600}};
    for (const auto& c : cases) {
        const TableParams params = params_of(c.db0, 1280);
        EXPECT_EQ(logtable::detail::zero_entry(params), c.expected) << c.db0;
        // x = 0 has no logarithm, so entry_value must take this extrapolated figure for table 0.
        // With the guard alone it would be 5120 * log10(1e-10) = -51200, held to -32768.
        EXPECT_EQ(logtable::entry_value(logtable::make_segments(params)[0], 0, params), c.expected) << c.db0;
    }
}

// make_params is the only way to TableParams, and nothing changes one.
static_assert(!std::is_aggregate_v<TableParams>);
static_assert(!std::is_constructible_v<TableParams, std::int32_t, std::int32_t>);
static_assert(!std::is_default_constructible_v<TableParams>);
static_assert(!std::is_copy_assignable_v<TableParams>);

// Both ends, 1280 and 65535, are accepted. The cases are 64 bits wide to show that the range is
// checked before narrowing: 2^32 + 1280 cut to 32 bits would be 1280 and pass.
TEST(MakeParams, AcceptsBothValuesOnlyInRange) {
    const struct {
        std::int64_t db0, dbmax;
        bool accepted;
    } cases[] = {{1280, 1280, true},   {65535, 65535, true},  {65535, 1280, true},  {1279, 2000, false},
                 {2000, 1279, false},  {65536, 2000, false},  {2000, 65536, false}, {0, 0, false},
                 {-1280, 2000, false}, {(std::int64_t{1} << 32) + 1280, 2000, false},
                 {2000, INT64_MIN, false}};
    for (const auto& c : cases) {
        const std::optional<TableParams> p = logtable::make_params(c.db0, c.dbmax);
        ASSERT_EQ(p.has_value(), c.accepted) << c.db0 << ' ' << c.dbmax;
        EXPECT_EQ(logtable::param_in_range(c.db0) && logtable::param_in_range(c.dbmax), c.accepted);
        if (p) {
            EXPECT_EQ(p->db0, c.db0);
            EXPECT_EQ(p->dbmax, c.dbmax);
        }
    }
}

// With no guard in these two tables, 0 / 2048 has the logarithm minus infinity and -256 / 2048 =
// -0.125 gives NaN; both end at the lower limit.
TEST(EntryOutsideItsTable, IsHeldToSixteenBits) {
    // No level worth the name, but a value held to the 16-bit range.
    const TableParams params = params_of(2048, 65535);
    const auto plan = logtable::make_segments(params);
    EXPECT_EQ(logtable::entry_value(plan[1], 0, params), -32768);
    EXPECT_EQ(logtable::entry_value(plan[2], -256, params), -32768);
}

TEST(MakeSegments, DescribesTheThreeTables) {
    const auto plan = logtable::make_segments(params_of(2048, 65535));
    // x_limit is inclusive, so a table has (x_limit - first_x) / step + 1 entries, the quotient
    // rounded down: 64 / 2 + 1 = 33, 1216 / 16 + 1 = 77 and 64511 / 256 + 1 = 252. Neighbouring
    // tables share the x where they meet, 64 and 1280. The last x_limit is dbmax + 256 = 65791.
    const struct {
        int step, first_x, x_limit, fraction_bits, entries;
        double guard;
    } expected[] = {
        {2, 0, 64, 1, 33, 1e-10},
        {16, 64, 1280, 4, 77, 0.0},
        {256, 1280, 65791, 8, 252, 0.0},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& s = plan[static_cast<std::size_t>(i)];
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.number, i);
        EXPECT_EQ(s.step, e.step);
        EXPECT_EQ(s.first_x, e.first_x);
        EXPECT_EQ(s.x_limit, e.x_limit);
        EXPECT_EQ(s.fraction_bits, e.fraction_bits);
        EXPECT_EQ(logtable::entry_count(s), e.entries);
        EXPECT_EQ(s.guard, e.guard);
    }
}

// For dbmax = 1535 the limit is 1791, and 1280 + 256 = 1536 is the last x within it. For 1536 the
// limit 1792 is itself reached, so a third entry is added and dbmax still lies below the last x.
TEST(MakeSegments, LastTableEndsOnTheFirstMultipleOf256AboveDbmax) {
    const struct {
        std::int32_t dbmax;
        int entries, last_x;
    } cases[] = {{1280, 2, 1536}, {1535, 2, 1536}, {1536, 3, 1792}, {1791, 3, 1792}, {65535, 252, 65536}};
    for (const auto& c : cases) {
        const auto t2 = logtable::make_segments(params_of(4000, c.dbmax))[2];
        const int n = logtable::entry_count(t2);
        EXPECT_EQ(n, c.entries) << c.dbmax;
        EXPECT_EQ(logtable::entry_x(t2, n - 1), c.last_x) << c.dbmax;
    }
}

}  // namespace
