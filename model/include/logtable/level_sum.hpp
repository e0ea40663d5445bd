// SPDX-License-Identifier: MIT
// The level that the AVR routine log10sum (firmware/avr and
// firmware/avr-gcc) gives for two 8.8 dB levels, computed on the host bit
// for bit: their power sum, 10 * log10(10^(a / 10 dB) + 10^(b / 10 dB)),
// the level of two uncorrelated signals together (two channels, the bands
// of a spectrum).
#ifndef LOGTABLE_LEVEL_SUM_HPP
#define LOGTABLE_LEVEL_SUM_HPP

#include <array>
#include <cstdint>
#include <string>

namespace logtable {

// The sum is m + F(d), m the larger level, d the difference, F(d) =
// 10 * log10(1 + 10^(-d / 2560)) * 256 units. The routine reads F from a
// table every 64 units of d, interpolated, up to d = sum_end; from there F
// is below a quarter of a unit and the sum is m.
inline constexpr int sum_step_shift = 6;
inline constexpr int sum_end = 0x2500;
inline constexpr int sum_entries = sum_end / (1 << sum_step_shift) + 1;

// 4 F(64 i), rounded, plus 2, the rounding of the final quarter: the
// entries i from 0 to sum_entries - 1 (the last one is the end of the
// line from the one before). Neighbours differ by less than 128.
std::array<std::uint16_t, sum_entries> sum_table();

// The source lines of the routine's table (between its markers): the .S
// form, and the portable C one (firmware/c/log10sum.c).
std::string sum_table_source(const std::array<std::uint16_t, sum_entries>& table);
std::string sum_table_c_source(const std::array<std::uint16_t, sum_entries>& table);

// With o the smaller level, d = m - o, i = d / 64, t = d mod 64,
// D = E[i] - E[i + 1]:
//   q = E[i] - floor((D * 4t + 128) / 256)
//   sum = m + floor(q / 4), at most 32767;
// d from sum_end up gives m, and so does o = -32768, silence, whatever m.
std::int16_t log10sum(const std::array<std::uint16_t, sum_entries>& table, std::int16_t a, std::int16_t b);

}  // namespace logtable

#endif
