// SPDX-License-Identifier: MIT
// The level that the AVR lookup routine log10lookup (examples/avr and
// examples/avr-gcc) gives for a 16-bit x, computed on the host bit for bit,
// so that firmware arithmetic on levels can be tested on a PC.
#ifndef LOGTABLE_LOOKUP_HPP
#define LOGTABLE_LOOKUP_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace logtable {

// What the routine reads: the entries of the three tables, as the file
// holds them, with the plan that places them on the x axis.
struct LookupTables {
    SegmentPlan plan;
    std::array<std::vector<std::int16_t>, 3> entries;
    std::int32_t dbmax;  // a larger x is read as dbmax
};

LookupTables make_lookup_tables(const TableParams& params);

// x above dbmax is read as dbmax. In the table that holds x, with e0 the
// entry at or below x, e1 the next one and t / 2^f the way from e0 to e1
// (f the table's fraction bits):
//   level = e0 + floor(((e1 - e0) * t + 2^(f - 1)) / 2^f)
// that is rounding to nearest, halves up.
std::int16_t log10lookup(const LookupTables& tables, std::uint16_t x);

// The same for one x, making the tables first (some 360 logarithms): for
// many x, make the tables once and use the form above.
std::int16_t log10lookup(const TableParams& params, std::uint16_t x);

}  // namespace logtable

#endif
