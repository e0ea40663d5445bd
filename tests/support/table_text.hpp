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
    // The C header only: the sizes it gives each table, as C declares it
    // ("extern const int16_t LABEL[N];") and as the assembler's ".size
    // LABEL, BYTES" gives it, in bytes.
    std::map<std::string, long> declared_entries;
    std::map<std::string, long> declared_bytes;
    // The C header only: the const arrays that other compilers than
    // avr-gcc read ("const int16_t LABEL[N] = {" and the lines of entries
    // up to "};"), and the N of each.
    std::map<std::string, std::vector<long>> array_tables;
    std::map<std::string, long> array_entries;
};

// ".equ NAME=VALUE" lines, and the ".dw" lines after each "LABEL:";
// comments and empty lines are skipped.
TableText read_include_text(const std::string& text);

// "#define NAME VALUE" lines, the ".word" lines after each "LABEL:", the
// const arrays and the declared sizes; comments, other preprocessor lines
// and the other section directives are skipped.
TableText read_c_header_text(const std::string& text);

}  // namespace testsupport

#endif
