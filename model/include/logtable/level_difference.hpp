// SPDX-License-Identifier: MIT
// The level that the AVR routine log10diff (firmware/avr and
// firmware/avr-gcc) gives for two 8.8 dB levels, computed on the host bit
// for bit: their power difference, 10 * log10(10^(a / 10 dB) - 10^(b / 10
// dB)), a level with a noise floor taken out.
#ifndef LOGTABLE_LEVEL_DIFFERENCE_HPP
#define LOGTABLE_LEVEL_DIFFERENCE_HPP

#include <array>
#include <cstdint>
#include <string>

namespace logtable {

// The difference is a - G(d), d = a - b, G(d) = -10 * log10(1 - 10^(-d /
// 2560)) * 256 units. Below d = 128 a table holds G(d) itself; from there
// to difference_end G is read every h units of d, interpolated, h a power
// of two from 4 to 128 and at most d / 32; from difference_end G is below a
// quarter of a unit and the difference is a.
inline constexpr int difference_end = 0x2500;
inline constexpr int difference_direct = 127;              // d from 1 to 127
inline constexpr int difference_segments = difference_end / 128 - 1;  // the 128 d from 128 k, k from 1

struct DifferenceTables {
    // G(d) rounded, d from 1 to 127.
    std::array<std::uint16_t, difference_direct> direct;
    // For segment k: 256 / h in the low byte, its first entry in the high one.
    std::array<std::uint16_t, difference_segments> segments;
    // 4 G, rounded, plus 2 (the rounding of the final quarter), at each
    // step, and at difference_end. Neighbours differ by less than 256.
    std::array<std::uint16_t, 203> entries;
};

// The step of segment k (the d from 128 k to 128 k + 127).
int difference_step(int k);

DifferenceTables difference_tables();

// The source lines of the routine's tables (between its markers): the .S
// form, and the portable C one (firmware/c/log10diff.c).
std::string difference_table_source(const DifferenceTables& tables);
std::string difference_table_c_source(const DifferenceTables& tables);

// -32768 (silence) where a is not above b or the difference is below
// -32768; a where b is -32768 or d reaches difference_end; else, with
// t = d mod 128, p = t * m, j = the segment's first entry + p / 256,
// f = p mod 256, D = E[j] - E[j + 1]:
//   q = E[j] - floor((D * f + 128) / 256), difference = a - floor(q / 4)
// (a - G(d) from the direct table below d = 128).
std::int16_t log10diff(const DifferenceTables& tables, std::int16_t a, std::int16_t b);

}  // namespace logtable

#endif
