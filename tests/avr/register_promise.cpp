// SPDX-License-Identifier: MIT
#include "register_promise.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "readme_figures.hpp"

namespace avrtest {
namespace {

// Strips spaces only, so a tab or carriage return at either end stays; a cell of nothing but
// spaces gives "".
std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    // The first character goes without a check, so the caller passes only lines that begin with a
    // bar. A bar that ends the line adds no empty cell: "| in | r24 |" gives "in" and "r24".
    std::istringstream fields(line.substr(1));
    for (std::string cell; std::getline(fields, cell, '|');) {
        cells.push_back(trimmed(cell));
    }
    return cells;
}

// The number of the register named at text[pos] ("r17"), or -1: an r that
// no letter or digit precedes, then digits that none follows.
int register_at(const std::string& text, std::size_t pos, std::size_t& end) {
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    if (text[pos] != 'r' || (pos > 0 && word(text[pos - 1]))) {
        return -1;
    }
    end = pos + 1;
    int number = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        number = number * 10 + (text[end++] - '0');
    }
    // Turns down an r without digits, "r2x" and "r32". The caller uses end only when a number
    // comes back.
    if (end == pos + 1 || (end < text.size() && word(text[end])) || number > 31) {
        return -1;
    }
    return number;
}

}  // namespace

std::uint32_t registers_named(const std::string& cell) {
    std::uint32_t registers = 0;
    int previous = -1;  // the register before " to "
    for (std::size_t pos = 0; pos < cell.size(); ++pos) {
        std::size_t end = pos;
        const int k = register_at(cell, pos, end);
        if (k < 0) {
            continue;
        }
        // In "r18 to r21", r18 sets its own bit and becomes previous; at r21 the four characters
        // before it are " to ", so bits 18 to 21 are set. In "r25:r24" each register stands alone.
        const int from = previous >= 0 && pos >= 4 && cell.compare(pos - 4, 4, " to ") == 0 ? previous : k;
        for (int r = from <= k ? from : k; r <= (from <= k ? k : from); ++r) {
            registers |= std::uint32_t{1} << r;
        }
        previous = k;
        // The loop's own ++pos then lands on the first character after the digits.
        pos = end - 1;
    }
    return registers;
}

RegisterPromise register_promise(const std::string& readme_text, const std::string& file) {
    RegisterPromise promise;
    std::istringstream in(readme_text);
    // 0 means that the head has not been found yet; column 0 holds the row labels, so it is never
    // a file's column.
    std::size_t column = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('|', 0) != 0) {
            if (column != 0) {
                break;  // the end of the table
            }
            continue;
        }
        const std::vector<std::string> cells = cells_of(line);
        if (column == 0) {
            // Only a row with an empty first cell can be the head, so rows of earlier tables are
            // passed over until one names the file.
            for (std::size_t c = 1; c < cells.size() && cells.front().empty(); ++c) {
                if (cells[c] == "`" + file + "`") {
                    column = c;
                }
            }
            continue;
        }
        if (cells.size() <= column) {
            continue;
        }
        // "the same" refers to the first file's column, whichever column is being read.
        const std::string& cell = cells[column] == "the same" ? cells[1] : cells[column];
        if (cells.front() == "in") {
            promise.in = registers_named(cell);
        } else if (cells.front() == "out") {
            promise.out = registers_named(cell);
        } else if (cells.front() == "changed") {
            promise.changed = registers_named(cell);
        } else if (cells.front() == "kept") {
            // Only this row sets found, so a table without it counts as none.
            promise.found = cell.rfind("all others", 0) == 0;
            promise.r1_zero = cell.find("r1 is zero on return") != std::string::npos;
        }
    }
    // Inputs are not taken out here. With r18 to r20 changed and r24, r25 out, keep is 0xFCE3FFFF;
    // the 2 is the bit of r1.
    promise.keep = ~(promise.changed | promise.out) & ~(promise.r1_zero ? std::uint32_t{2} : 0U);
    return promise;
}

RegisterPromise promise_of(const std::string& file, const std::string& readme_file) {
    const RegisterPromise promise = register_promise(readme(readme_file), file);
    // These checks don't stop the test: the promise is returned even when one fails.
    EXPECT_TRUE(promise.found) << "no register table, or none whose row \"kept\" reads \"all others\", for " << file
                               << " in " << readme_file;
    EXPECT_EQ(promise.in & promise.keep, 0U)
        << file << ": inputs that the routine must keep: " << register_list(promise.in & promise.keep);
    // The test programs time the call with r18 and hand the routine its
    // inputs in r25:r24 (and r23:r22).
    const std::uint32_t guard = std::uint32_t{1} << 18 | std::uint32_t{3} << 24;
    EXPECT_EQ(promise.keep & guard, 0U) << file << ": the test programs need " << register_list(promise.keep & guard);
    return promise;
}

std::vector<std::string> promise_defines(const RegisterPromise& promise) {
    char keep[32];
    // The cast makes the argument fit %lX whatever type uint32_t is; the text takes 18 characters
    // and a NUL.
    std::snprintf(keep, sizeof keep, "LT_KEEP=0x%08lX", static_cast<unsigned long>(promise.keep));
    return {keep, promise.r1_zero ? "LT_R1_ZERO=1" : "LT_R1_ZERO=0"};
}

std::string register_list(std::uint32_t registers) {
    std::string list;
    for (int k = 0; k < 32; ++k) {
        if ((registers >> k & 1U) != 0) {
            list += (list.empty() ? "r" : ", r") + std::to_string(k);
        }
    }
    return list.empty() ? "none" : list;
}

}  // namespace avrtest
