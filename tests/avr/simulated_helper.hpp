// SPDX-License-Identifier: MIT
// The meter helpers' test programs on the simulated parts: a program
// built by avr-gcc from tests/avr and firmware/avr-gcc for a part, with
// logarithm.h of 16-bit samples, run on simavr; and the figures that
// firmware/avr-gcc/README.md gives of the helpers for the avr-gcc
// installed, in the table after "<!-- meter helpers: avr-gcc VERSION -->".
#ifndef LOGTABLE_TESTS_AVR_SIMULATED_HELPER_HPP
#define LOGTABLE_TESTS_AVR_SIMULATED_HELPER_HPP

#include <string>
#include <vector>

#include "logtable/segment_plan.hpp"
#include "process.hpp"
#include "simulation.hpp"

namespace avrtest {

// The pair of the programs' logarithm.h: db0 = 32768, full scale of a
// 16-bit sample at 0 dB, and dbmax = 65535.
logtable::TableParams helper_pair();

// Why a helper's program can't be built, measured and run here, or ""
// where it can.
std::string helper_tools_missing();

// Writes logarithm.h of helper_pair() in dir, builds the program
// of `sources` with `defines` for the core (avr-gcc -mmcu, simavr -m),
// runs it and gives the lines it sent (a fatal failure where a step
// fails).
void run_helper_program(const std::string& core, const std::vector<std::string>& sources,
                        const std::vector<std::string>& defines, const testsupport::ScratchDir& dir,
                        std::vector<std::string>& lines);

// True where the README has the table of the avr-gcc installed.
bool helper_figures_published();

// The numbers in the part's cell of the row `label` of that table (a
// failure where the table has no such row or cell).
std::vector<double> helper_figure(const Part& part, const std::string& label);

}  // namespace avrtest

#endif
