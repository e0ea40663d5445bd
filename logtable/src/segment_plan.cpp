#include "logtable/segment_plan.hpp"

#include <algorithm>
#include <cmath>

namespace logtable {
namespace {

constexpr double db_scale = db_per_decade * units_per_db;  // 5120

// The steps are powers of two, so that an x splits into the index of its
// entry and f fraction bits below it.
constexpr int fraction_bits_of(int step) {
    int f = 0;
    while ((1 << f) < step) {
        ++f;
    }
    return f;
}
static_assert(1 << fraction_bits_of(log10rs0) == log10rs0);
static_assert(1 << fraction_bits_of(log10rs1) == log10rs1);
static_assert(1 << fraction_bits_of(table2_step) == table2_step);

// Entries are signed 16-bit words.
constexpr double entry_min = -32768.0;
constexpr double entry_max = 32767.0;

// An integral v held to the 16-bit range; NaN counts as the bottom.
int to_entry(double v) {
    if (!(v > entry_min)) {
        return static_cast<int>(entry_min);
    }
    return static_cast<int>(std::min(v, entry_max));
}

// A value closer than this to an integer is that integer: far above the
// error of log10 (about 1e-12 units), far below the 1e-5 units from an
// integer of the x = 0 level of every other accepted db0.
constexpr double integer_snap = 1e-9;

// Parameters outside the range count as its nearest end: no division by
// zero, no overflow, and a table of the usual size.
TableParams held(const TableParams& params) {
    return {std::clamp(params.db0, param_min, param_max), std::clamp(params.dbmax, param_min, param_max)};
}

double level_db(double x, const TableParams& params) {
    return db_per_decade * std::log10(x / params.db0);
}

TableSegment segment(int number, const char* label, int step, int first_x, int x_limit,
                     int last_index, double low_db, double high_db, double guard) {
    return TableSegment{number,   label,  step,    first_x,  x_limit, fraction_bits_of(step),
                        first_x / step, last_index, low_db, high_db, guard};
}

}  // namespace

std::optional<TableParams> make_params(std::int64_t db0, std::int64_t dbmax) {
    if (!param_in_range(db0) || !param_in_range(dbmax)) {
        return std::nullopt;
    }
    return TableParams{static_cast<std::int32_t>(db0), static_cast<std::int32_t>(dbmax)};
}

SegmentPlan make_segments(const TableParams& params) {
    const TableParams p = held(params);
    // Table 2 ends on the first multiple of 256 above dbmax, so that every
    // x up to dbmax lies between two entries; its comment still shows
    // dbmax / 256 as the last index.
    const int last2 = p.dbmax / table2_step;
    return {
        segment(0, "TLog10p1", log10rs0, 0, log10rr0, log10rr0 / log10rs0,
                level_db(1.0, p), level_db(log10rr0, p), table0_guard),
        segment(1, "TLog10p2", log10rs1, log10rr0, log10rr1, log10rr1 / log10rs1,
                level_db(log10rr0, p), level_db(log10rr1, p), 0.0),
        segment(2, "TLog10p3", table2_step, log10rr1, p.dbmax + table2_step, last2,
                level_db(log10rr1, p), level_db(p.dbmax, p), 0.0),
    };
}

int entry_count(const TableSegment& segment) {
    return (segment.x_limit - segment.first_x) / segment.step + 1;
}

int round_entry(double v) {
    const double f = std::floor(v);
    return to_entry(v - f >= 0.5 ? std::ceil(v) : f);
}

int zero_entry(const TableParams& params) {
    const std::int32_t db0 = held(params).db0;
    const double l1 = std::log10(1.0 / db0);
    const double l2 = std::log10(static_cast<double>(log10rs0) / db0);
    return truncate_entry(((l1 - l2) * log10rs0 / (log10rs0 - 1) + l2) * db_scale);
}

int truncate_entry(double v) {
    const double nearest = std::round(v);
    return to_entry(std::fabs(v - nearest) < integer_snap ? nearest : std::trunc(v));
}

int entry_value(const TableSegment& segment, int x, const TableParams& params) {
    if (segment.number == 0 && x == 0) {
        return zero_entry(params);
    }
    const double q = static_cast<double>(x) / held(params).db0 + segment.guard;
    return round_entry(std::log10(q) * db_per_decade * units_per_db);
}

}  // namespace logtable
