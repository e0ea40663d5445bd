// SPDX-License-Identifier: MIT
#include "run.hpp"

#include <csignal>
#include <cstdio>

#include "arguments.hpp"
#include "replace_file.hpp"

namespace logtable {
namespace {

enum class Written { done, cannot_create, cannot_write };

// Writes the text for params and puts it in the place of the output file
// in the current directory, as a whole or not at all.
Written write_output(const OutputFile& output, const TableParams& params) {
    std::FILE* stream = begin_replacement(output.name);
    if (stream == nullptr) {
        return Written::cannot_create;
    }
    output.write(stream, params);
    switch (finish_replacement(stream, output.name)) {
    case Finish::replaced:
        return Written::done;
    case Finish::rename_failed:
        return Written::cannot_create;
    case Finish::write_failed:
        break;
    }
    return Written::cannot_write;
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
    const Validation v = validate_arguments(argc - 1, argv + 1);
    if (v.outcome.status != ExitStatus::success) {
        ignore_broken_pipe();
        std::fputs(v.outcome.message, stdout);
        return static_cast<int>(v.outcome.status);
    }
    const Written written = write_output(output, *v.params);
    ignore_broken_pipe();
    switch (written) {
    case Written::done:
        std::fputs(msg_done, stdout);
        return static_cast<int>(ExitStatus::success);
    case Written::cannot_create:
        std::printf("Error - can't create output file \"%s\"!\n", output.name);
        break;
    case Written::cannot_write:
        std::printf("Error - can't write output file \"%s\"!\n", output.name);
        break;
    }
    return static_cast<int>(ExitStatus::output_failed);
}

}  // namespace logtable
