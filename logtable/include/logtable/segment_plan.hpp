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

// db0 is the x of 0 dB, dbmax the largest x to cover. Every function that
// takes TableParams describes the file's table only for values in the range
// above, as make_params gives them. A value outside it counts as the nearest
// end of the range, so that no pair can make a call undefined.
struct TableParams {
    std::int32_t db0;
    std::int32_t dbmax;
};

// True when v is an accepted value of db0 or of dbmax.
constexpr bool param_in_range(std::int64_t v) { return v >= param_min && v <= param_max; }

// The checked way to make TableParams: empty unless both values are in range.
std::optional<TableParams> make_params(std::int64_t db0, std::int64_t dbmax);

// One of the three tables and the figures of its header comment, as
// make_segments gives it; the functions below take no other.
struct TableSegment {
    int number;         // 0, 1 or 2
    const char* label;  // "TLog10p1" .. "TLog10p3"
    int step;
    int first_x;
    int x_limit;        // inclusive: entries at first_x, first_x + step, ... <= x_limit
    int fraction_bits;  // log2(step): x is read as (16 - f).f fixed point
    int first_index;    // first_x / step
    int last_index;     // index shown in the comment (table 2: dbmax / 256)
    double low_db;      // range comment, unscaled and unrounded
    double high_db;
    double guard;       // added to x / db0 before the logarithm
};

using SegmentPlan = std::array<TableSegment, 3>;

SegmentPlan make_segments(const TableParams& params);

// Number of entries the segment holds.
int entry_count(const TableSegment& segment);

// x of entry i of the segment.
inline int entry_x(const TableSegment& segment, int i) { return segment.first_x + i * segment.step; }

// 8.8 dB value of the entry at x; x = 0 of table 0 gives zero_entry(params).
int entry_value(const TableSegment& segment, int x, const TableParams& params);

// Level at x = 0: the line through the levels of x = 1 and x = log10rs0,
// taken at x = 0, by truncate_entry.
int zero_entry(const TableParams& params);

// The two conversions of a scaled level to an entry. Beyond the 16-bit
// range (and for NaN) both hold the result at -32768 or 32767; no accepted
// pair comes near either.
//
// round_entry, for every entry but x = 0: floor(v), or ceil(v) when the
// fraction is 0.5 or more, so halves go up.
int round_entry(double v);

// truncate_entry, for x = 0: v truncated toward zero, where a v within
// 1e-9 of an integer counts as that integer. The line value of db0 = 5000
// and 50000 is exactly -20480 and -25600; a log10 one bit off would
// otherwise move their entry by one unit.
int truncate_entry(double v);

}  // namespace logtable

#endif
