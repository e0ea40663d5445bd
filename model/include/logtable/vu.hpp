// SPDX-License-Identifier: MIT
// The VU needle of meter_vu (firmware/avr-gcc), computed on the host,
// result for result: a second-order system updated once a tick with the
// tick's mean magnitude, and its coefficients for a tick rate.
#ifndef LOGTABLE_VU_HPP
#define LOGTABLE_VU_HPP

#include <cstdint>

namespace logtable {

// velocity += floor((k_position * (input * 32768 - position) - k_velocity * velocity) / 2^16);
// position += velocity, with input the magnitude held to 32768 at most;
// the reading is position / 32768 rounded down, 0 below 0 and 65535 at
// most. It starts at rest at 0.
struct VuNeedle {
    std::int32_t position = 0;
    std::int32_t velocity = 0;
    std::uint16_t k_position = 0;
    std::uint16_t k_velocity = 0;
};

std::uint16_t update(VuNeedle& needle, std::uint16_t magnitude);

// The needle's design: the damping of an overshoot of 1.25 % and the
// natural frequency at which a step reaches 99 % in 300 ms.
inline constexpr double vu_damping = 0.8127;
inline constexpr double vu_natural_frequency = 13.512;  // rad/s

// The coefficients whose poles are the design's at ticks_per_second
// (meter_vu.h gives the formula), each rounded and held within 1..65535.
struct VuWeights {
    std::uint16_t k_position = 0;
    std::uint16_t k_velocity = 0;
};

VuWeights vu_weights_for(double ticks_per_second);

}  // namespace logtable

#endif
