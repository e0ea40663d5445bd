// SPDX-License-Identifier: MIT
#include "readme_figures.hpp"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "files.hpp"

namespace avrtest {
namespace {

// Strips spaces only, so tabs stay. A cell of nothing but spaces must give "" here, because substr
// would throw on npos.
std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string readme(const std::string& path) {
    return testsupport::read_file(std::filesystem::path(LOGTABLE_SOURCE_DIR) / path);
}

// The marker must be a whole line by itself. Lines between it and the first one starting with '|'
// are skipped, and the first other line after a row ends the table. Header and separator rows are
// returned like the rest.
std::vector<std::vector<std::string>> table_rows(const std::string& text, const std::string& marker) {
    std::istringstream in(text);
    std::string line;
    bool after_marker = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (line == "<!-- " + marker + " -->") {
            after_marker = true;
        } else if (after_marker && line.rfind('|', 0) == 0) {
            std::vector<std::string> cells;
            // Without its leading bar, "| a | b |" splits into "a" and "b", with no empty cell at
            // either end.
            std::istringstream fields(line.substr(1));
            for (std::string cell; std::getline(fields, cell, '|');) {
                cells.push_back(trimmed(cell));
            }
            rows.push_back(cells);
        } else if (!rows.empty()) {
            break;
        }
    }
    return rows;
}

// An empty label takes the first row, the header if there is one; no match gives an empty vector.
std::vector<std::string> table_row(const std::string& text, const std::string& marker, const std::string& label) {
    for (const std::vector<std::string>& cells : table_rows(text, marker)) {
        if (!cells.empty() && (label.empty() || cells.front() == label)) {
            return cells;
        }
    }
    return {};
}

std::vector<double> numbers_in(const std::string& cell) {
    std::vector<double> numbers;
    std::string digits;
    // One step past the end reads as a space, which flushes a number that ends the cell.
    for (std::size_t i = 0; i <= cell.size(); ++i) {
        const char c = i < cell.size() ? cell[i] : ' ';
        const bool inside = !digits.empty();
        // A point or comma belongs to a number only between digits: "1,234.5 dB, 7." gives 1234.5
        // and 7. Signs are dropped, so "-20" gives 20.
        if (is_digit(c) || (inside && (c == '.' || c == ',') && i + 1 < cell.size() && is_digit(cell[i + 1]))) {
            if (c != ',') {
                digits += c;
            }
        } else if (inside) {
            numbers.push_back(std::strtod(digits.c_str(), nullptr));
            digits.clear();
        }
    }
    return numbers;
}

// Code fence lines are left out, and without an end line everything to the end of the text is
// taken.
std::vector<std::string> marked_lines(const std::string& text, const std::string& start, const std::string& end,
                                      BlankLines blank_lines) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == start) {
            inside = true;
        } else if (inside && line == end) {
            break;
        } else if (inside && line.rfind("```", 0) != 0 && (blank_lines == BlankLines::kept || !line.empty())) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> sent_as_shown(const std::vector<std::string>& shown) {
    std::vector<std::string> sent;
    for (const std::string& line : shown) {
        // Drops one final full stop; a line that is only "." stays.
        sent.push_back(line.size() > 1 && line.back() == '.' ? line.substr(0, line.size() - 1) : line);
    }
    return sent;
}

}  // namespace avrtest
