// SPDX-License-Identifier: MIT
// Test support: the symbols and tables read back from the text of a
// generated file, logarithm.txt (avra) or logarithm.h (avr-gcc), so that
// the two can be compared with each other and with the table code.
#ifndef LOGTABLE_TESTS_TABLE_TEXT_HPP
#define LOGTABLE_TESTS_TABLE_TEXT_HPP

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct TableText {
    std::map<std::string, long> symbols;             // name = value
    std::map<std::string, std::vector<long>> tables;  // label: entries
    std::vector<std::string> unread;                 // lines of neither kind
};

// ".equ NAME=VALUE" lines, and the ".dw" lines after each "LABEL:";
// comments and empty lines are skipped.
TableText read_include_text(const std::string& text);

// "#define NAME VALUE" lines, and the ".word" lines after each "LABEL:";
// comments, other preprocessor lines, declarations and section
// directives are skipped.
TableText read_c_header_text(const std::string& text);

}  // namespace testsupport

#endif
