// SPDX-License-Identifier: MIT
#include "lines.hpp"

#include <cstddef>

namespace gas_to_avra {

// Cuts a source text into Line records in which the C comment of a line stands apart from its
// code. split_lines walks the text and hands each line to one Splitter, which takes it through
// continuation while in_comment is set and through fresh otherwise. fresh sets that flag when a
// comment stays open and continuation clears it at the closing mark, so lines must go in from top
// to bottom. What the splitter does not take is added to the caller's errors and the walk goes on,
// so one call can report several.
std::string trim_left(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? "" : s.substr(first);
}

std::string trim_right(const std::string& s) {
    const std::size_t last = s.find_last_not_of(" \t");
    return last == std::string::npos ? "" : s.substr(0, last + 1);
}

std::string trim(const std::string& s) { return trim_right(trim_left(s)); }

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

namespace {

// Where "/*" starts outside a string, or npos.
std::size_t comment_start(const std::string& s) {
    bool in_string = false;
    // Writing the bound as i + 1 keeps s[i + 1] in range and holds for an empty string, where
    // size() - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            in_string = !in_string;
        } else if (!in_string && s[i] == '/' && s[i + 1] == '*') {
            return i;
        }
    }
    return std::string::npos;
}

struct Splitter {
    std::vector<Line> lines;
    std::vector<Diagnostic>& errors;
    bool in_comment = false;
    std::string block_indent;

    // A line inside a comment that an earlier line opened.
    void continuation(const std::string& text, Line line) {
        std::string body = trim_left(text);
        const std::size_t close = body.find("*/");
        if (close != std::string::npos) {
            in_comment = false;
            if (!trim(body.substr(close + 2)).empty()) {
                errors.push_back({line.number, "code after the end of a comment"});
            }
            body.resize(close);
        }
        if (starts_with(body, "*")) {
            body = body.substr(starts_with(body, "* ") ? 2 : 1);
        }
        body = trim_right(body);
        // Only a closing line is dropped when empty; a blank line inside the comment is kept.
        if (close != std::string::npos && body.empty()) {
            return;
        }
        line.has_comment = true;
        line.comment = body;
        line.indent = block_indent;
        lines.push_back(line);
    }

    // A line of code, a comment or both, outside any comment.
    void fresh(const std::string& text, Line line) {
        const std::size_t open = comment_start(text);
        if (open == std::string::npos) {
            line.code = trim_right(text);
            lines.push_back(line);
            return;
        }
        std::string body = text.substr(open + 2);
        const std::size_t close = body.find("*/");
        const std::string before = text.substr(0, open);
        if (close == std::string::npos) {
            if (!trim(before).empty()) {
                errors.push_back({line.number, "a comment after code must end on its line"});
            }
            in_comment = true;
            block_indent = before;
        } else {
            if (!trim(body.substr(close + 2)).empty()) {
                errors.push_back({line.number, "code after the end of a comment"});
            }
            body.resize(close);
        }
        line.has_comment = true;
        line.comment = trim(body);
        if (trim(before).empty()) {
            line.indent = before;
        } else {
            line.code = trim_right(before);
            line.gap = before.substr(line.code.size());
        }
        lines.push_back(line);
    }
};

}  // namespace

std::vector<Line> split_lines(const std::string& source, std::vector<Diagnostic>& errors) {
    Splitter splitter{{}, errors, false, {}};
    std::size_t begin = 0;
    int number = 0;
    while (begin < source.size()) {
        std::size_t end = source.find('\n', begin);
        if (end == std::string::npos) {
            end = source.size();
        }
        Line line;
        line.number = ++number;
        if (splitter.in_comment) {
            splitter.continuation(source.substr(begin, end - begin), line);
        } else {
            splitter.fresh(source.substr(begin, end - begin), line);
        }
        // Without a last newline, end is size() and begin passes it, which ends the loop; a final
        // newline adds no empty line.
        begin = end + 1;
    }
    if (splitter.in_comment) {
        errors.push_back({number, "the comment does not end"});
    }
    return splitter.lines;
}

}  // namespace gas_to_avra
