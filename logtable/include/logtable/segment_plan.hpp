// SPDX-License-Identifier: MIT
// The numerical design of the decibel lookup table: three segments with
// growing steps over the 16-bit x axis, and the 8.8 fixed-point dB value of
// every entry. Pure functions of their arguments; nothing here can fail.
#ifndef LOGTABLE_SEGMENT_PLAN_HPP
#define LOGTABLE_SEGMENT_PLAN_HPP

#include <array>
#include <cstdint>
#include <optional>

namespace logtable {

// Fixed table design, named after the .equ symbols that publish them.
inline constexpr int log10rs0 = 2;     // step of table 0
inline constexpr int log10rr0 = 64;    // last x of table 0, first x of table 1
inline constexpr int log10rs1 = 16;    // step of table 1
inline constexpr int log10rr1 = 1280;  // last x of table 1, first x of table 2
inline constexpr int table2_step = 256;  // published by no symbol

// Both parameters must lie in this range; 65535 is the largest 16-bit x.
inline constexpr std::int32_t param_min = log10rr1;
inline constexpr std::int32_t param_max = 65535;

inline constexpr double units_per_db = 256.0;  // 8.8 fixed point
inline constexpr double db_per_decade = 20.0;

// Added to x / db0 in table 0 before the logarithm (x = 0 never reaches
// it). It lifts the level by up to 0.0073 units, which puts 1,008 entries
// of table 0 (over all db0) one unit above plain rounding of their level:
// db0 = 1599, x = 22 gives -9530, where the level -9530.500009 would round
// to -9531. Part of the file's design, kept for its bytes.
inline constexpr double table0_guard = 1e-10;

// True when v is an accepted value of db0 or of dbmax.
constexpr bool param_in_range(std::int64_t v) { return v >= param_min && v <= param_max; }

class TableParams;
constexpr std::optional<TableParams> make_params(std::int64_t db0, std::int64_t dbmax);

// db0 is the x of 0 dB, dbmax the largest x to cover, both in
// param_min..param_max: make_params is the only way to make one, and
// nothing changes it afterwards, so every function that takes one can rely
// on the range.
class TableParams {
public:
    const std::int32_t db0;
    const std::int32_t dbmax;

private:
    constexpr TableParams(std::int32_t db0_value, std::int32_t dbmax_value)
        : db0(db0_value), dbmax(dbmax_value) {}
    friend constexpr std::optional<TableParams> make_params(std::int64_t db0, std::int64_t dbmax);
};

// Empty unless both values are in range.
constexpr std::optional<TableParams> make_params(std::int64_t db0, std::int64_t dbmax) {
    if (!param_in_range(db0) || !param_in_range(dbmax)) {
        return std::nullopt;
    }
    return TableParams{static_cast<std::int32_t>(db0), static_cast<std::int32_t>(dbmax)};
}

// One of the three tables, as make_segments gives it; the functions below
// take no other.
struct TableSegment {
    int number;         // 0, 1 or 2
    int step;
    int first_x;
    int x_limit;        // inclusive: entries at first_x, first_x + step, ... <= x_limit
    int fraction_bits;  // log2(step): x is read as (16 - f).f fixed point
    double guard;       // added to x / db0 before the logarithm
};

using SegmentPlan = std::array<TableSegment, 3>;

SegmentPlan make_segments(const TableParams& params);

// Number of entries the segment holds.
int entry_count(const TableSegment& segment);

// x of entry i of the segment.
inline int entry_x(const TableSegment& segment, int i) { return segment.first_x + i * segment.step; }

// 8.8 dB value of the entry at x. x = 0 of table 0, which has no level,
// gets the level of x = 0.5 (the line through x = 1 and x = 2), truncated
// toward zero; every other entry is its level rounded with halves up. An
// x outside the segment gets a value held to the 16-bit range, never an
// undefined one.
int entry_value(const TableSegment& segment, int x, const TableParams& params);

}  // namespace logtable

#endif
