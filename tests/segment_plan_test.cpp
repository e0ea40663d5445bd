#include "logtable/segment_plan.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using logtable::TableParams;

struct EntryCase {
    TableParams params;
    int table;
    int x;
    int expected;  // worked out by hand from 20 * log10(x / db0) * 256
};

class EntryValue : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryValue, MatchesTheDecibelFigure) {
    const EntryCase& c = GetParam();
    const auto plan = logtable::make_segments(c.params);
    EXPECT_EQ(logtable::entry_value(plan[static_cast<std::size_t>(c.table)], c.x, c.params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Figures, EntryValue,
                         testing::Values(
                             // x = db0 is 0 dB, at the end of table 1 and the start of table 2
                             EntryCase{{1280, 1280}, 1, 1280, 0}, EntryCase{{1280, 1280}, 2, 1280, 0},
                             // ten times db0 is +20 dB, a tenth is -20 dB
                             EntryCase{{2048, 65535}, 2, 20480, 5120}, EntryCase{{1280, 2000}, 1, 128, -5120},
                             // twice db0: 20 * log10(2) * 256 = 1541.27
                             EntryCase{{1280, 4000}, 2, 2560, 1541},
                             // 64 / 2048 = 2^-5: -30.103 dB = -7706.37 units, in both tables
                             EntryCase{{2048, 65535}, 0, 64, -7706}, EntryCase{{2048, 65535}, 1, 64, -7706}));

TEST(RoundEntry, HalvesGoTowardPlusInfinity) {
    const struct {
        double v;
        int expected;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {2.4, 2}, {-0.5, 0}, {-0.4, 0}, {0.0, 0},
                 {-7706.37, -7706}, {1541.5, 1542}, {-32767.5, -32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::round_entry(c.v), c.expected) << c.v;
    }
}

TEST(ZeroEntry, IsTheLineThroughXOneAndTwoTruncated) {
    // 2 * log10(1 / db0) - log10(2 / db0), times 5120:
    //   db0 = 1280: -17450.19 -> -17450
    //   db0 = 1281: -17451.93 -> -17451 (rounding would give -17452)
    //   db0 = 2048: log10(2^-12) * 5120 = -18495.28 -> -18495
    EXPECT_EQ(logtable::zero_entry({1280, 1280}), -17450);
    EXPECT_EQ(logtable::zero_entry({1281, 1280}), -17451);
    EXPECT_EQ(logtable::zero_entry({2048, 65535}), -18495);
    const TableParams params{1281, 1280};
    EXPECT_EQ(logtable::entry_value(logtable::make_segments(params)[0], 0, params), -17451);
}

TEST(StepShift, FindsTheLowestSetBitBelowBit30) {
    const struct {
        std::uint32_t step;
        int expected;
    } cases[] = {{0, 30}, {1, 0}, {2, 1}, {16, 4}, {24, 3}, {256, 8},
                 {1U << 29, 29}, {1U << 30, 30}, {0xC0000000U, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::step_shift(c.step), c.expected) << c.step;
    }
}

TEST(MakeSegments, DescribesTheThreeTables) {
    const auto plan = logtable::make_segments({2048, 65535});
    const struct {
        const char* label;
        int step, first_x, x_limit, fraction_bits, first_index, last_index, entries;
        double low_db, high_db;  // 20 * log10(x / 2048) at the range ends
    } expected[] = {
        {"TLog10p1", 2, 0, 64, 1, 0, 32, 33, -66.2266, -30.1030},
        {"TLog10p2", 16, 64, 1280, 4, 4, 80, 77, -30.1030, -4.0824},
        {"TLog10p3", 256, 1280, 65791, 8, 5, 255, 252, -4.0824, 30.1029},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& s = plan[static_cast<std::size_t>(i)];
        const auto& e = expected[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(s.number, i);
        EXPECT_STREQ(s.label, e.label);
        EXPECT_EQ(s.step, e.step);
        EXPECT_EQ(s.first_x, e.first_x);
        EXPECT_EQ(s.x_limit, e.x_limit);
        EXPECT_EQ(s.fraction_bits, e.fraction_bits);
        EXPECT_EQ(s.first_index, e.first_index);
        EXPECT_EQ(s.last_index, e.last_index);
        EXPECT_EQ(logtable::entry_count(s), e.entries);
        EXPECT_NEAR(s.low_db, e.low_db, 1e-4);
        EXPECT_NEAR(s.high_db, e.high_db, 1e-4);
    }
    EXPECT_EQ(plan[0].guard, 1e-10);
    EXPECT_EQ(plan[1].guard, 0.0);
    EXPECT_EQ(plan[2].guard, 0.0);
}

TEST(MakeSegments, LastTableEndsOnTheFirstMultipleOf256AboveDbmax) {
    const struct {
        std::int32_t dbmax;
        int entries, last_x, last_index;
    } cases[] = {{1280, 2, 1536, 5}, {1535, 2, 1536, 5}, {1536, 3, 1792, 6},
                 {1791, 3, 1792, 6}, {65535, 252, 65536, 255}};
    for (const auto& c : cases) {
        const auto t2 = logtable::make_segments({4000, c.dbmax})[2];
        const int n = logtable::entry_count(t2);
        EXPECT_EQ(n, c.entries) << c.dbmax;
        EXPECT_EQ(logtable::entry_x(t2, n - 1), c.last_x) << c.dbmax;
        EXPECT_EQ(t2.last_index, c.last_index) << c.dbmax;
    }
}

}  // namespace
