// SPDX-License-Identifier: MIT
// Silence on the host models: every routine gives the one floor, -32768,
// for x = 0 or p = 0; the offset keeps the floor and holds levels within
// -32767..32767; the smoothing moves to and from the floor at once. The
// expected values are worked out by hand from those rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;

class SilenceOf : public testing::TestWithParam<TableParams> {};

// The floor is below the level of x = 1 and p = 1, the quietest levels.
TEST_P(SilenceOf, EveryRoutineGivesTheFloor) {
    const TableParams params = GetParam();
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    EXPECT_EQ(logtable::log10lookup(tables, 0), -32768);
    EXPECT_EQ(logtable::log10precise(tables, 0), -32768);
    EXPECT_EQ(logtable::log10power(tables, 0), -32768);
    EXPECT_GT(logtable::log10lookup(tables, 1), -32768);
    EXPECT_GT(logtable::log10precise(tables, 1), -32768);
    EXPECT_GT(logtable::log10power(tables, 1), -32768);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SilenceOf, testing::ValuesIn(testsupport::table_pairs()), testsupport::pair_name);

struct OffsetCase {
    const char* name;
    std::int16_t level;
    std::int16_t offset;
    std::int16_t expected;
};

std::string offset_name(const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; }

class OffsetLevel : public testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetLevel, SaturatesAndKeepsTheFloor) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(logtable::offset_level(c.level, c.offset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetLevel,
    testing::Values(OffsetCase{"floor_up", -32768, 30000, -32768}, OffsetCase{"floor_down", -32768, -1, -32768},
                    OffsetCase{"floor_by_most", -32768, 32767, -32768},
                    OffsetCase{"lowest_level_down", -32767, -1, -32767},
                    OffsetCase{"quiet_level_down_past_the_floor", -32000, -1000, -32767},
                    OffsetCase{"zero_by_the_most_negative", 0, -32768, -32767},
                    OffsetCase{"full_scale_up", 32767, 1, 32767}, OffsetCase{"loud_level_up_past_the_top", 32000, 32767, 32767},
                    OffsetCase{"full_scale_down", 32767, -32768, -1},
                    OffsetCase{"second_reference", -12 * 256, 6 * 256, -6 * 256},
                    OffsetCase{"lowest_level_to_zero", -32767, 32767, 0}),
    offset_name);

struct SmoothCase {
    const char* name;
    std::int16_t from;
    std::uint8_t attack_shift;
    std::uint8_t release_shift;
    std::int16_t level;
    std::int16_t expected;
};

std::string smooth_name(const testing::TestParamInfo<SmoothCase>& info) { return info.param.name; }

class SmoothingAtTheEdges : public testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothingAtTheEdges, MovesToAndFromTheFloorAtOnce) {
    const SmoothCase& c = GetParam();
    logtable::Smoothing smooth{c.from, c.attack_shift, c.release_shift};
    EXPECT_EQ(logtable::update(smooth, c.level), c.expected);
    EXPECT_EQ(smooth.level, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothingAtTheEdges,
    testing::Values(SmoothCase{"full_scale_to_floor", 32767, 15, 15, -32768, -32768},
                    SmoothCase{"lowest_level_to_floor", -32767, 15, 15, -32768, -32768},
                    SmoothCase{"floor_to_full_scale", -32768, 15, 15, 32767, 32767},
                    SmoothCase{"floor_to_lowest_level", -32768, 15, 15, -32767, -32767},
                    SmoothCase{"floor_stays", -32768, 3, 3, -32768, -32768},
                    // Away from the floor the step is 1/2^shift of the way,
                    // rounded away from zero.
                    SmoothCase{"lowest_level_up", -32767, 15, 0, 32767, -32765},
                    SmoothCase{"release_a_quarter", 0, 0, 2, -10240, -2560},
                    SmoothCase{"attack_rounds_up", 0, 15, 0, 1, 1},
                    SmoothCase{"release_rounds_down", 0, 0, 15, -1, -1}),
    smooth_name);

}  // namespace
