// SPDX-License-Identifier: MIT
#include "logtable/lookup.hpp"

#include <cstddef>

#include "portable_tables.hpp"

namespace logtable {
// Makes the lookup tables segment by segment, filing each under its segment's number, and reads
// levels from them through the portable routine. lookup_point shows where an x falls, without
// reading an entry.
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
    // Takes the last table that starts at or below x, which relies on the plan being in ascending
    // order of first_x.
    while (table + 1 < plan.size() && at >= plan[table + 1].first_x) {
        ++table;
    }
    const TableSegment& s = plan[table];
    const int offset = at - s.first_x;
    // The mask gives the remainder only because a step is a power of two.
    return {s.number, offset >> s.fraction_bits, offset & (s.step - 1), s.step};
}

std::int16_t log10lookup(const LookupTables& tables, std::uint16_t x) {
    const log10tables portable = detail::portable_tables(tables);
    return log10lookup_of(&portable, x);
}

std::int16_t log10lookup(const TableParams& params, std::uint16_t x) {
    return log10lookup(make_lookup_tables(params), x);
}

}  // namespace logtable
