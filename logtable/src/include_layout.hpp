// SPDX-License-Identifier: MIT
// The layout of the include file, written once for every kind of output:
// a Sink is anything with put(const char*, std::size_t). The file's
// comments (labels, the index range shown, the range in dB) are worked
// out here from the numeric segment plan. Every digit is made here, so
// no locale that a caller sets changes a byte.
#ifndef LOGTABLE_SRC_INCLUDE_LAYOUT_HPP
#define LOGTABLE_SRC_INCLUDE_LAYOUT_HPP

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logtable/segment_plan.hpp"

namespace logtable::detail {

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
class Layout {
public:
    explicit Layout(Sink& sink) : sink_(sink) {}

    Layout& operator<<(std::string_view s) {
        sink_.put(s.data(), s.size());
        return *this;
    }

    Layout& operator<<(int v) { return number(v, 0); }

    // "%6d": right-aligned in six characters, never cut.
    Layout& padded(int v) { return number(v, 6); }

    // "%.2f" as the C locale writes it, whatever locale the caller has
    // set: the hundredths of |v|, rounded to the nearest, as an integer.
    // Each figure of the file lies more than 1e-10 of a hundredth from a
    // half (the full-range test checks every pair), far more than the
    // 1e-12 that rounding |v| * 100 can add, so these are the digits of
    // "%.2f"; |v| < 97 dB keeps them small. A negative v that rounds to
    // zero keeps its minus sign, as "%.2f" keeps it.
    Layout& fixed2(double v) {
        const long hundredths = std::lround(std::fabs(v) * 100.0);
        if (v < 0) {
            *this << "-";
        }
        const auto cents = static_cast<int>(hundredths % 100);
        const char fraction[] = {'.', static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10)};
        number(static_cast<int>(hundredths / 100), 0);
        sink_.put(fraction, sizeof fraction);
        return *this;
    }

    // The file's line end on every platform: the stream is binary, so these
    // two bytes are what the file holds.
    Layout& eol() { return *this << "\r\n"; }

private:
    // The digits, after as many of buf's leading spaces as they leave of
    // the width (none when they fill it).
    Layout& number(int v, std::size_t width) {
        char buf[16] = {' ', ' ', ' ', ' ', ' ', ' '};
        const auto r = std::to_chars(buf + width, buf + sizeof buf, v);
        const auto len = static_cast<std::size_t>(r.ptr - (buf + width));
        const std::size_t start = len < width ? len : width;
        sink_.put(buf + start, width + len - start);
        return *this;
    }

    Sink& sink_;
};

template <class Sink>
void write_table(Layout<Sink>& t, const TableSegment& s, const TableParams& params) {
    constexpr int values_per_line = 8;
    // The comment numbers entries by x / step, and shows the index of the
    // last x covered: for table 2 that is dbmax / 256, one below its last
    // entry. The labels count tables from 1.
    const int first_index = s.first_x / s.step;
    const int last_index = high_figure_x(s, params) / s.step;
    const char label[] = {'T', 'L', 'o', 'g', '1', '0', 'p', static_cast<char>('1' + s.number), ':'};
    t << "\t;y=20*log10(x/" << params.db0 << ") [dB] [fx 8.8], for x=" << first_index << "..." << last_index
      << " [fx " << 16 - s.fraction_bits << "." << s.fraction_bits << "]";
    t.eol() << "\t;y range: ";
    t.fixed2(level_db(low_figure_x(s), params.db0)) << " to ";
    t.fixed2(level_db(high_figure_x(s, params), params.db0)) << "dB";
    t.eol() << std::string_view(label, sizeof label);
    // Up to eight values a directive; the first directive shares the
    // label's line, and the last one is left unterminated.
    const int n = entry_count(s);
    for (int i = 0; i < n; ++i) {
        if (i % values_per_line == 0) {
            if (i != 0) {
                t.eol();
            }
            t << "\t.dw\t";
        } else {
            t << ",";
        }
        t.padded(entry_value(s, entry_x(s, i), params));
    }
}

template <class Sink>
void write_layout(Sink& sink, const TableParams& params) {
    Layout<Sink> t(sink);
    t << "\t.equ\tlog10rm=" << params.db0 << "\t;x value for y=0dB";
    t.eol() << "\t.equ\tlog10rs0=" << log10rs0 << "\t;table 0 step";
    t.eol() << "\t.equ\tlog10rr0=" << log10rr0 << "\t;table 0 max";
    t.eol() << "\t.equ\tlog10rs1=" << log10rs1 << "\t;table 1 step";
    t.eol() << "\t.equ\tlog10rr1=" << log10rr1 << "\t;table 1 max";
    t.eol() << "\t.equ\tlog10rr2=" << params.dbmax << "\t;table 2 max";
    t.eol().eol();
    for (const TableSegment& s : make_segments(params)) {
        if (s.number != 0) {
            t.eol().eol();
        }
        write_table(t, s, params);
    }
}

}  // namespace logtable::detail

#endif
