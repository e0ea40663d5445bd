// SPDX-License-Identifier: MIT
// The level that the AVR routine log10sum (firmware/avr and
// firmware/avr-gcc) gives for two 8.8 dB levels, computed on the host bit
// for bit: their power sum, 10 * log10(10^(a / 10 dB) + 10^(b / 10 dB)),
// the level of two uncorrelated signals together (two channels, the bands
// of a spectrum).
#ifndef LOGTABLE_LEVEL_SUM_HPP
#define LOGTABLE_LEVEL_SUM_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace logtable {

// The sum is m + F(d), m the larger level, d the difference, F(d) =
// 10 * log10(1 + 10^(-d / 2560)) * 256 units. The routine reads F off a
// straight line for each 128 units of d up to d = sum_end; from there F is
// below a quarter of a unit and the sum is m.
inline constexpr int sum_step_shift = 7;
inline constexpr int sum_end = 0x2500;
inline constexpr int sum_entries = sum_end >> sum_step_shift;

// Three bytes a line i, for the d from 128 i: A's low byte; c, whose low
// two bits are A's high ones; D, the fall over the 128 d in half units. The
// generator picks A, c and D for each line by trying them all, the least
// worst error against F first and then the most d whose sum is the exact
// one rounded, with the sum of two equal levels the nearest.
using SumTable = std::array<std::uint8_t, std::size_t{3} * sum_entries>;
SumTable sum_table();

// The source lines of the routine's table (between its markers): the .S
// form, and the portable C one (firmware/c/log10sum.c).
std::string sum_table_source(const SumTable& table);
std::string sum_table_c_source(const SumTable& table);

// With o the smaller level, d = m - o, t = d mod 128 and the line of d / 128:
//   sum = m + A - floor((D * t + c) / 256), at most 32767;
// d from sum_end up gives m, and so does o = -32768, silence, whatever m.
std::int16_t log10sum(const SumTable& table, std::int16_t a, std::int16_t b);

}  // namespace logtable

#endif
