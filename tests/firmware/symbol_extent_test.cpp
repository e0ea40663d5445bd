// SPDX-License-Identifier: MIT
// Every assembler source of firmware/avr-gcc, assembled for a part of each
// kind: in each section of code or data, the symbols that name functions
// and objects cover it end to end, one after another, with no byte left
// out and none counted twice. A .size that runs past its section, or stops
// short of the next symbol, makes a debugger, a profiler or avr-nm give the
// bytes to the wrong routine. Skipped where avr-gcc or avr-objdump is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::run_process;

struct Symbol {
    long address;
    long size;
    std::string name;
};

// The sources, every .S of the folder, so that a new one is checked too.
std::vector<std::string> sources() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(AVR_GCC_ROUTINES_DIR)) {
        if (entry.path().extension() == ".S") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "avr-size -A": each section's name and size, from the line under the head.
std::map<std::string, long> section_sizes(const std::string& listing) {
    std::map<std::string, long> sizes;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        long size = 0;
        if (fields >> name >> size && name.front() == '.') {
            sizes[name] = size;
        }
    }
    return sizes;
}

// "avr-objdump -t": VALUE FLAGS SECTION\tSIZE NAME, the flags seven
// columns wide; a function has F among them, an object O.
std::map<std::string, std::vector<Symbol>> named_symbols(const std::string& listing) {
    std::map<std::string, std::vector<Symbol>> symbols;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (line.size() < 17 || tab == std::string::npos || line[8] != ' ') {
            continue;
        }
        const std::string flags = line.substr(9, 7);
        if (flags.find_first_of("FO") == std::string::npos) {
            continue;
        }
        std::istringstream section_field(line.substr(17, tab - 17));
        std::istringstream rest(line.substr(tab + 1));
        std::string section, size, name;
        section_field >> section;
        rest >> size >> name;
        symbols[section].push_back(
            {std::strtol(line.substr(0, 8).c_str(), nullptr, 16), std::strtol(size.c_str(), nullptr, 16), name});
    }
    return symbols;
}

struct Case {
    std::string source;
    const char* mmcu;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.source << " " << c.mmcu; }

class SymbolExtent : public testing::TestWithParam<Case> {};

TEST_P(SymbolExtent, EachSectionIsItsSymbolsEndToEnd) {
    if (!testsupport::on_path("avr-gcc") || !testsupport::on_path("avr-objdump")) {
        GTEST_SKIP() << "needs avr-gcc and avr-objdump";
    }
    const Case& c = GetParam();
    const testsupport::ScratchDir dir;
    const auto header = run_process({LOGTABLE_C_EXE, "2048", "65535"}, dir.path());
    ASSERT_EQ(header.exit_status, 0) << header.out;
    const std::string source = std::string(AVR_GCC_ROUTINES_DIR) + "/" + c.source;
    const auto built = run_process({"avr-gcc", std::string("-mmcu=") + c.mmcu, "-c", "-I.", source, "-o", "r.o"},
                                   dir.path());
    ASSERT_EQ(built.exit_status, 0) << built.out << built.err;
    const std::map<std::string, long> sizes = section_sizes(run_process({"avr-size", "-A", "r.o"}, dir.path()).out);
    std::map<std::string, std::vector<Symbol>> symbols =
        named_symbols(run_process({"avr-objdump", "-t", "r.o"}, dir.path()).out);
    ASSERT_FALSE(symbols.empty()) << "no function or object in " << c.source;
    for (const auto& [section, size] : sizes) {
        if (size == 0 || section.rfind(".text", 0) != 0) {
            continue;
        }
        EXPECT_EQ(symbols.count(section), 1U) << section << ": " << size << " bytes that no symbol names";
    }
    for (auto& [section, in_section] : symbols) {
        SCOPED_TRACE(section);
        std::sort(in_section.begin(), in_section.end(),
                  [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
        long end = 0;
        for (const Symbol& s : in_section) {
            EXPECT_EQ(s.address, end) << s.name << " starts at " << s.address << ", the one before it ends at "
                                      << end;
            end = s.address + s.size;
        }
        ASSERT_EQ(sizes.count(section), 1U);
        EXPECT_EQ(end, sizes.at(section)) << in_section.back().name << " ends at " << end << " in a section of "
                                          << sizes.at(section) << " bytes";
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const std::string& source : sources()) {
        for (const char* mmcu : {"atmega328p", "attiny4313"}) {
            all.push_back({source, mmcu});
        }
    }
    return all;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.source.substr(0, info.param.source.size() - 2) + "_" + info.param.mmcu;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, SymbolExtent, testing::ValuesIn(cases()), case_name);

}  // namespace
