// SPDX-License-Identifier: MIT
// Writes the tables of the routines that carry their own
// (firmware/avr-gcc/log10inverse.S, log10sum.S, log10diff.S and log10gain.c), worked out in double
// precision by their host models, between the source's lines "The tables:
// begin" and "The tables: end"; without a file, it prints them.
//   routine_tables [firmware/avr-gcc/log10inverse.S ...]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "logtable/inverse.hpp"
#include "logtable/level_difference.hpp"
#include "logtable/level_sum.hpp"

namespace {

// The tables of the routine whose source is at path, by its name.
std::string tables_for(const std::string& path) {
    const auto ends_with = [&path](const std::string& name) {
        return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
    };
    if (ends_with("c/log10inverse.c")) {
        return logtable::inverse_table_c_source(logtable::inverse_constants());
    }
    if (ends_with("c/log10sum.c")) {
        return logtable::sum_table_c_source(logtable::sum_table());
    }
    if (ends_with("c/log10diff.c")) {
        return logtable::difference_table_c_source(logtable::difference_tables());
    }
    if (ends_with("log10diff.S")) {
        return logtable::difference_table_source(logtable::difference_tables());
    }
    if (ends_with("log10sum.S")) {
        return logtable::sum_table_source(logtable::sum_table());
    }
    if (ends_with("log10gain.c")) {
        return logtable::gain_table_source(logtable::gain_table(), logtable::inverse_constants());
    }
    return logtable::inverse_table_source(logtable::inverse_constants());
}

bool rewrite(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const std::string begin = "/* The tables: begin */\n";
    const std::string end = "/* The tables: end */";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find(end);
    if (!in || from == std::string::npos || to == std::string::npos || to < from) {
        std::cerr << "routine_tables: " << path << " has no lines \"The tables: begin\" and \"The tables: end\"\n";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << source.substr(0, from + begin.size()) << tables_for(path) << source.substr(to);
    out.close();
    if (!out) {
        std::cerr << "routine_tables: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cout << tables_for("log10inverse.S") << tables_for("log10sum.S");
        return std::cout.flush() ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (!rewrite(argv[i])) {
            return 1;
        }
    }
    return 0;
}
