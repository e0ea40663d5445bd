// SPDX-License-Identifier: MIT
// The level of a power (a mean square) that the AVR routine log10power
// (firmware/avr and firmware/avr-gcc) gives for a 32-bit p, computed on the
// host bit for bit, so that an RMS meter's arithmetic can be tested on a PC.
#ifndef LOGTABLE_POWER_HPP
#define LOGTABLE_POWER_HPP

#include <cstdint>

#include "logtable/lookup.hpp"

namespace logtable {

// What log10power gives for p = 0, where the logarithm has none: below
// every level of a p >= 1 (the lowest, p = 1 with db0 = 65535, is -24660).
inline constexpr std::int16_t log10power_of_zero = level_floor;

// 10 * log10(p / db0^2) in 8.8 dB, the level of an amplitude whose square
// is p (firmware/avr/README.md gives its error); p above dbmax^2 gets its
// true level too, since only table 1 is read. The routine:
//   W = p shifted by an even count 2m (right for m > 0) into 4096..16383,
//       the bits shifted out dropped;
//   e0, e1 = the table 1 entries at x = W / 16 rounded down to a multiple
//       of 16 and the next; t = W & 255, the way from one to the other;
//   y = floor((e0 * 256 + t * (e1 - e0)) / 2) + K(m), in 1/65536 dB;
//   level = floor(y / 256).
// K(m) is (2m + 4) * 10*log10(2) dB - 10*log10(db0) dB, worked out when
// the routine is assembled, plus 0.85 units (half a unit that rounds, 0.35
// that centres the error: the line between entries and the dropped bits
// only ever read low).
std::int16_t log10power(const LookupTables& tables, std::uint32_t p);

// The same for one p, making the tables first: for many p, make the
// tables once and use the form above.
std::int16_t log10power(const TableParams& params, std::uint32_t p);

}  // namespace logtable

#endif
