// SPDX-License-Identifier: MIT
// logarithm.h and log10lookup.S under the compilers that use them: the
// header compiles without a warning under the project's warnings as C and
// C++ for the AVR and as C++ on the host; a program of several files that include it holds each table
// once, with the entries of the table code, and the routine in the flash
// words that the README gives. (meter_example_test.cpp builds and runs the
// example program as its README says.) Skipped where avr-gcc (or simavr)
// is missing; the host compiler's case always runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "logtable/c_header_writer.hpp"
#include "logtable/lookup.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using testsupport::run_process;

const std::string gcc_firmware_dir = AVR_GCC_FIRMWARE_DIR;

using avrtest::describe;

// A file that uses what the header offers: the symbols in constant
// expressions, the tables by address and size, and (for the AVR) an entry
// read from program memory. It includes the header twice.
const char* const user_source =
    "#include \"logarithm.h\"\n"
    "#include \"logarithm.h\"\n"
    "#include \"log10lookup.h\"\n"
    "#ifdef __AVR__\n"
    "#include <avr/pgmspace.h>\n"
    "#endif\n"
    "typedef char symbols_are_constants[log10rr0 == log10rs0 * 32 && log10rr1 % 256 == 0 ? 1 : -1];\n"
    "static const int16_t* const tables[3] = {TLog10p1, TLog10p2, TLog10p3};\n"
    "unsigned long entries(void) {\n"
    "    return sizeof TLog10p1 + sizeof TLog10p2 + sizeof TLog10p3 + log10rm + log10rr2;\n"
    "}\n"
    "int16_t first(unsigned table) {\n"
    "#ifdef __AVR__\n"
    "    return (int16_t)pgm_read_word(&tables[table][0]);\n"
    "#else\n"
    "    return tables[table][0];\n"
    "#endif\n"
    "}\n"
    "int16_t level(uint16_t x) { return log10lookup(x); }\n"
    "#ifdef WITH_MAIN\n"
    "volatile int16_t sink;\n"
    "int main(void) { sink = (int16_t)((unsigned long)(first(2) + level(log10rm)) + entries()); return 0; }\n"
    "#endif\n";

// The AVR compilers link the file into a program with log10lookup.S, so
// that a declaration with the wrong linkage shows; the host compiler
// compiles it.
struct Compiler {
    const char* name;
    std::vector<std::string> argv;  // up to the options
    bool avr;
};

void PrintTo(const Compiler& c, std::ostream* out) { *out << c.name; }

const Compiler compilers[] = {
    {"avr_gcc_c", {"avr-gcc", "-mmcu=atmega328p", "-Os", "-x", "c"}, true},
    {"avr_gpp_cpp", {"avr-g++", "-mmcu=atmega328p", "-Os", "-x", "c++"}, true},
    {"host_cpp", {LOGTABLE_HOST_CXX, "-x", "c++"}, false},
};

class HeaderCompiles : public testing::TestWithParam<Compiler> {};

TEST_P(HeaderCompiles, WithoutAWarningForEveryPair) {
    const Compiler& compiler = GetParam();
    if (compiler.avr && !testsupport::on_path(compiler.argv[0])) {
        GTEST_SKIP() << compiler.argv[0] << " is not installed";
    }
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "user.c", user_source);
    for (const TableParams& params : testsupport::table_pairs()) {
        testsupport::write_file(dir.path() / "logarithm.h", logtable::c_header_text(params));
        std::vector<std::string> argv = compiler.argv;
        const std::vector<std::string> warnings = avrtest::project_warnings();
        argv.insert(argv.end(), warnings.begin(), warnings.end());
        argv.insert(argv.end(), {"-I.", "-I", gcc_firmware_dir});
        if (compiler.avr) {
            argv.insert(argv.end(), {"-DWITH_MAIN", "-o", "user.elf", "user.c", "-x", "none",
                                     gcc_firmware_dir + "/log10lookup.S"});
        } else {
            argv.insert(argv.end(), {"-c", "-o", "user.o", "user.c"});
        }
        const auto compiled = run_process(argv, dir.path());
        EXPECT_EQ(compiled.exit_status, 0) << testing::PrintToString(params) << "\n" << describe(compiled);
        EXPECT_EQ(compiled.out + compiled.err, "") << testing::PrintToString(params);
    }
}

std::string compiler_name(const testing::TestParamInfo<Compiler>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Compilers, HeaderCompiles, testing::ValuesIn(compilers), compiler_name);

