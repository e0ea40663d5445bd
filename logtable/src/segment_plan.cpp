#include "logtable/segment_plan.hpp"

#include <cmath>

namespace logtable {
namespace {

constexpr double db_scale = db_per_decade * units_per_db;  // 5120

double level_db(double x, const TableParams& params) {
    return db_per_decade * std::log10(x / params.db0);
}

TableSegment segment(int number, const char* label, int step, int first_x, int x_limit,
                     int last_index, double low_db, double high_db, double guard) {
    return TableSegment{number,
                        label,
                        step,
                        first_x,
                        x_limit,
                        step_shift(static_cast<std::uint32_t>(step)),
                        first_x / step,
                        last_index,
                        low_db,
                        high_db,
                        guard};
}

}  // namespace

int step_shift(std::uint32_t step) {
    for (int bit = 0; bit < 30; ++bit) {
        if (((step >> bit) & 1U) != 0U) {
            return bit;
        }
    }
    return 30;
}

SegmentPlan make_segments(const TableParams& params) {
    // Table 2 ends on the first multiple of 256 above dbmax, so that every
    // x up to dbmax lies between two entries; its comment still shows
    // dbmax / 256 as the last index.
    const int last2 = params.dbmax / table2_step;
    return {
        segment(0, "TLog10p1", log10rs0, 0, log10rr0, log10rr0 / log10rs0,
                level_db(1.0, params), level_db(log10rr0, params), table0_guard),
        segment(1, "TLog10p2", log10rs1, log10rr0, log10rr1, log10rr1 / log10rs1,
                level_db(log10rr0, params), level_db(log10rr1, params), 0.0),
        segment(2, "TLog10p3", table2_step, log10rr1, params.dbmax + table2_step, last2,
                level_db(log10rr1, params), level_db(params.dbmax, params), 0.0),
    };
}

int entry_count(const TableSegment& segment) {
    return (segment.x_limit - segment.first_x) / segment.step + 1;
}

int round_entry(double v) {
    const double f = std::floor(v);
    return static_cast<int>(v - f >= 0.5 ? std::ceil(v) : f);
}

int zero_entry(const TableParams& params) {
    const double l1 = std::log10(1.0 / params.db0);
    const double l2 = std::log10(static_cast<double>(log10rs0) / params.db0);
    const double e = ((l1 - l2) * log10rs0 / (log10rs0 - 1) + l2) * db_scale;
    // Every accepted db0 lies far above the floor; the test keeps the
    // conversion defined for any input.
    return e < -32768.0 ? -32768 : static_cast<int>(e);
}

int entry_value(const TableSegment& segment, int x, const TableParams& params) {
    if (segment.number == 0 && x == 0) {
        return zero_entry(params);
    }
    const double q = static_cast<double>(x) / params.db0 + segment.guard;
    return round_entry(std::log10(q) * db_per_decade * units_per_db);
}

}  // namespace logtable
