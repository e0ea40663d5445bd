// SPDX-License-Identifier: MIT
#include "logtable/precise.hpp"

#include <cstddef>

#include "logtable_firmware/constants.hpp"

namespace logtable {
namespace {

// One octave, 20*log10(2) dB, is 1541.27 units. The routine adds a whole
// number of units for the octaves it shifted x by; each is rounded the way
// that keeps the worst error of its octave, over every db0, lowest with the
// rounding r that the routine uses there (0: truncate, 128: to nearest):
// tools/precise_constants searches them. The constants are the routine's
// own, from log10precise.S (firmware::LP_...).
struct Octave {
    int shift;     // x << shift lies in 8192..16383
    int rounding;  // r
    int constant;  // c
};

// Table 1 read at x << shift, for x with 2^(13 - shift) <= x < 2^(14 - shift).
constexpr Octave table1_octaves[] = {
    {1, 0, firmware::LP_C1},    // x 4096..8191
    {2, 0, firmware::LP_C2},    // 2048..4095
    {3, 0, firmware::LP_C3},    // 1024..2047
    {4, 128, 0},                // 512..1023: x itself
    {5, 0, firmware::LP_C5},    // 256..511
    {6, 0, firmware::LP_C6},    // 128..255
    {7, 128, firmware::LP_C7},  // 64..127: on an entry or halfway
};

constexpr int exact_table0_constant = firmware::LP_E0;  // x 1..31 on the entry at 2x
constexpr int exact_table1_constant = firmware::LP_E1;  // x 32..63 on the entry at 16x
constexpr int exact_table2_constant = firmware::LP_E2;  // x 32..255 on the entry at 256x
// x 128..255 beyond the entry at 256x, on an entry or halfway at 128x,
// where table 2 holds 256 * 128 (every x below 256 then has both entries).
constexpr int half_table2_constant = firmware::LP_C8;
constexpr int half_table2_from = 127;  // the least dbmax / 256 whose table 2 reaches 256 * 128
constexpr int table2_rounding = 128;           // x 8192 and up

constexpr int table2_first_index = log10rr1 / table2_step;  // 5

int entry(const LookupTables& tables, int table, int index) {
    return tables.entries[static_cast<std::size_t>(table)][static_cast<std::size_t>(index)];
}

// e0 + floor((d * t + r) / 256) + c, with d and t below 256; the shift right
// of a non-negative sum is the floor.
int interpolate(const LookupTables& tables, int table, int index, int t, int rounding, int constant) {
    const int e0 = entry(tables, table, index);
    const int d = entry(tables, table, index + 1) - e0;
    return e0 + ((d * t + rounding) >> 8) + constant;
}

}  // namespace

std::uint16_t precise_top(std::int32_t dbmax) {
    return static_cast<std::uint16_t>(dbmax / table2_step * table2_step + table2_step - 1);
}

std::int16_t log10precise(const LookupTables& tables, std::uint16_t x) {
    const int top = precise_top(tables.params.dbmax);
    const int at = x > top ? top : x;
    int level = 0;
    if (at == 0) {
        return precise_level_of_zero;
    }
    if (at < 32) {
        level = entry(tables, 0, at) + exact_table0_constant;
    } else if (at < 256 && at <= tables.params.dbmax / table2_step + 1) {
        // x * 256 is an entry of table 2 when the table reaches it.
        level = entry(tables, 2, at - table2_first_index) + exact_table2_constant;
    } else if (at < 256 && tables.params.dbmax / table2_step >= half_table2_from) {
        level = interpolate(tables, 2, (at >> 1) - table2_first_index, (at & 1) << 7, table2_rounding,
                            half_table2_constant);
    } else if (at < 64) {
        level = entry(tables, 1, at - log10rr0 / log10rs1) + exact_table1_constant;
    } else if (at >= 8192) {
        level = interpolate(tables, 2, (at >> 8) - table2_first_index, at & 0xFF, table2_rounding, 0);
    } else {
        const Octave* octave = table1_octaves;
        while ((at << octave->shift) < 8192) {
            ++octave;
        }
        const int shifted = at << octave->shift;
        level = interpolate(tables, 1, (shifted >> 8) - log10rr0 / log10rs1, shifted & 0xFF, octave->rounding,
                            octave->constant);
    }
    return static_cast<std::int16_t>(level);
}

std::int16_t log10precise(const TableParams& params, std::uint16_t x) {
    return log10precise(make_lookup_tables(params), x);
}

}  // namespace logtable
