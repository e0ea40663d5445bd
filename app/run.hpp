// One run of the generator: validate, write "logarithm.txt", report.
#ifndef LOGTABLE_APP_RUN_HPP
#define LOGTABLE_APP_RUN_HPP

#include "exit_status.hpp"
#include "logtable/segment_plan.hpp"

namespace logtable {

// Writes the table for params and puts it in the place of the output file
// in the current directory, as a whole or not at all.
Outcome write_output(const TableParams& params);

// The whole run for main's argument vector: prints the outcome's line on
// standard output, once, and returns the process exit status.
int run(int argc, const char* const* argv);

}  // namespace logtable

#endif
