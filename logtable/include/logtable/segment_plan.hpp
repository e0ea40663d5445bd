// The numerical design of the decibel lookup table: three segments with
// growing steps over the 16-bit x axis, and the 8.8 fixed-point dB value of
// every entry. Pure functions of their arguments; nothing here can fail.
#ifndef LOGTABLE_SEGMENT_PLAN_HPP
#define LOGTABLE_SEGMENT_PLAN_HPP

#include <array>
#include <cstdint>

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
inline constexpr double table0_guard = 1e-10;  // keeps log10 finite near x = 0

// Validated parameters: db0 is the x of 0 dB, dbmax the largest x to cover.
struct TableParams {
    std::int32_t db0;
    std::int32_t dbmax;
};

// One of the three tables and the figures of its header comment.
struct TableSegment {
    int number;         // 0, 1 or 2
    const char* label;  // "TLog10p1" .. "TLog10p3"
    int step;
    int first_x;
    int x_limit;        // inclusive: entries at first_x, first_x + step, ... <= x_limit
    int fraction_bits;  // step_shift(step): x is read as (16 - f).f fixed point
    int first_index;    // first_x / step
    int last_index;     // index shown in the comment (table 2: dbmax / 256)
    double low_db;      // range comment, unscaled and unrounded
    double high_db;
    double guard;       // added to x / db0 before the logarithm
};

using SegmentPlan = std::array<TableSegment, 3>;

SegmentPlan make_segments(const TableParams& params);

// Number of the lowest set bit among bits 0..29, or 30 if none is set.
int step_shift(std::uint32_t step);

// Number of entries the segment holds.
int entry_count(const TableSegment& segment);

// x of entry i of the segment.
inline int entry_x(const TableSegment& segment, int i) { return segment.first_x + i * segment.step; }

// 8.8 dB value of the entry at x; x = 0 of table 0 gives zero_entry(params).
int entry_value(const TableSegment& segment, int x, const TableParams& params);

// Level at x = 0: the line through the levels of x = 1 and x = log10rs0,
// taken at x = 0, truncated toward zero, never below -32768.
int zero_entry(const TableParams& params);

// floor(v), or ceil(v) when the fraction is 0.5 or more: halves go up.
int round_entry(double v);

}  // namespace logtable

#endif
