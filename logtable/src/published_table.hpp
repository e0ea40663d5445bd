// SPDX-License-Identifier: MIT
// What logarithm.txt and logarithm.h both publish, in the same words: the
// six symbols, the tables' labels and how many entries a line holds.
#ifndef LOGTABLE_SRC_PUBLISHED_TABLE_HPP
#define LOGTABLE_SRC_PUBLISHED_TABLE_HPP

#include <array>
#include <cstdint>
#include <string_view>

#include "logtable/segment_plan.hpp"
#include "text_writer.hpp"

namespace logtable::detail {

struct Symbol {
    std::string_view name;
    std::int32_t value;
    std::string_view comment;
    std::string_view header_comment = comment;  // the C header's, where it spaces the words out
};

// In the order both files define them.
inline std::array<Symbol, 6> published_symbols(const TableParams& params) {
    return {{
        {"log10rm", params.db0, "x value for y=0dB", "x value for y = 0 dB"},
        {"log10rs0", log10rs0, "table 0 step"},
        {"log10rr0", log10rr0, "table 0 max"},
        {"log10rs1", log10rs1, "table 1 step"},
        {"log10rr1", log10rr1, "table 1 max"},
        {"log10rr2", params.dbmax, "table 2 max"},
    }};
}

// "TLog10p1" for table 0: the labels count the tables from 1.
template <class Sink>
void write_label(TextWriter<Sink>& t, const TableSegment& s) {
    t << "TLog10p" << s.number + 1;
}

// Entries a data directive holds, the last one of a table fewer.
inline constexpr int entries_per_line = 8;

}  // namespace logtable::detail

#endif
