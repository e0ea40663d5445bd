// SPDX-License-Identifier: MIT
#include "logtable/vu.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace logtable {
namespace {

// value / 2^16 rounded down, as the firmware's arithmetic shift does.
std::int64_t floor_shift_16(std::int64_t value) {
    constexpr std::int64_t divisor = std::int64_t{1} << 16;
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

std::uint16_t coefficient(double weight) {
    return static_cast<std::uint16_t>(std::clamp(std::round(weight * 65536.0), 1.0, 65535.0));
}

}  // namespace

std::uint16_t update(VuNeedle& needle, std::uint16_t magnitude) {
    const std::int64_t input = std::min<std::int64_t>(magnitude, 32768);
    const std::int64_t distance = input * 32768 - needle.position;
    const std::int64_t toward = distance * needle.k_position;
    const std::int64_t damping = std::int64_t{needle.velocity} * needle.k_velocity;
    needle.velocity = static_cast<std::int32_t>(needle.velocity + floor_shift_16(toward - damping));
    needle.position += needle.velocity;
    if (needle.position < 0) {
        return 0;
    }
    return static_cast<std::uint16_t>(std::min<std::int32_t>(needle.position / 32768, 0xFFFF));
}

VuWeights vu_weights_for(double ticks_per_second) {
    const double tick = 1.0 / ticks_per_second;
    const double r = std::exp(-vu_damping * vu_natural_frequency * tick);
    const double a = 2 * r * std::cos(vu_natural_frequency * tick * std::sqrt(1 - vu_damping * vu_damping));
    return {coefficient(1 - a + r * r), coefficient(1 - r * r)};
}

}  // namespace logtable
