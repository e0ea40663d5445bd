// SPDX-License-Identifier: MIT
// The peak of the host model as a peak meter uses it: a bar with no hold
// that falls at a steady rate, and a held maximum fed the bar that holds
// and then drops to it. A burst of ticks at one level, then silence (the
// floor): tick t after the burst, the bar is t falls below the burst's
// level (never below the floor), the maximum shows the burst's level for
// the hold and the bar after it, and the bar is 20 dB (5120 units) down
// after 5120 / fall ticks, rounded up. Worked out from those rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>

#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"

namespace {

struct BurstCase {
    const char* name;
    std::int16_t level;
    std::uint16_t hold_ticks;
    std::uint16_t fall_per_tick;
    int burst_ticks;
    int ticks_to_fall_20_db;  // 5120 / fall, rounded up, by hand
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const testing::TestParamInfo<BurstCase>& info) { return info.param.name; }

class PeakAfterBurst : public testing::TestWithParam<BurstCase> {};

TEST_P(PeakAfterBurst, BarFallsAtOnceAndMaximumHoldsThenDropsToIt) {
    const BurstCase& c = GetParam();
    logtable::PeakHold bar{logtable::level_floor, 0, 0, c.fall_per_tick};
    logtable::PeakHold maximum{logtable::level_floor, 0, c.hold_ticks, logtable::peak_drop};
    for (int t = 0; t < c.burst_ticks; ++t) {
        ASSERT_EQ(logtable::update(maximum, logtable::update(bar, c.level)), c.level) << "burst tick " << t;
    }
    int fallen_20_db = 0;
    for (int t = 1; t <= c.hold_ticks + 400; ++t) {
        const std::int16_t shown = logtable::update(bar, logtable::level_floor);
        const std::int16_t held = logtable::update(maximum, shown);
        const int expected = std::max(c.level - t * c.fall_per_tick, int{logtable::level_floor});
        ASSERT_EQ(shown, expected) << "the bar, tick " << t << " after the burst";
        ASSERT_EQ(held, t <= c.hold_ticks ? c.level : shown) << "the maximum, tick " << t << " after the burst";
        if (fallen_20_db == 0 && shown <= c.level - 5120) {
            fallen_20_db = t;
        }
    }
    EXPECT_EQ(fallen_20_db, c.ticks_to_fall_20_db);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PeakAfterBurst,
    testing::Values(BurstCase{"ExampleMeter", -1649, 100, 30, 50, 171},  // -6.44 dB, as app.c
                    BurstCase{"FallDividesTwentyDb", 0, 10, 256, 1, 20},
                    BurstCase{"FullScale", 32767, 1, 1000, 3, 6},
                    BurstCase{"NoHold", -5120, 0, 512, 7, 10},
                    BurstCase{"NearTheFloorItStops", -32000, 5, 300, 2, 0}),  // never 20 dB down: the floor
    case_name);

// A louder tick during the hold takes the maximum and starts the hold
// again; a quieter one leaves it.
TEST(PeakMaximum, ALouderTickDuringTheHoldRestartsIt) {
    logtable::PeakHold bar{logtable::level_floor, 0, 0, 100};
    logtable::PeakHold maximum{logtable::level_floor, 0, 4, logtable::peak_drop};
    const std::int16_t levels[] = {-2000, -32768, -32768, -3000, -1000, -32768, -32768, -32768, -32768, -32768};
    // bar: rises at once, else 100 down a tick toward the level.
    const std::int16_t bars[] = {-2000, -2100, -2200, -2300, -1000, -1100, -1200, -1300, -1400, -1500};
    const std::int16_t maxima[] = {-2000, -2000, -2000, -2000, -1000, -1000, -1000, -1000, -1000, -1500};
    for (std::size_t t = 0; t < std::size(levels); ++t) {
        const std::int16_t shown = logtable::update(bar, levels[t]);
        EXPECT_EQ(shown, bars[t]) << "tick " << t;
        EXPECT_EQ(logtable::update(maximum, shown), maxima[t]) << "tick " << t;
    }
}

}  // namespace
