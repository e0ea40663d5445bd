// SPDX-License-Identifier: MIT
// Writes the tables of log10inverse (firmware/avr-gcc/log10inverse.S),
// worked out in double precision by the host model: the entry of each
// whole dB as the assembler's LI_BYTES(a, b, s) of db0, and the factor of
// each fraction. With a file, it puts them between the source's markers
// "The tables: begin" and "The tables: end"; without one, it prints them.
//   inverse_table [firmware/avr-gcc/log10inverse.S]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "logtable/inverse.hpp"

int main(int argc, char** argv) {
    const std::string tables = logtable::inverse_table_source(logtable::inverse_constants());
    if (argc < 2) {
        std::cout << tables;
        return std::cout.flush() ? 0 : 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const std::string begin = "/* The tables: begin */\n";
    const std::string end = "/* The tables: end */";
    const std::size_t from = source.find(begin);
    const std::size_t to = source.find(end);
    if (!in || from == std::string::npos || to == std::string::npos || to < from) {
        std::cerr << "inverse_table: " << argv[1] << " has no markers \"The tables: begin\" and \"The tables: end\"\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << source.substr(0, from + begin.size()) << tables << source.substr(to);
    out.close();
    if (!out) {
        std::cerr << "inverse_table: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
