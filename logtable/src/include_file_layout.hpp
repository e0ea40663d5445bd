// SPDX-License-Identifier: MIT
// The layout of logarithm.txt, the assembler include file, for any Sink
// (sinks.hpp). The file's comments (the index range shown, the range in
// dB) are worked out here from the numeric segment plan.
#ifndef LOGTABLE_SRC_INCLUDE_FILE_LAYOUT_HPP
#define LOGTABLE_SRC_INCLUDE_FILE_LAYOUT_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "logtable/segment_plan.hpp"
#include "published_table.hpp"
#include "text_writer.hpp"

namespace logtable::detail {

// The file's line end on every platform: the stream is binary, so these
// two bytes are what the file holds.
inline constexpr std::string_view crlf = "\r\n";

// 20 * log10(x / db0), the level in dB that a range comment shows.
inline double level_db(int x, std::int32_t db0) {
    return db_per_decade * std::log10(static_cast<double>(x) / db0);
}

// The x values whose levels a table's range comment shows: the first x
// with a level (1 for table 0, whose x = 0 has none) and the last x the
// table covers (dbmax for table 2, whose last entry lies above it).
inline int low_figure_x(const TableSegment& s) { return std::max(s.first_x, 1); }
inline int high_figure_x(const TableSegment& s, const TableParams& params) {
    return std::min(s.x_limit, params.dbmax);
}

template <class Sink>
void write_table(TextWriter<Sink>& t, const TableSegment& s, const TableParams& params) {
    // The comment numbers entries by x / step, and shows the index of the
    // last x covered: for table 2 that is dbmax / 256, one below its last
    // entry.
    const int first_index = s.first_x / s.step;
    const int last_index = high_figure_x(s, params) / s.step;
    t << "\t;y=20*log10(x/" << params.db0 << ") [dB] [fx 8.8], for x=" << first_index << "..." << last_index
      << " [fx " << 16 - s.fraction_bits << "." << s.fraction_bits << "]" << crlf << "\t;y range: ";
    t.fixed2(level_db(low_figure_x(s), params.db0)) << " to ";
    t.fixed2(level_db(high_figure_x(s, params), params.db0)) << "dB" << crlf;
    write_label(t, s);
    t << ":";
    // The first directive shares the label's line, and the last one is
    // left unterminated.
    const int n = entry_count(s);
    for (int i = 0; i < n; ++i) {
        if (i % entries_per_line == 0) {
            if (i != 0) {
                t << crlf;
            }
            t << "\t.dw\t";
        } else {
            t << ",";
        }
        t.padded(entry_value(s, entry_x(s, i), params));
    }
}

struct IncludeFileLayout {
    template <class Sink>
    void operator()(Sink& sink, const TableParams& params) const {
        TextWriter<Sink> t(sink);
        for (const Symbol& symbol : published_symbols(params)) {
            t << "\t.equ\t" << symbol.name << "=" << symbol.value << "\t;" << symbol.comment << crlf;
        }
        t << crlf;
        for (const TableSegment& s : make_segments(params)) {
            if (s.number != 0) {
                t << crlf << crlf;
            }
            write_table(t, s, params);
        }
    }
};

}  // namespace logtable::detail

#endif
