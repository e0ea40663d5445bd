// SPDX-License-Identifier: MIT
#include "table_text.hpp"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace testsupport {
namespace {

std::string trimmed(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return "";
    }
    const std::size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A decimal integer, the whole of s; false for anything else.
bool parse_number(const std::string& s, long& value) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && (std::isdigit(static_cast<unsigned char>(s.back())) != 0);
}

// The comma-separated numbers after a directive, appended to values.
bool parse_values(const std::string& list, std::vector<long>& values) {
    std::stringstream in(list);
    std::string field;
    while (std::getline(in, field, ',')) {
        long v = 0;
        if (!parse_number(trimmed(field), v)) {
            return false;
        }
        values.push_back(v);
    }
    return true;
}

// Reads "LABEL:" (with or without a directive after it) and data lines
// begun by the directive; read_symbol reads a symbol line or a line to
// skip, or says the line is neither.
template <class ReadSymbol>
TableText read(const std::string& text, const std::string& directive, ReadSymbol read_symbol) {
    TableText result;
    std::vector<long>* table = nullptr;
    std::stringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = trimmed(raw);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && starts_with(line, "TLog10p")) {
            table = &result.tables[line.substr(0, colon)];
            line = trimmed(line.substr(colon + 1));
        }
        if (starts_with(line, directive) && table != nullptr &&
            parse_values(line.substr(directive.size()), *table)) {
            continue;
        }
        if (line.empty() || read_symbol(line, result)) {
            continue;
        }
        result.unread.push_back(raw);
    }
    return result;
}

}  // namespace

TableText read_include_text(const std::string& text) {
    return read(text, ".dw", [](const std::string& line, TableText& result) {
        if (line[0] == ';') {
            return true;
        }
        if (!starts_with(line, ".equ")) {
            return false;
        }
        const std::string rest = trimmed(line.substr(4));
        const std::size_t eq = rest.find('=');
        const std::size_t semicolon = rest.find(';');
        long v = 0;
        if (eq == std::string::npos || !parse_number(trimmed(rest.substr(eq + 1, semicolon - eq - 1)), v)) {
            return false;
        }
        result.symbols[rest.substr(0, eq)] = v;
        return true;
    });
}

// "PREFIX LABEL", the separator, then a number up to the terminator (to
// the end of the line when it is empty): the number, under the label, in
// sizes.
bool read_size(const std::string& line, const std::string& prefix, char separator, const std::string& terminator,
               std::map<std::string, long>& sizes) {
    if (!starts_with(line, prefix)) {
        return false;
    }
    const std::size_t at = line.find(separator, prefix.size());
    const std::size_t end = terminator.empty() ? line.size() : line.find(terminator, at);
    long v = 0;
    if (at == std::string::npos || end == std::string::npos ||
        !parse_number(trimmed(line.substr(at + 1, end - at - 1)), v)) {
        return false;
    }
    sizes[trimmed(line.substr(prefix.size(), at - prefix.size()))] = v;
    return true;
}

TableText read_c_header_text(const std::string& text) {
    std::vector<long>* array = nullptr;
    return read(text, ".word", [&array](const std::string& line, TableText& result) {
        if (read_size(line, "extern const int16_t ", '[', "]; ", result.declared_entries) ||
            read_size(line, ".size\t", ',', "", result.declared_bytes)) {
            return true;
        }
        if (read_size(line, "const int16_t ", '[', "] = {", result.array_entries)) {
            const std::string label = line.substr(14, line.find('[') - 14);
            array = &result.array_tables[label];
            return true;
        }
        if (array != nullptr) {
            if (line == "};") {
                array = nullptr;
                return true;
            }
            const std::string values = line.back() == ',' ? line.substr(0, line.size() - 1) : line;
            return parse_values(values, *array);
        }
        if (starts_with(line, "#define ")) {
            std::stringstream in(line.substr(8));
            std::string name;
            std::string value;
            in >> name >> value;
            long v = 0;
            if (parse_number(value, v)) {
                result.symbols[name] = v;
                return true;
            }
        }
        // What is neither a symbol, a size nor table data: comments, the
        // guard, the assembler's other section directives, C++'s linkage.
        return line[0] == '#' || starts_with(line, "/*") || line[0] == '*' || line[0] == '.' || line == "}" ||
               line == "extern \"C\" {";
    });
}

}  // namespace testsupport
