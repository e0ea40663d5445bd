// SPDX-License-Identifier: MIT
#include "logtable/meter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace logtable {
namespace {

// distance / 2^shift, rounded away from zero, for a distance of either sign.
std::int64_t share(std::int64_t distance, unsigned shift) {
    const std::int64_t divisor = std::int64_t{1} << shift;
    const std::int64_t magnitude = distance < 0 ? -distance : distance;
    // Rounding up makes a distance other than 0 move by at least 1, so a smoothed level arrives
    // instead of stalling just short: 5 with shift 2 gives 2, and -5 gives -2. The part is never
    // larger than the distance, so it can't overshoot.
    const std::int64_t part = (magnitude + divisor - 1) / divisor;
    return distance < 0 ? -part : part;
}

// The cells whose top a level reaches: the whole steps from the floor up
// to it, at most all of them.
int cells_reached(std::int16_t level) {
    const int above_floor = level - meter_bar_floor;
    // A negative count would become a huge string length in meter_bar, so levels below the bar
    // give 0.
    return above_floor < 0 ? 0 : std::min(above_floor / meter_bar_step, meter_bar_cells);
}

}  // namespace

std::string meter_bar(std::int16_t level, std::int16_t peak) {
    std::string bar(static_cast<std::size_t>(cells_reached(level)), '=');
    bar.resize(meter_bar_cells, ' ');
    const int mark = cells_reached(peak);
    if (mark > 0) {
        // The mark replaces what the cell held. A level of -30 dB fills 7680 / 384 = 20 cells, and
        // a peak of -15 dB marks the 30th, at index 29.
        bar[static_cast<std::size_t>(mark - 1)] = '|';
    }
    return bar;
}

std::int16_t update(PeakHold& peak, std::int16_t level) {
    // An equal level counts as a new peak and restarts the hold.
    if (level >= peak.level) {
        peak.level = level;
        peak.hold_left = peak.hold_ticks;
    } else if (peak.hold_left > 0) {
        --peak.hold_left;
    } else {
        // Worked out in 32 bits because a fall of peak_drop would wrap in 16: 1000 - 65535 =
        // -64535, and the tick's level is taken.
        const std::int32_t fallen = std::int32_t{peak.level} - peak.fall_per_tick;
        peak.level = static_cast<std::int16_t>(fallen > level ? fallen : level);
    }
    return peak.level;
}

std::int16_t update(Smoothing& smooth, std::int16_t level) {
    if (level == level_floor || smooth.level == level_floor) {
        smooth.level = level;
        return level;
    }
    const std::int64_t distance = std::int64_t{level} - smooth.level;
    const unsigned shift = distance > 0 ? smooth.attack_shift : smooth.release_shift;
    smooth.level = static_cast<std::int16_t>(smooth.level + share(distance, shift));
    return smooth.level;
}

namespace {

// total / 2^bits into value (the whole units, rounded toward minus
// infinity) and rest (what is left, 0 <= rest < 2^bits).
template <typename MeanSquareOf>
void carry(MeanSquareOf& mean_square, std::int64_t total, unsigned bits) {
    const std::int64_t divisor = std::int64_t{1} << bits;
    // Division truncates toward zero, so negative totals are rounded down by hand to keep rest
    // from going negative: -5 with 2 bits gives -2 units and a rest of 3.
    const std::int64_t units = total >= 0 ? total / divisor : -((-total + divisor - 1) / divisor);
    mean_square.value = static_cast<std::uint32_t>(mean_square.value + units);
    mean_square.rest = static_cast<std::uint32_t>(total - units * divisor);
}

}  // namespace

void update(MeanSquare& mean_square, std::int16_t sample) {
    const std::int64_t distance = std::int64_t{sample} * sample - mean_square.value;
    carry(mean_square, distance + mean_square.rest, mean_square.shift);
}

std::uint32_t packed_fraction(const MeanSquare& mean_square) {
    const unsigned bytes = (mean_square.shift + 7U) / 8U;
    // A shift of 0 leaves no fraction, and bytes - 1 below would wrap.
    if (bytes == 0) {
        return 0;
    }
    const unsigned low_bits = 8 * (bytes - 1);
    const unsigned up = 8 * bytes - mean_square.shift;
    const std::uint64_t low = mean_square.rest & ((std::uint64_t{1} << low_bits) - 1);
    // With shift 10 and a rest of 0x2A5, the low byte is 0xA5 and the top bits, 2, move up by 6 to
    // 0x80, giving 0x80A5.
    const std::uint64_t top = (std::uint64_t{mean_square.rest} >> low_bits) << up;
    return static_cast<std::uint32_t>(low | top << low_bits);
}

void update(WeightedMeanSquare& mean_square, std::int16_t sample) {
    const std::int64_t distance = std::int64_t{sample} * sample - mean_square.value;
    // The rest is already in units of 1 / 2^(16 + shift), the scale of the product, so it is added
    // unscaled. The product stays within 48 bits.
    carry(mean_square, distance * mean_square.coefficient + mean_square.rest, 16U + mean_square.shift);
}

MeanSquareWeight weight_for(double samples_per_second, double seconds) {
    // expm1 keeps the digits that 1 - exp would lose for long time constants.
    const double weight = -std::expm1(-1.0 / (samples_per_second * seconds));
    // Tries the finest scale first: a weight of 0.001 gives 67109 at shift 10, too large, and
    // 33554 at shift 9, which is returned.
    for (int shift = 15; shift > 0; --shift) {
        const double coefficient = std::round(std::ldexp(weight, 16 + shift));
        if (coefficient <= 65535.0) {
            return {static_cast<std::uint16_t>(std::max(coefficient, 1.0)), static_cast<std::uint8_t>(shift)};
        }
    }
    const double coefficient = std::round(std::ldexp(weight, 16));
    // Reached when even shift 1 overflows; a weight that rounds to 65536 is held to 65535.
    return {static_cast<std::uint16_t>(std::clamp(coefficient, 1.0, 65535.0)), 0};
}

std::int16_t offset_level(std::int16_t level, std::int16_t offset) {
    if (level == level_floor) {
        return level_floor;
    }
    const std::int32_t sum = std::int32_t{level} + offset;
    return static_cast<std::int16_t>(sum > INT16_MAX ? INT16_MAX : sum < -INT16_MAX ? -INT16_MAX : sum);
}

}  // namespace logtable
