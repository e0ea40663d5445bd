#include "run.hpp"

#include <cstdio>

#include "arguments.hpp"
#include "logtable/include_writer.hpp"
#include "replace_file.hpp"

namespace logtable {

Outcome write_output(const TableParams& params) {
    Replacement r;
    if (!begin_replacement(r, output_name)) {
        return {ExitStatus::output_failed, msg_cannot_create};
    }
    write_include(r.stream, params);
    switch (finish_replacement(r, output_name)) {
    case Finish::replaced:
        return {ExitStatus::success, msg_done};
    case Finish::rename_failed:
        return {ExitStatus::output_failed, msg_cannot_create};
    case Finish::write_failed:
        break;
    }
    return {ExitStatus::output_failed, msg_cannot_write};
}

int run(int argc, const char* const* argv) {
    const Validation v = validate_arguments(argc - 1, argv + 1);
    const Outcome outcome = v.outcome.status == ExitStatus::success ? write_output(v.params) : v.outcome;
    std::fputs(outcome.message, stdout);
    return static_cast<int>(outcome.status);
}

}  // namespace logtable
