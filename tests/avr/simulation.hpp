// Running the test programs of examples/avr: generate logarithm.txt with the
// program, assemble with avra, run the image in simavr and read what the
// program sent over the USART.
#ifndef LOGTABLE_TESTS_AVR_SIMULATION_HPP
#define LOGTABLE_TESTS_AVR_SIMULATION_HPP

#include <string>
#include <vector>

#include "logtable/segment_plan.hpp"
#include "process.hpp"

namespace avrtest {

// The exit, the output and the error stream of a run, for failure messages.
std::string describe(const testsupport::ProcessResult& r);

bool avra_and_simavr_present();

// Runs the program for the pair in dir (fatal failure if it fails).
void generate(const logtable::TableParams& params, const testsupport::ScratchDir& dir);

// Runs avra on source (a path, or a name in dir) in dir, with examples/avr
// on its include path and each of defines set (avra -D): program.hex.
testsupport::ProcessResult run_avra(const std::string& source, const testsupport::ScratchDir& dir,
                                    const std::vector<std::string>& defines = {});

// The same, where the assembly must end without errors or warnings (fatal
// failure otherwise).
void assemble(const std::string& source, const testsupport::ScratchDir& dir,
              const std::vector<std::string>& defines = {});

// Runs dir/program.hex on simavr's core (simavr -m) at 16 MHz until the
// program sleeps with interrupts off (fatal failure if it does not), and
// gives the lines it sent over the USART, without their line ends.
void simulate(const std::string& core, const testsupport::ScratchDir& dir, std::vector<std::string>& lines);

// simavr prints each USART line on standard error, in colour (ESC [ ... m
// around it), with its line end shown as '.': the lines of that text.
std::vector<std::string> uart_lines(const std::string& log);

}  // namespace avrtest

#endif
