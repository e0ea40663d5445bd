// SPDX-License-Identifier: MIT
// meter_agc (firmware/avr-gcc/meter_agc.c with log10gain.c), built by the
// host's compiler, is its own host model: the rules of its header against
// figures worked out here. The gain ramps by exactly floor(n * rate / ticks)
// units in n ticks at every tick rate, and so arrives after the step's dB
// over the rate in seconds, within a tick; it does not rise below the
// squelch, though it falls; it stops at the maximum gain and at -96 dB;
// its Q8.16 is 65536 * 10^(gain / 20 dB), and a sample scaled by it is
// the exact product rounded down, held within 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "meter_agc.h"
#include "meter_offset.h"

namespace {

constexpr int dB = 256;  // one dB in 8.8

meter_agc settled(int target, int max_gain, int squelch, double attack, double release, unsigned ticks, int gain) {
    const meter_agc_settings settings{static_cast<std::int16_t>(target), static_cast<std::int16_t>(max_gain),
                                      static_cast<std::int16_t>(squelch), METER_AGC_DB_PER_SECOND(attack),
                                      METER_AGC_DB_PER_SECOND(release), static_cast<std::uint16_t>(ticks)};
    meter_agc agc{};
    meter_agc_init(&agc, &settings, static_cast<std::int16_t>(gain));
    return agc;
}

struct RampCase {
    const char* name;
    unsigned ticks;
    double attack;   // dB a second
    double release;  // dB a second
};

void PrintTo(const RampCase& c, std::ostream* out) { *out << c.name; }

class AgcRamp : public testing::TestWithParam<RampCase> {};

// A step of 24 dB up and back down from a settled gain of 0 dB: the gain
// after each tick of the fall and of the rise against the ramp's own
// figure, and the time each took against 24 dB over the rate.
TEST_P(AgcRamp, MovesAtTheRateSetWhateverTheTickRate) {
    const RampCase& c = GetParam();
    const int step = 24 * dB;
    meter_agc agc = settled(0, 40 * dB, -90 * dB, c.attack, c.release, c.ticks, 0);
    const auto units_per_second = [](double rate) { return static_cast<std::int64_t>(std::llround(rate * dB)); };
    for (const bool falling : {true, false}) {
        const std::int64_t rate = units_per_second(falling ? c.attack : c.release);
        const int from = falling ? 0 : -step;
        const int to = falling ? -step : 0;
        const std::int16_t level = static_cast<std::int16_t>(falling ? step : 0);
        long n = 0;
        int gain = from;
        while (gain != to) {
            ++n;
            gain = meter_agc_update(&agc, level);
            const std::int64_t moved = n * rate / static_cast<std::int64_t>(c.ticks);
            const std::int64_t expected = falling ? std::max<std::int64_t>(to, from - moved) : std::min<std::int64_t>(to, from + moved);
            ASSERT_EQ(gain, expected) << (falling ? "attack" : "release") << ", tick " << n;
            ASSERT_LT(n, 100L * 1000 * 1000);
        }
        const double seconds = static_cast<double>(n) / c.ticks;
        const double set = 24.0 / (falling ? c.attack : c.release);
        EXPECT_NEAR(seconds, set, 1.0 / c.ticks) << (falling ? "attack" : "release");
        // Settled: it stays.
        for (int k = 0; k < 10; ++k) {
            ASSERT_EQ(meter_agc_update(&agc, level), to);
        }
    }
}

std::string ramp_name(const testing::TestParamInfo<RampCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(TickRates, AgcRamp,
                         testing::Values(RampCase{"ticks_50", 50, 240, 24}, RampCase{"ticks_100", 100, 200, 20},
                                         RampCase{"ticks_1000", 1000, 200, 20}, RampCase{"ticks_9612", 9612, 100, 3},
                                         RampCase{"ticks_48000", 48000, 1000, 7.5},
                                         RampCase{"ticks_65535", 65535, 50, 1.5},
                                         RampCase{"ticks_7_fractional", 7, 33.3, 2.7}),
                         ramp_name);

// A fall cut short by the level's return: the rise that follows is a
// ramp of its own, floor(n * rate / ticks) from where the fall stopped,
// whatever fraction the fall had carried.
TEST(AgcTurn, StartsARampOfItsOwn) {
    // 3 ticks a second: attack 10 dB/s is 853.33 units a tick, release 1 dB/s 85.33.
    meter_agc agc = settled(0, 40 * dB, -90 * dB, 10, 1, 3, 0);
    const int after_fall = 0 - 2560 * 2 / 3;  // two ticks: floor(2 * 2560 / 3)
    EXPECT_EQ(meter_agc_update(&agc, 24 * dB), 0 - 2560 / 3);
    EXPECT_EQ(meter_agc_update(&agc, 24 * dB), after_fall);
    for (int n = 1; n <= 20; ++n) {
        const int expected = std::min(0, after_fall + n * 256 / 3);
        ASSERT_EQ(meter_agc_update(&agc, 0), expected) << "tick " << n << " of the rise";
    }
}

// Below the squelch the gain is held where it rises, and falls where it
// falls; at the squelch it rises again.
TEST(AgcSquelch, HoldsTheGainBelowItButLetsItFall) {
    meter_agc agc = settled(0, 40 * dB, -40 * dB, 1000, 1000, 100, 10 * dB);
    for (const int level : {-40 * dB - 1, -60 * dB, METER_FLOOR}) {
        for (int k = 0; k < 500; ++k) {
            ASSERT_EQ(meter_agc_update(&agc, static_cast<std::int16_t>(level)), 10 * dB) << "level " << level;
        }
    }
    // At the squelch the wanted gain, +40 dB, is 30 dB up: 10 dB a tick.
    EXPECT_EQ(meter_agc_update(&agc, -40 * dB), 20 * dB);
    EXPECT_EQ(meter_agc_update(&agc, -40 * dB), 30 * dB);
    EXPECT_EQ(meter_agc_update(&agc, -40 * dB), 40 * dB);
    // A target 70 dB lower wants -30 dB of a level below the squelch.
    meter_agc loud = settled(-80 * dB, 40 * dB, -40 * dB, 1000, 1000, 100, 10 * dB);
    EXPECT_EQ(meter_agc_update(&loud, -50 * dB), 0);
    EXPECT_EQ(meter_agc_update(&loud, -50 * dB), -10 * dB);
    EXPECT_EQ(meter_agc_update(&loud, -50 * dB), -20 * dB);
    EXPECT_EQ(meter_agc_update(&loud, -50 * dB), -30 * dB);
    EXPECT_EQ(meter_agc_update(&loud, -50 * dB), -30 * dB);
}

// The gain stops at the maximum on a quiet input, at -96 dB on a loud one;
// a start or a maximum beyond those is held to them.
TEST(AgcLimits, StopAtTheMaximumAndTheLeastGain) {
    struct Case {
        int max_gain;
        int start;
        int level;
        int settles_at;
    };
    const Case cases[] = {
        {30 * dB, 0, -60 * dB, 30 * dB},           // wants +60 dB
        {30 * dB, 40 * dB, -60 * dB, 30 * dB},     // starts held at the maximum
        {30 * dB, 0, -20 * dB, 20 * dB},           // within the maximum
        {60 * dB, 0, -100 * dB, 48 * dB},          // log10gain's most
        {30 * dB, 0, 100 * dB, -96 * dB},          // wants -100 dB
        {-100 * dB, 0, -60 * dB, -96 * dB},        // a maximum below the least
    };
    for (const Case& c : cases) {
        meter_agc agc = settled(0, c.max_gain, -120 * dB, 250, 250, 10, c.start);
        int gain = 0;
        for (int k = 0; k < 100; ++k) {
            gain = meter_agc_update(&agc, static_cast<std::int16_t>(c.level));
        }
        EXPECT_EQ(gain, c.settles_at) << "max " << c.max_gain << ", level " << c.level;
        const double exact = 65536.0 * std::pow(10.0, c.settles_at / 256.0 / 20.0);
        EXPECT_NEAR(static_cast<double>(agc.linear), exact, std::max(16.0, exact * 1e-5)) << "Q8.16 of " << c.settles_at;
    }
}

// A sample scaled by the gain: the exact product 10^(gain / 20 dB) * s
// rounded down, within the one unit by which the Q8.16 may round it, and
// exactly the limits where it is beyond them.
TEST(AgcApply, IsTheProductRoundedDownAndHeldWithinSixteenBits) {
    for (const int gain : {-96 * dB, -20 * dB, -1, 0, 1541, 20 * dB, 48 * dB}) {
        const meter_agc agc = settled(0, 48 * dB, -120 * dB, 1, 1, 1, gain);
        for (const int s : {-32768, -20000, -1000, -1, 0, 1, 999, 16384, 32767}) {
            const double exact = std::pow(10.0, gain / 256.0 / 20.0) * s;
            const int applied = meter_agc_apply(&agc, static_cast<std::int16_t>(s));
            if (exact >= 32768.0) {
                EXPECT_EQ(applied, 32767) << "s " << s << " at " << gain;
            } else if (exact < -32768.0) {
                EXPECT_EQ(applied, -32768) << "s " << s << " at " << gain;
            } else {
                EXPECT_LE(std::abs(applied - std::floor(exact)), 1.0) << "s " << s << " at " << gain;
            }
        }
    }
    // Every gain from -96 to +48 dB: exactly floor(s * Q8.16 / 65536),
    // held, for samples at the ends, around zero and between.
    for (int gain = METER_AGC_LEAST; gain <= METER_AGC_MOST; ++gain) {
        const meter_agc agc = settled(0, METER_AGC_MOST, -120 * dB, 1, 1, 1, gain);
        for (const int s : {-32768, -32767, -12345, -257, -1, 0, 1, 255, 4099, 32767}) {
            const std::int64_t product = s * static_cast<std::int64_t>(agc.linear);
            const std::int64_t floored = product >= 0 ? product / 65536 : -((-product + 65535) / 65536);
            const std::int64_t held = std::max<std::int64_t>(-32768, std::min<std::int64_t>(32767, floored));
            ASSERT_EQ(meter_agc_apply(&agc, static_cast<std::int16_t>(s)), held) << "s " << s << " at " << gain;
        }
    }
    // Rounded down, not toward zero: a tenth of -1 is -1, of 1 is 0; 0 dB
    // keeps every sample.
    const meter_agc tenth = settled(0, 48 * dB, -120 * dB, 1, 1, 1, -20 * dB);
    EXPECT_EQ(meter_agc_apply(&tenth, -1), -1);
    EXPECT_EQ(meter_agc_apply(&tenth, 1), 0);
    const meter_agc unity = settled(0, 48 * dB, -120 * dB, 1, 1, 1, 0);
    for (const int s : {-32768, -1, 1, 32767}) {
        EXPECT_EQ(meter_agc_apply(&unity, static_cast<std::int16_t>(s)), s);
    }
}

}  // namespace