// A part, and its column in firmware/avr/README.md's table of flash
// words: the multiplier form and the shift-and-add one.
struct Part {
    const char* mmcu;
    std::size_t column;
};

void PrintTo(const Part& p, std::ostream* out) { *out << p.mmcu; }

const Part parts[] = {{"atmega328p", 1}, {"attiny4313", 2}};

// "ADDRESS SIZE TYPE NAME" lines of avr-nm -S, by name; a name defined
// twice is kept twice.
std::multimap<std::string, std::pair<std::size_t, std::size_t>> sized_symbols(const std::string& nm) {
    std::multimap<std::string, std::pair<std::size_t, std::size_t>> symbols;
    std::istringstream in(nm);
    std::string address;
    std::string size;
    std::string type;
    std::string name;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        if (fields >> address >> size >> type >> name) {
            symbols.emplace(name, std::pair{std::stoul(address, nullptr, 16), std::stoul(size, nullptr, 16)});
        }
    }
    return symbols;
}

class LinkedProgram : public testing::TestWithParam<Part> {};

// Two C files and two assembler files include the header; the program
// holds each table once, word for word the entries of the table code.
TEST_P(LinkedProgram, HoldsEachTableOnceAndTheRoutineInItsWords) {
    if (!testsupport::on_path("avr-gcc")) {
        GTEST_SKIP() << "avr-gcc is not installed";
    }
    const Part& part = GetParam();
    const TableParams params = testsupport::params_of(2048, 65535);
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h", logtable::c_header_text(params));
    testsupport::write_file(dir.path() / "user.c", user_source);
    testsupport::write_file(dir.path() / "app.c",
                            "#include \"logarithm.h\"\n#include \"log10lookup.h\"\n"
                            "int16_t first(unsigned table);\nunsigned long entries(void);\n"
                            "volatile int16_t sink;\n"
                            "int main(void) { sink = (int16_t)(first(2) + log10lookup(log10rm) + entries()); }\n");
    testsupport::write_file(dir.path() / "other.S", "#include \"logarithm.h\"\n\t.text\n");
    const auto linked = run_process({"avr-gcc", std::string("-mmcu=") + part.mmcu, "-Os", "-I.", "-I", gcc_firmware_dir,
                                     "-o", "program.elf", "app.c", "user.c", "other.S",
                                     gcc_firmware_dir + "/log10lookup.S"},
                                    dir.path());
    ASSERT_EQ(linked.exit_status, 0) << describe(linked);

    const auto nm = run_process({"avr-nm", "-S", "program.elf"}, dir.path());
    ASSERT_EQ(nm.exit_status, 0) << describe(nm);
    const auto symbols = sized_symbols(nm.out);
    const auto routine = symbols.equal_range("log10lookup");
    ASSERT_EQ(std::distance(routine.first, routine.second), 1);
    const auto words = avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "flash words", "the routine");
    ASSERT_GT(words.size(), part.column) << "no words of the routine in firmware/avr/README.md";
    EXPECT_EQ(std::vector<double>{static_cast<double>(routine.first->second.second) / 2}, avrtest::numbers_in(words[part.column]))
        << "words of log10lookup";

    const auto objcopy = run_process({"avr-objcopy", "-O", "binary", "-j", ".text", "program.elf", "program.bin"},
                                     dir.path());
    ASSERT_EQ(objcopy.exit_status, 0) << describe(objcopy);
    const std::string image = testsupport::read_file(dir.path() / "program.bin");

    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    for (std::size_t t = 0; t < 3; ++t) {
        const std::string name = "TLog10p" + std::to_string(t + 1);
        const auto defined = symbols.equal_range(name);
        ASSERT_EQ(std::distance(defined.first, defined.second), 1) << name << " in flash once";
        const auto [address, size] = defined.first->second;
        const std::vector<std::int16_t>& entries = tables.entries[t];
        ASSERT_EQ(size, 2 * entries.size()) << name;
        ASSERT_LE(address + size, image.size()) << name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto lo = static_cast<unsigned char>(image[address + 2 * i]);
            const auto hi = static_cast<unsigned char>(image[address + 2 * i + 1]);
            ASSERT_EQ(static_cast<std::int16_t>(lo | hi << 8), entries[i]) << name << " entry " << i;
        }
    }
}

std::string part_name(const testing::TestParamInfo<Part>& info) { return info.param.mmcu; }

INSTANTIATE_TEST_SUITE_P(Parts, LinkedProgram, testing::ValuesIn(parts), part_name);

}  // namespace
