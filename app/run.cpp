// SPDX-License-Identifier: MIT
#include "run.hpp"

#include <csignal>
#include <cstdio>

#include "arguments.hpp"
#include "replace_file.hpp"

namespace logtable {
namespace {

// Writes the text for params and puts it in the place of the output file
// in the current directory, as a whole or not at all.
Outcome write_output(const OutputFile& output, const TableParams& params) {
    std::FILE* stream = begin_replacement(output.name);
    if (stream == nullptr) {
        return Outcome::not_created;
    }
    output.write(stream, params);
    return finish_replacement(stream, output.name);
}

// Called first: a file-size limit makes a write fail, the table's or the
// line's, and never ends the run by a signal.
void ignore_size_limit_signal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Called before the run's line is printed. The status tells what became
// of the file, whatever becomes of the line: a reader that has gone must
// not turn it into SIGPIPE, and a write that fails is not a failure of the
// run.
void ignore_broken_pipe() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace

int run(int argc, const char* const* argv, const OutputFile& output) {
    ignore_size_limit_signal();
    const Validation v = validate_arguments(argc - 1, argv + 1);
    const Outcome outcome = v.params ? write_output(output, *v.params) : v.outcome;
    ignore_broken_pipe();
    const Report& report = report_of(outcome);
    std::printf(report.line, output.name);
    return report.status;
}

}  // namespace logtable
