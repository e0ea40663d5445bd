// SPDX-License-Identifier: MIT
// One run of a generator: validate the two parameters, put the output file
// in place, report.
#ifndef LOGTABLE_APP_RUN_HPP
#define LOGTABLE_APP_RUN_HPP

#include <cstdio>

#include "logtable/segment_plan.hpp"

namespace logtable {

// The file a program writes in the current directory, and what it writes there.
struct OutputFile {
    const char* name;                                      // "logarithm.txt"
    void (*write)(std::FILE* stream, const TableParams&);  // the whole text, to a binary stream
};

// The whole run for main's argument vector: prints one line on standard
// output and returns the process exit status. The lines about the output
// file name it.
int run(int argc, const char* const* argv, const OutputFile& output);

#ifdef _WIN32
// The same for wmain's wide argument vector. A character outside ASCII
// becomes a byte that is neither a digit, a sign nor white space.
int run(int argc, const wchar_t* const* argv, const OutputFile& output);
#endif

}  // namespace logtable

#endif
