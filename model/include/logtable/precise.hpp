// SPDX-License-Identifier: MIT
// The level that the AVR routine log10precise (firmware/avr and
// firmware/avr-gcc) gives for a 16-bit x, computed on the host bit for bit,
// so that firmware arithmetic on levels can be tested on a PC. It reads the
// same tables as log10lookup and is far more accurate (the README's
// Accuracy compares the two): within 0.006 dB of 20*log10(x/db0) for every
// x from 1 up, for every pair.
#ifndef LOGTABLE_PRECISE_HPP
#define LOGTABLE_PRECISE_HPP

#include <cstdint>

#include "logtable/lookup.hpp"
#include "logtable/segment_plan.hpp"

namespace logtable {

// x = 0 has no level: it gives the floor, below every level.
inline constexpr std::int16_t precise_level_of_zero = level_floor;

// The largest x that log10precise reads as itself: the last x before the
// end of table 2, 256 * floor(dbmax / 256) + 255 (65535 when dbmax is 65280
// or more). A larger x is read as this one.
std::uint16_t precise_top(std::int32_t dbmax);

// Normalises x by whole octaves onto a stretch of tables 1 or 2 where the
// straight line between two entries lies within 0.3 units (1/256 dB) of the
// logarithm, interpolates there and adds the octaves back:
//   level = e0 + floor((d * t + r) / 256) + c
// with e0 the entry at or below the shifted x, d the step to the next entry
// (below 256 units there), t / 256 the way between them, r 0 or 128 and c
// the octaves' 20*log10(2) = 1541.27 units each, rounded to a whole unit,
// both fixed for each octave so that every pair stays within 0.006 dB.
// Below x = 256 x lands on an entry (t = 0), of table 2 at 256x where it
// holds it, or halfway between two (t = 128, at 128x on table 2 where it
// reaches 32768, else at 8x on table 1 for x 64..127), or else is read
// on table 1 at 4x (x 128..255).
std::int16_t log10precise(const LookupTables& tables, std::uint16_t x);

// The same for one x, making the tables first: for many x, make the tables
// once and use the form above.
std::int16_t log10precise(const TableParams& params, std::uint16_t x);

}  // namespace logtable

#endif
