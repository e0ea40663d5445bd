// SPDX-License-Identifier: MIT
// The meter helpers of firmware/avr-gcc (meter_peak, meter_smooth,
// meter_rms, meter_bar, meter_offset) computed on the host, result for
// result, so that a meter's arithmetic on levels can be tested on a PC.
// Levels are 8.8 dB, as the lookup gives them, with level_floor
// (lookup.hpp) for silence.
#ifndef LOGTABLE_METER_HPP
#define LOGTABLE_METER_HPP

#include <cstdint>
#include <string>

#include "logtable/lookup.hpp"

namespace logtable {

// The held peak: a level at or above it replaces it and is held for
// hold_ticks ticks; then it falls by fall_per_tick a tick, down to the
// tick's level at most. It starts at the floor.
struct PeakHold {
    std::int16_t level = level_floor;
    std::uint16_t hold_left = 0;
    std::uint16_t hold_ticks = 0;
    std::uint16_t fall_per_tick = 0;
};

std::int16_t update(PeakHold& peak, std::int16_t level);

// A fall no smaller than the distance between any two levels (METER_PEAK_DROP
// of meter_peak.h): once the hold is over the peak drops to the tick's
// level at once. A peak with no hold, and a held maximum with this fall
// fed that peak, make a peak meter's indication and its maximum readout.
inline constexpr std::uint16_t peak_drop = 0xFFFF;

// Attack and release: the smoothed level moves toward the new one by
// (new - old) / 2^shift, rounded away from zero, with attack_shift when
// the new level is above, release_shift otherwise. To or from the floor
// it moves at once: silence has no level to pass through.
struct Smoothing {
    std::int16_t level = 0;
    std::uint8_t attack_shift = 0;
    std::uint8_t release_shift = 0;
};

std::int16_t update(Smoothing& smooth, std::int16_t level);

// The running mean square of 16-bit samples (meter_rms): toward sample^2
// by 1/2^shift of the way. The mean square is value + rest / 2^shift, with
// 0 <= rest < 2^shift: each step adds (sample^2 - value) / 2^shift exactly,
// and the whole units of the sum go to value, so that nothing is rounded
// away and value, the reading, is on average the mean of the squares. It
// starts at 0.
struct MeanSquare {
    std::uint32_t value = 0;
    std::uint32_t rest = 0;
    std::uint8_t shift = 0;
};

void update(MeanSquare& mean_square, std::int16_t sample);

// The fraction of meter_rms's state, the rest as the routines keep it: in
// n = ceil(shift / 8) bytes, the low n - 1 of them the low bits of the
// rest, the top one the rest's other 8 - (8n - shift) bits moved up to the
// top of the byte.
std::uint32_t packed_fraction(const MeanSquare& mean_square);

// The running mean square of meter_rms_tc: toward sample^2 by the weight
// coefficient / 2^(16 + shift) of the way, as MeanSquare: the mean square
// is value + rest / 2^(16 + shift), 0 <= rest < 2^(16 + shift).
struct WeightedMeanSquare {
    std::uint32_t value = 0;
    std::uint32_t rest = 0;
    std::uint16_t coefficient = 0;
    std::uint8_t shift = 0;
};

void update(WeightedMeanSquare& mean_square, std::int16_t sample);

// The weight of a time constant of seconds at samples_per_second:
// 1 - exp(-1 / (rate * seconds)) as coefficient / 2^(16 + shift), with the
// largest shift from 0 to 15 whose coefficient, rounded, fits 16 bits (at
// least 1).
struct MeanSquareWeight {
    std::uint16_t coefficient = 0;
    std::uint8_t shift = 0;
};

MeanSquareWeight weight_for(double samples_per_second, double seconds);

// The bar of meter_bar: meter_bar_cells cells of meter_bar_step units
// (1.5 dB) from meter_bar_floor (-60 dB) up to 0 dB; '=' in the cells whose
// top the level reaches, '|' in the highest cell whose top the peak
// reaches, ' ' in the rest.
inline constexpr int meter_bar_cells = 40;
inline constexpr int meter_bar_step = 384;
inline constexpr int meter_bar_floor = -60 * 256;

std::string meter_bar(std::int16_t level, std::int16_t peak);

// level + offset, held within -32767..32767 so that it never wraps and a
// level never becomes the floor; the floor stays the floor.
std::int16_t offset_level(std::int16_t level, std::int16_t offset);

}  // namespace logtable

#endif
