#include "run.hpp"

#include <cstdio>

#include "arguments.hpp"
#include "replace_file.hpp"

namespace logtable {
namespace {

enum class Written { done, cannot_create, cannot_write };

// Writes the text for params and puts it in the place of the output file
// in the current directory, as a whole or not at all.
Written write_output(const OutputFile& output, const TableParams& params) {
    Replacement r;
    if (!begin_replacement(r, output.name)) {
        return Written::cannot_create;
    }
    output.write(r.stream, params);
    switch (finish_replacement(r, output.name)) {
    case Finish::replaced:
        return Written::done;
    case Finish::rename_failed:
        return Written::cannot_create;
    case Finish::write_failed:
        break;
    }
    return Written::cannot_write;
}

}  // namespace

int run(int argc, const char* const* argv, const OutputFile& output) {
    const Validation v = validate_arguments(argc - 1, argv + 1);
    if (v.outcome.status != ExitStatus::success) {
        std::fputs(v.outcome.message, stdout);
        return static_cast<int>(v.outcome.status);
    }
    switch (write_output(output, *v.params)) {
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
