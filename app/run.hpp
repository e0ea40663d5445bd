// One run of the generator: validate, write "logarithm.txt", report.
#ifndef LOGTABLE_APP_RUN_HPP
#define LOGTABLE_APP_RUN_HPP

#include "exit_status.hpp"
#include "logtable/segment_plan.hpp"

namespace logtable {

inline constexpr const char* output_name = "logarithm.txt";

// Creates or truncates the output file in the current directory and fills
// it. On a failed write or close the partial file is removed.
Outcome write_output(const TableParams& params);

// The whole run for main's argument vector: prints the outcome's line on
// standard output, once, and returns the process exit status.
int run(int argc, const char* const* argv);

}  // namespace logtable

#endif
