// SPDX-License-Identifier: MIT
// The formatted output of both files, onto a Sink (sinks.hpp). Every digit
// is made here, so no locale that a caller sets changes a byte. Line ends
// are the layouts' own.
#ifndef LOGTABLE_SRC_TEXT_WRITER_HPP
#define LOGTABLE_SRC_TEXT_WRITER_HPP

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace logtable::detail {

template <class Sink>
class TextWriter {
public:
    explicit TextWriter(Sink& sink) : sink_(sink) {}

    TextWriter& operator<<(std::string_view s) {
        sink_.put(s.data(), s.size());
        return *this;
    }

    TextWriter& operator<<(int v) { return number(v, 0); }

    // "%6d": right-aligned in six characters, never cut.
    TextWriter& padded(int v) { return number(v, 6); }

    // "%.2f" as the C locale writes it, whatever locale the caller has
    // set: the hundredths of |v|, rounded to the nearest, as an integer.
    // Each figure of the file lies more than 1e-10 of a hundredth from a
    // half (the full-range test checks every pair), far more than the
    // 1e-12 that rounding |v| * 100 can add, so these are the digits of
    // "%.2f"; |v| < 97 dB keeps them small. A negative v that rounds to
    // zero keeps its minus sign, as "%.2f" keeps it.
    TextWriter& fixed2(double v) {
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

private:
    // The digits, after as many of buf's leading spaces as they leave of
    // the width (none when they fill it).
    TextWriter& number(int v, std::size_t width) {
        char buf[16] = {' ', ' ', ' ', ' ', ' ', ' '};
        const auto r = std::to_chars(buf + width, buf + sizeof buf, v);
        const auto len = static_cast<std::size_t>(r.ptr - (buf + width));
        const std::size_t start = len < width ? len : width;
        sink_.put(buf + start, width + len - start);
        return *this;
    }

    Sink& sink_;
};

}  // namespace logtable::detail

#endif
