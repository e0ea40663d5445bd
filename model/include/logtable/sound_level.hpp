// SPDX-License-Identifier: MIT
// The readings of a sound level meter over meter_weighting's samples, as
// the helpers of firmware/avr-gcc compute them: the equivalent continuous
// level of a period (meter_leq) and the largest and smallest of a value
// over a period (meter_range), result for result.
#ifndef LOGTABLE_SOUND_LEVEL_HPP
#define LOGTABLE_SOUND_LEVEL_HPP

#include <cstdint>

#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"
#include "logtable/weighting.hpp"

namespace logtable {

// struct meter_leq: the sum of the squares of the period's samples and
// their count.
struct EquivalentLevel {
    std::uint64_t sum = 0;
    std::uint32_t count = 0;
};

void update(EquivalentLevel& leq, std::int16_t sample);

// meter_leq_level: 10 log10(sum / count / db0^2) in 8.8 dB from the
// levels of log10power, level_floor for an empty or silent period.
std::int16_t equivalent_level(const LookupTables& tables, const EquivalentLevel& leq);

// struct meter_range.
struct Range {
    std::uint32_t most = 0;
    std::uint32_t least = UINT32_MAX;
};

void update(Range& range, std::uint32_t value);

// struct meter_time_weighting: the mean square in eighths of a unit times
// 65536, moved toward each block's by coefficient / 2^(16 + shift).
struct TimeWeighting {
    std::uint64_t mean_square = 0;
    std::uint16_t coefficient = 0;
    std::uint8_t shift = 0;
};

void update(TimeWeighting& t, std::uint32_t eighths);

// struct meter_sound_level: the weighting; the A-weighted squares summed
// over blocks of sound_level_block samples, each block into F, S and LAeq;
// the ranges of F and S, and the C-weighted peak (of the squares).
inline constexpr int sound_level_block = 8;

struct SoundLevel {
    Weighting weighting;
    std::uint32_t block = 0;
    int in_block = 0;
    TimeWeighting fast;
    TimeWeighting slow;
    Range fast_range;
    Range slow_range;
    Range c_peak;
    EquivalentLevel leq;
};

// From silence, with the coefficients of a rate and the F and S weights of
// its blocks (weight_for at the rate / 8).
SoundLevel sound_level_for(const WeightingCoefficients& k, const MeanSquareWeight& fast, const MeanSquareWeight& slow);

void update(SoundLevel& meter, std::int16_t sample);

// meter_sound_level_restart: a new period for the ranges, peak and LAeq.
void restart(SoundLevel& meter);

// meter_sound_level_a (of eighths), _c (of a square) and _leq.
std::int16_t a_level(const LookupTables& tables, const SoundLevel& meter, std::uint32_t eighths);
std::int16_t c_level(const LookupTables& tables, const SoundLevel& meter, std::uint32_t square);
std::int16_t equivalent_a_level(const LookupTables& tables, const SoundLevel& meter);

}  // namespace logtable

#endif
