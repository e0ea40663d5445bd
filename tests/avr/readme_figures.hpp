// SPDX-License-Identifier: MIT
// The figures that the READMEs publish, read back for the tests that
// measure them: a row of a Markdown table that follows a marker line, the
// numbers in one of its cells, and the lines between two marker lines.
#ifndef LOGTABLE_TESTS_AVR_README_FIGURES_HPP
#define LOGTABLE_TESTS_AVR_README_FIGURES_HPP

#include <string>
#include <vector>

namespace avrtest {

// The text of a README, by its path below the project's top folder.
std::string readme(const std::string& path);

// The cells, trimmed, of the row whose first cell is label in the table
// after the line "<!-- marker -->" (up to the first line after the table),
// or with an empty label its first row, the head; empty when there is no
// such row.
std::vector<std::string> table_row(const std::string& text, const std::string& marker, const std::string& label);

// Every row of that table, the head and the line under it first, each as
// its cells, trimmed.
std::vector<std::vector<std::string>> table_rows(const std::string& text, const std::string& marker);

// The numbers in a cell: "2,301 to 3,380" gives 2301 and 3380,
// "0.51 dB (x = 3)" gives 0.51 and 3.
std::vector<double> numbers_in(const std::string& cell);

// Whether the lines between two markers keep their blank lines: a shell
// script's do (they are the script's), a sketch's code and its output,
// which a test matches line by line, don't.
enum class BlankLines { kept, left_out };

// The lines between the line `start` and the next line `end`, code fences
// left out.
std::vector<std::string> marked_lines(const std::string& text, const std::string& start, const std::string& end,
                                      BlankLines blank_lines);

// The lines that a README shows a program sending, each without the full
// stop that ends the README's sentence there.
std::vector<std::string> sent_as_shown(const std::vector<std::string>& shown);

}  // namespace avrtest

#endif
