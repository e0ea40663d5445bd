/*
 * Fills three entry tables from the generator's segments, then interpolates between neighbouring
 * entries in integer arithmetic. The bounds and steps fixed in segment_of must match the segments
 * that tables_for walks, or model_level reads the wrong entries.
 */
#include "lookup_model.hpp"

#include <algorithm>
#include <cstddef>

namespace avrtest {
namespace {

// Division rounding toward minus infinity, for a positive divisor.
int floor_div(int num, int den) { return num >= 0 ? num / den : -((-num + den - 1) / den); }

}  // namespace

Tables tables_for(const logtable::TableParams& params) {
    Tables tables{{}, params.dbmax};
    for (const logtable::TableSegment& segment : logtable::make_segments(params)) {
        std::vector<int>& values = tables.entries[static_cast<std::size_t>(segment.number)];
        for (int x = segment.first_x; x <= segment.x_limit; x += segment.step) {
            // Appended in ascending x, so index i holds the entry for first_x + i * step.
            values.push_back(logtable::entry_value(segment, x, params));
        }
    }
    return tables;
}

Segment segment_of(int x) {
    // Steps 2, 16 and 256; tables 1 and 2 begin at 64 and 1280.
    if (x < 64) {
        return {0, 0, 1};
    }
    if (x < 1280) {
        return {1, 64, 4};
    }
    return {2, 1280, 8};
}

int model_level(const Tables& tables, int x) {
    x = std::min(x, tables.dbmax);
    const Segment s = segment_of(x);
    const int offset = x - s.first_x;
    const int step = 1 << s.fraction_bits;
    const auto& entries = tables.entries[static_cast<std::size_t>(s.table)];
    const auto i = static_cast<std::size_t>(offset / step);
    const int t = offset % step;
    const int e0 = entries.at(i);
    // Read even when t is 0, so an x on an entry still needs a following one; at() throws without
    // it.
    const int e1 = entries.at(i + 1);
    // Half a step rounds to nearest, halves upward: x = 72 has t = 8 of 16, so a difference of 5
    // adds 48 / 16 = 3.
    return e0 + floor_div((e1 - e0) * t + step / 2, step);
}

}  // namespace avrtest

// Defined in logtable so that googletest finds it by argument-dependent lookup.
void logtable::PrintTo(const TableParams& params, std::ostream* out) {
    *out << "db0=" << params.db0 << " dbmax=" << params.dbmax;
}
