// SPDX-License-Identifier: MIT
// The x that the AVR routine log10inverse (firmware/avr and
// firmware/avr-gcc) gives for an 8.8 dB level, computed on the host bit for
// bit: the inverse of the lookups, x = db0 * 10^(y / 5120) rounded to a
// whole number and held within 0 to 65535, for a volume control or a gain
// in dB. It needs no logarithm table, only db0.
#ifndef LOGTABLE_INVERSE_HPP
#define LOGTABLE_INVERSE_HPP

#include <array>
#include <cstdint>
#include <string>

namespace logtable {

// The routine splits y into its whole dB h (the high byte, signed) and
// its fraction l (the low byte). Only h from inverse_first_db to
// inverse_last_db can give an x from 1 to 65534 for some db0 from 1280 to
// 65535; below, x is 0 for every db0, above, 65535.
inline constexpr int inverse_first_db = -103;
inline constexpr int inverse_last_db = 34;
inline constexpr int inverse_dbs = inverse_last_db - inverse_first_db + 1;

// The level of one whole dB h, 256 * 10^(h / 20), as M / 2^s: M has 30
// bits (2^29 <= M < 2^30), split as M = a * 2^15 + b so that the
// assembler, in 32-bit integers, works out the entry of h for db0:
//   v(h) = round(db0 * M / 2^s), held at 2^24 - 1,
// which is the x of h in 1/256 units (db0 * a < 2^31, and s - 15 >= 1).
struct InverseDb {
    std::int32_t a;
    std::int32_t b;
    int shift;  // s - 15
};

// The fraction's factor, 10^(l / 5120) - 1, in 1/2^19 units, rounded
// (below 63,814).
struct InverseConstants {
    std::array<InverseDb, inverse_dbs> dbs;
    std::array<std::uint16_t, 256> fractions;
};

// Worked out in double precision: the routine's checked-in tables are
// these (a test regenerates them).
InverseConstants inverse_constants();

// The lines of the routine's source that hold the tables: the entries of
// the whole dB, as the assembler's macro LI_V(a, b, shift) of db0, and the
// fractions, between the markers that the source gives them.
std::string inverse_table_source(const InverseConstants& constants);
// The same for the portable C, firmware/c/log10inverse.c.
std::string inverse_table_c_source(const InverseConstants& constants);

// v(h) for db0, the entry the assembler makes.
std::uint32_t inverse_entry(const InverseDb& db, std::int32_t db0);

// The x of level y for db0: with v = v(h) and f the fraction's factor of l,
//   x = (v + floor(v * f / 2^19) + 128) / 256, rounded down,
// 65535 when that is more (or h above inverse_last_db), 0 for h below
// inverse_first_db.
std::uint16_t log10inverse(const InverseConstants& constants, std::int32_t db0, std::int16_t y);

// The gain of level y in Q8.16, 65536 * 10^(y / 5120) rounded down after
// adding half a unit, from 0 (below -102.35 dB) to 2^24 - 1 (+48.16 dB and
// above), as log10gain (firmware/avr-gcc/log10gain.c) gives it: the same
// split of y, with g(h) = round(2^24 * 10^(h / 20)) for the whole dB h
// from inverse_first_db to gain_last_db and the fraction factors of
// log10inverse:
//   gain = floor((g + floor(g * f / 2^19) + 128) / 256), at most 2^24 - 1.
inline constexpr int gain_last_db = 48;
inline constexpr int gain_dbs = gain_last_db - inverse_first_db + 1;
inline constexpr std::uint32_t gain_top = (1U << 24) - 1;

std::array<std::uint32_t, gain_dbs> gain_table();

// The lines of log10gain.c that hold its tables, between its markers.
std::string gain_table_source(const std::array<std::uint32_t, gain_dbs>& table, const InverseConstants& constants);

std::uint32_t log10gain(const std::array<std::uint32_t, gain_dbs>& table, const InverseConstants& constants,
                        std::int16_t y);

}  // namespace logtable

#endif
