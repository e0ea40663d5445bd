// SPDX-License-Identifier: MIT
#include "logtable/level_difference.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <tuple>

#include "log10diff_of.h"

namespace logtable {

// Builds and prints the tables for subtracting one level's power from another's, and evaluates the
// difference with them. The correction G(d) depends only on the distance d between the levels:
// below 128 units it is tabulated for each d, and from there on in segments of 128 units whose
// entries lie further apart as the curve flattens. log10diff hands the arrays to the header's
// routine as bare pointers, so these assertions are what keeps the sizes in step.
static_assert(difference_end == LOG10DIFF_END && difference_direct == LOG10DIFF_DIRECT &&
              difference_segments == LOG10DIFF_SEGMENTS &&
              std::tuple_size_v<decltype(DifferenceTables::entries)> == LOG10DIFF_ENTRIES);

namespace {

constexpr int step_of(int k) {
    int h = 4;
    // Picks the largest power of two from 4 to 128 that is at most 1/32 of the segment's first d,
    // 128 * k: k = 1 gives 4, k = 2 and 3 give 8, and k = 32 and up give 128. Each step divides
    // 128, so a segment holds a whole number of them.
    while (h < 128 && 2 * h * 32 <= 128 * k) {
        h *= 2;
    }
    return h;
}

// The entries that the steps take, the last at difference_end included.
constexpr std::size_t entries_of_steps() {
    std::size_t count = 1;
    for (int k = 1; k <= difference_segments; ++k) {
        count += static_cast<std::size_t>(128 / step_of(k));
    }
    return count;
}
static_assert(entries_of_steps() == std::tuple_size_v<decltype(DifferenceTables::entries)>);

// G(d) in units of 1/256 dB.
double floor_gap(int d) {
    // G(d) = -10 * log10(1 - 10^(-d / 2560)) in 256ths of a dB. d must be above 0, where G is
    // infinite. At d = 771 (3.01 dB, half the power) it gives about 770. log1p keeps the small
    // results at large d accurate.
    const double k = std::log(10.0) / 2560.0;
    return -std::log1p(-std::exp(-k * d)) / k;
}

// Eight to a line, as ".word" lines of the .S or the rows of a C array.
std::string word_lines(const std::uint16_t* values, std::size_t count) {
    std::string text;
    char number[16];
    for (std::size_t i = 0; i < count; i += 8) {
        text += "\t.word\t";
        for (std::size_t k = i; k < std::min(i + 8, count); ++k) {
            std::snprintf(number, sizeof number, "%s%u", k == i ? "" : ", ", values[k]);
            text += number;
        }
        text += "\n";
    }
    return text;
}

std::string c_rows(const std::uint16_t* values, std::size_t count) {
    std::string text;
    char number[16];
    for (std::size_t i = 0; i < count; i += 8) {
        text += "   ";
        for (std::size_t k = i; k < std::min(i + 8, count); ++k) {
            std::snprintf(number, sizeof number, " %uU,", values[k]);
            text += number;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

int difference_step(int k) { return step_of(k); }

DifferenceTables difference_tables() {
    DifferenceTables tables{};
    for (int d = 1; d < 128; ++d) {
        tables.direct[static_cast<std::size_t>(d - 1)] = static_cast<std::uint16_t>(std::lround(floor_gap(d)));
    }
    std::size_t j = 0;
    for (int k = 1; k <= difference_segments; ++k) {
        const int h = difference_step(k);
        // The low byte is 256 / h and the high byte the index of the segment's first entry, which
        // must therefore stay below 256. k = 1 gives 64 with index 0; k = 2 gives 32 with index
        // 32, or 8224. An offset times 256 / h has the entry in its high byte and the way to the
        // next in its low one: 10 * 64 = 2 * 256 + 128.
        tables.segments[static_cast<std::size_t>(k - 1)] = static_cast<std::uint16_t>(static_cast<std::size_t>(256 / h) | j << 8);
        for (int d = 128 * k; d < 128 * (k + 1); d += h) {
            // Entries are in quarter units; the 2 is half a unit, so that dropping the two low
            // bits rounds to nearest.
            tables.entries[j++] = static_cast<std::uint16_t>(std::lround(4.0 * floor_gap(d)) + 2);
        }
    }
    // A segment's right end is the first entry of the next one; the last segment needs this extra
    // entry.
    tables.entries[j++] = static_cast<std::uint16_t>(std::lround(4.0 * floor_gap(difference_end)) + 2);
    return tables;
}

std::string difference_table_source(const DifferenceTables& tables) {
    return ".Ldirect:\n" + word_lines(tables.direct.data(), tables.direct.size()) + ".Lsegments:\n" +
           word_lines(tables.segments.data(), tables.segments.size()) + ".Lentries:\n" +
           word_lines(tables.entries.data(), tables.entries.size());
}

std::string difference_table_c_source(const DifferenceTables& tables) {
    return "static const uint16_t log10diff_direct[LOG10DIFF_DIRECT] = {\n" +
           c_rows(tables.direct.data(), tables.direct.size()) +
           "};\nstatic const uint16_t log10diff_segments[LOG10DIFF_SEGMENTS] = {\n" +
           c_rows(tables.segments.data(), tables.segments.size()) +
           "};\nstatic const uint16_t log10diff_entries[LOG10DIFF_ENTRIES] = {\n" +
           c_rows(tables.entries.data(), tables.entries.size()) + "};\n";
}

std::int16_t log10diff(const DifferenceTables& tables, std::int16_t a, std::int16_t b) {
    return log10diff_of(tables.direct.data(), tables.segments.data(), tables.entries.data(), a, b);
}

}  // namespace logtable
