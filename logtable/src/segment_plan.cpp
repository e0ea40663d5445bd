// SPDX-License-Identifier: MIT
#include "logtable/segment_plan.hpp"

#include <algorithm>
#include <cmath>

#include "entry_conversion.hpp"

namespace logtable {
namespace {

constexpr double db_scale = db_per_decade * units_per_db;  // 5120

// The steps are powers of two, so that an x splits into the index of its
// entry and step_shift(step) fraction bits below it.
static_assert(1 << detail::step_shift(log10rs0) == log10rs0);
static_assert(1 << detail::step_shift(log10rs1) == log10rs1);
static_assert(1 << detail::step_shift(table2_step) == table2_step);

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

TableSegment segment(int number, int step, int first_x, int x_limit, double guard) {
    return TableSegment{number, step, first_x, x_limit, detail::step_shift(step), guard};
}

}  // namespace

SegmentPlan make_segments(const TableParams& params) {
    // Table 2 ends on the first multiple of 256 above dbmax, so that every
    // x up to dbmax lies between two entries.
    return {
        segment(0, log10rs0, 0, log10rr0, table0_guard),
        segment(1, log10rs1, log10rr0, log10rr1, 0.0),
        segment(2, table2_step, log10rr1, params.dbmax + table2_step, 0.0),
    };
}

int entry_count(const TableSegment& segment) {
    return (segment.x_limit - segment.first_x) / segment.step + 1;
}

namespace detail {

int round_entry(double v) {
    const double f = std::floor(v);
    return to_entry(v - f >= 0.5 ? std::ceil(v) : f);
}

int zero_entry(const TableParams& params) {
    const double l1 = std::log10(1.0 / params.db0);
    const double l2 = std::log10(static_cast<double>(log10rs0) / params.db0);
    return truncate_entry(((l1 - l2) * log10rs0 / (log10rs0 - 1) + l2) * db_scale);
}

int truncate_entry(double v) {
    const double nearest = std::round(v);
    return to_entry(std::fabs(v - nearest) < integer_snap ? nearest : std::trunc(v));
}

}  // namespace detail

int entry_value(const TableSegment& segment, int x, const TableParams& params) {
    if (segment.number == 0 && x == 0) {
        return detail::zero_entry(params);
    }
    const double q = static_cast<double>(x) / params.db0 + segment.guard;
    return detail::round_entry(std::log10(q) * db_per_decade * units_per_db);
}

}  // namespace logtable
