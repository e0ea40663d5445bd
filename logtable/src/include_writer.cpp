#include "logtable/include_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>

namespace logtable {
namespace {

constexpr int values_per_line = 8;

class Text {
public:
    explicit Text(std::string_view line_end) : line_end_(line_end) { out_.reserve(4096); }

    Text& operator<<(std::string_view s) {
        out_.append(s);
        return *this;
    }

    Text& operator<<(int v) { return number(v, 0); }

    // "%6d": right-aligned in six characters, never cut.
    Text& padded(int v) { return number(v, 6); }

    // "%.2f"; the program never changes the C locale, so the point is '.'.
    Text& fixed2(double v) {
        char buf[32];
        const int len = std::snprintf(buf, sizeof buf, "%.2f", v);
        if (len > 0) {
            out_.append(buf, std::min(static_cast<std::size_t>(len), sizeof buf - 1));
        }
        return *this;
    }

    Text& eol() {
        out_.append(line_end_);
        return *this;
    }

    std::string take() { return std::move(out_); }

private:
    Text& number(int v, std::size_t width) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        const auto len = static_cast<std::size_t>(r.ptr - buf);
        if (len < width) {
            out_.append(width - len, ' ');
        }
        out_.append(buf, len);
        return *this;
    }

    std::string_view line_end_;
    std::string out_;
};

void write_table(Text& t, const TableSegment& s, const TableParams& params) {
    t << "\t;y=20*log10(x/" << params.db0 << ") [dB] [fx 8.8], for x=" << s.first_index << "..."
      << s.last_index << " [fx " << 16 - s.fraction_bits << "." << s.fraction_bits << "]";
    t.eol() << "\t;y range: ";
    t.fixed2(s.low_db) << " to ";
    t.fixed2(s.high_db) << "dB";
    t.eol() << s.label << ":";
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

}  // namespace

std::string include_text(const TableParams& params, std::string_view line_end) {
    Text t(line_end);
    t << "\t.equ\tlog10rm=" << params.db0 << "\t;x value for y=0dB";
    t.eol() << "\t.equ\tlog10rs0=" << log10rs0 << "\t;table 0 step";
    t.eol() << "\t.equ\tlog10rr0=" << log10rr0 << "\t;table 0 max";
    t.eol() << "\t.equ\tlog10rs1=" << log10rs1 << "\t;table 1 step";
    t.eol() << "\t.equ\tlog10rr1=" << log10rr1 << "\t;table 1 max";
    t.eol() << "\t.equ\tlog10rr2=" << params.dbmax << "\t;table 2 max";
    t.eol().eol();
    const SegmentPlan plan = make_segments(params);
    for (const TableSegment& s : plan) {
        if (s.number != 0) {
            t.eol().eol();
        }
        write_table(t, s, params);
    }
    return t.take();
}

void write_include(std::FILE* stream, const TableParams& params) {
    const std::string text = include_text(params);
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace logtable
