// SPDX-License-Identifier: MIT
#include "logtable/lookup.hpp"

#include <cstddef>

#include "floor_div.hpp"

namespace logtable {
LookupTables make_lookup_tables(const TableParams& params) {
    LookupTables tables{params, {}};
    for (const TableSegment& s : make_segments(params)) {
        std::vector<std::int16_t>& values = tables.entries[static_cast<std::size_t>(s.number)];
        const int n = entry_count(s);
        values.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            values.push_back(static_cast<std::int16_t>(entry_value(s, entry_x(s, i), params)));
        }
    }
    return tables;
}

LookupPoint lookup_point(const TableParams& params, std::uint16_t x) {
    const SegmentPlan plan = make_segments(params);
    const int at = x > params.dbmax ? params.dbmax : x;
    std::size_t table = 0;
    while (table + 1 < plan.size() && at >= plan[table + 1].first_x) {
        ++table;
    }
    const TableSegment& s = plan[table];
    const int offset = at - s.first_x;
    return {s.number, offset >> s.fraction_bits, offset & (s.step - 1), s.step};
}

std::int16_t log10lookup(const LookupTables& tables, std::uint16_t x) {
    if (x == 0) {
        return level_floor;
    }
    const LookupPoint p = lookup_point(tables.params, x);
    const std::vector<std::int16_t>& entries = tables.entries[static_cast<std::size_t>(p.table)];
    const int e0 = entries[static_cast<std::size_t>(p.index)];
    const int e1 = entries[static_cast<std::size_t>(p.index) + 1];
    // Rounded down: the multiplier routine shifts a signed product right,
    // and the other one never sees a negative difference (the entries of a
    // table rise with x).
    return static_cast<std::int16_t>(e0 + detail::floor_div((e1 - e0) * p.t + p.step / 2, p.step));
}

std::int16_t log10lookup(const TableParams& params, std::uint16_t x) {
    return log10lookup(make_lookup_tables(params), x);
}

}  // namespace logtable
