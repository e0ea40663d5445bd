// SPDX-License-Identifier: MIT
#include "simulated_helper.hpp"

#include <gtest/gtest.h>

#include "logtable/segment_plan.hpp"
#include "readme_figures.hpp"

namespace avrtest {
namespace {

// Names the README table for the installed avr-gcc. Both helper_figures_published and
// helper_figure look it up by this key, so a table that the first reports is the one that the
// second reads.
std::string figures_marker() { return "meter helpers: avr-gcc " + avr_gcc_version(); }

}  // namespace

logtable::TableParams helper_pair() { return *logtable::make_params(32768, 65535); }

std::string helper_tools_missing() {
    return avr_gcc_and_simavr_present() && testsupport::on_path("avr-size")
               ? ""
               : "avr-gcc, avr-size or simavr is not installed";
}

// The order matters: the header goes into dir before the build that uses it, and the simulation
// runs the program.elf built there. Each step returns early on a fatal failure, so callers need
// ASSERT_NO_FATAL_FAILURE around the call as well.
void run_helper_program(const std::string& core, const std::vector<std::string>& sources,
                        const std::vector<std::string>& defines, const testsupport::ScratchDir& dir,
                        std::vector<std::string>& lines) {
    ASSERT_NO_FATAL_FAILURE(generate_c_header(helper_pair(), dir));
    ASSERT_NO_FATAL_FAILURE(build_with_avr_gcc(core, sources, dir, defines));
    ASSERT_NO_FATAL_FAILURE(simulate(core, dir, lines, "program.elf"));
}

bool helper_figures_published() {
    return !table_row(readme("firmware/avr-gcc/README.md"), figures_marker(), "").empty();
}

std::vector<double> helper_figure(const Part& part, const std::string& label) {
    const auto cells = table_row(readme("firmware/avr-gcc/README.md"), figures_marker(), label);
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value; a short
    // or absent row therefore records a failure and gives an empty list.
    EXPECT_GT(cells.size(), part.column) << "no row " << label << " with a cell for the " << part.name;
    return cells.size() > part.column ? numbers_in(cells[part.column]) : std::vector<double>{};
}

}  // namespace avrtest
