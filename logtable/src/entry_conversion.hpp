// SPDX-License-Identifier: MIT
// How entry_value turns a level into an entry: internal to the library and
// its tests, not installed.
#ifndef LOGTABLE_SRC_ENTRY_CONVERSION_HPP
#define LOGTABLE_SRC_ENTRY_CONVERSION_HPP

#include "logtable/segment_plan.hpp"

namespace logtable::detail {

// The number of fraction bits of a segment's x: the lowest set bit of its
// step among bits 0 to 29, or 30 when none is set. For the three steps,
// powers of two, it is their log2: 1, 4 and 8.
constexpr int step_shift(int step) {
    int bit = 0;
    while (bit < 30 && (step & (1 << bit)) == 0) {
        ++bit;
    }
    return bit;
}

// Level at x = 0: the line through the levels of x = 1 and x = log10rs0,
// taken at x = 0, by truncate_entry.
int zero_entry(const TableParams& params);

// The two conversions of a scaled level to an entry. Beyond the 16-bit
// range (and for NaN) both hold the result at -32768 or 32767, which only
// an x outside its segment reaches.
//
// round_entry, for every entry but x = 0: floor(v), or ceil(v) when the
// fraction is 0.5 or more, so halves go up.
int round_entry(double v);

// truncate_entry, for x = 0: v truncated toward zero, where a v within
// 1e-9 of an integer counts as that integer. The line value of db0 = 5000
// and 50000 is exactly -20480 and -25600; a log10 one bit off would
// otherwise move their entry by one unit.
int truncate_entry(double v);

}  // namespace logtable::detail

#endif
