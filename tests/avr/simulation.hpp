// SPDX-License-Identifier: MIT
// Running the test programs of the routines: generate logarithm.txt with
// logtable and assemble with avra, or logarithm.h with logtable-c and build
// with avr-gcc; run the program in simavr and read what it sent over the
// USART.
#ifndef LOGTABLE_TESTS_AVR_SIMULATION_HPP
#define LOGTABLE_TESTS_AVR_SIMULATION_HPP

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "logtable/segment_plan.hpp"
#include "process.hpp"

namespace avrtest {

// A part as the helpers' tests take it: its name, its core (simavr -m,
// avr-gcc -mmcu) and its column in the READMEs' tables of the helpers'
// cost.
struct Part {
    const char* name;
    const char* core;
    std::size_t column;
};

// The ATmega328P and the ATtiny4313, in the tables' order.
extern const std::array<Part, 2> parts;

void PrintTo(const Part& part, std::ostream* out);
std::string part_name(const testing::TestParamInfo<Part>& info);

// The exit, the output and the error stream of a run, for failure messages.
std::string describe(const testsupport::ProcessResult& r);

bool avra_and_simavr_present();
bool avr_gcc_and_simavr_present();

// Runs logtable for the pair in dir (fatal failure if it fails).
void generate(const logtable::TableParams& params, const testsupport::ScratchDir& dir);

// Runs logtable-c for the pair in dir (fatal failure if it fails).
void generate_c_header(const logtable::TableParams& params, const testsupport::ScratchDir& dir);

// Runs avra on source (a path, or a name in dir) in dir, with firmware/avr
// and tests/avr on its include path and each of defines set (avra -D): program.hex.
testsupport::ProcessResult run_avra(const std::string& source, const testsupport::ScratchDir& dir,
                                    const std::vector<std::string>& defines = {});

// The words of program memory that avra's report ("Code : N words")
// gives; -1 when there is no such line.
long code_words(const std::string& avra_output);

// The same, where the assembly must end without errors or warnings (fatal
// failure otherwise).
void assemble(const std::string& source, const testsupport::ScratchDir& dir,
              const std::vector<std::string>& defines = {});

// The warnings the project's own code is built with (LOGTABLE_WARNINGS in
// cmake/ProjectOptions.cmake), under which the tests build the shipped C.
std::vector<std::string> project_warnings();

// Builds dir/program.elf with avr-gcc -mmcu=core -Os from the sources (paths,
// or names in dir), with dir, firmware/avr-gcc and tests/avr on the include
// path and each of defines set (-D), and options, further arguments of
// avr-gcc (such as -ffunction-sections). It must build without an error or
// a warning under project_warnings() (fatal failure otherwise).
void build_with_avr_gcc(const std::string& core, const std::vector<std::string>& sources,
                        const testsupport::ScratchDir& dir, const std::vector<std::string>& defines = {},
                        const std::vector<std::string>& options = {});

// avr-gcc's major and minor version, "5.4" where -dumpversion prints
// "5.4.0" (empty if it fails).
std::string avr_gcc_version();

// avr-nm -S of dir/program.elf: the bytes of the symbols named.
long symbol_bytes(const testsupport::ScratchDir& dir, const std::vector<std::string>& names);

// The flash that one source of firmware/avr-gcc takes on its own: the text
// of its object for the part (avr-gcc -Os -c, then avr-size), or -1.
long firmware_bytes(const std::string& core, const std::string& source, const testsupport::ScratchDir& dir);

// Runs dir/program (program.hex from avra, program.elf from avr-gcc) on
// simavr's core (simavr -m) at 16 MHz until the program sleeps with
// interrupts off (fatal failure if it does not), and gives the lines it
// sent over the USART, without their line ends.
void simulate(const std::string& core, const testsupport::ScratchDir& dir, std::vector<std::string>& lines,
              const std::string& program = "program.hex");

// simavr prints each USART line on standard error, in colour (ESC [ ... m
// around it), with its line end shown as '.': the lines of that text.
std::vector<std::string> uart_lines(const std::string& log);

}  // namespace avrtest

#endif
