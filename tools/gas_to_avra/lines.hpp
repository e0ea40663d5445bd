// SPDX-License-Identifier: MIT
// A GNU-syntax source as lines of code and their C comments: the comment
// of each line apart from its code, and where it stands.
#ifndef LOGTABLE_TOOLS_GAS_TO_AVRA_LINES_HPP
#define LOGTABLE_TOOLS_GAS_TO_AVRA_LINES_HPP

#include <string>
#include <vector>

#include "translate.hpp"

namespace gas_to_avra {

struct Line {
    int number = 0;
    std::string code;     // without the comment, trailing blanks moved to gap
    std::string gap;      // the blanks between code and comment
    bool has_comment = false;
    std::string comment;  // the comment's text, without /*, * and */
    std::string indent;   // where a comment alone on its line starts
    bool avra = false;    // code already in avra's syntax
};

// The lines of source; a comment that does not end, or code after the end
// of one, is an error. The line that only closes a comment is left out.
std::vector<Line> split_lines(const std::string& source, std::vector<Diagnostic>& errors);

std::string trim_left(const std::string& s);
std::string trim_right(const std::string& s);
std::string trim(const std::string& s);
bool starts_with(const std::string& s, const std::string& prefix);

}  // namespace gas_to_avra

#endif
