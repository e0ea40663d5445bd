// SPDX-License-Identifier: MIT
// The level that the AVR lookup routine log10lookup (firmware/avr and
// firmware/avr-gcc) gives for a 16-bit x, computed on the host bit for bit,
// so that firmware arithmetic on levels can be tested on a PC. The
// routine's algorithm is in firmware/avr/README.md ("What it computes").
#ifndef LOGTABLE_LOOKUP_HPP
#define LOGTABLE_LOOKUP_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace logtable {

// The level every routine gives where there is none, for x = 0 and p = 0
// (silence): -32768, below every level of an x or p from 1 up.
inline constexpr std::int16_t level_floor = INT16_MIN;

// What the routine reads: the parameters that the file publishes and the
// entries of its three tables.
struct LookupTables {
    TableParams params;
    std::array<std::vector<std::int16_t>, 3> entries;
};

LookupTables make_lookup_tables(const TableParams& params);

// Where the routine reads x, with x above dbmax read as dbmax.
struct LookupPoint {
    int table;  // the table that holds x: 0, 1 or 2
    int index;  // its entry at or below x
    int t;      // how far x lies above that entry, 0 to step - 1
    int step;   // the table's step
};

LookupPoint lookup_point(const TableParams& params, std::uint16_t x);

// The level, interpolated between entry index and the next one; x = 0
// gives level_floor (its entry stands for x = 0.5 and serves x = 1).
std::int16_t log10lookup(const LookupTables& tables, std::uint16_t x);

// The same for one x, making the tables first (some 360 logarithms): for
// many x, make the tables once and use the form above.
std::int16_t log10lookup(const TableParams& params, std::uint16_t x);

}  // namespace logtable

#endif
