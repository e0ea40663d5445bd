#include "run.hpp"

#include <cstdio>

#include "arguments.hpp"
#include "logtable/include_writer.hpp"

namespace logtable {
namespace {

// Windows stores the line ends through its text stream; elsewhere the
// writer supplies CR LF itself and text and binary streams are the same.
#ifdef _WIN32
constexpr const char* output_mode = "wt";
#else
constexpr const char* output_mode = "w";
#endif

}  // namespace

Outcome write_output(const TableParams& params) {
    std::FILE* file = std::fopen(output_name, output_mode);
    if (file == nullptr) {
        return {ExitStatus::output_failed, msg_cannot_create};
    }
    write_include(file, params);
    const bool write_failed = std::ferror(file) != 0;
    const bool close_failed = std::fclose(file) != 0;
    if (write_failed || close_failed) {
        // A truncated table must not be left for a later build to assemble.
        std::remove(output_name);
        return {ExitStatus::output_failed, msg_cannot_write};
    }
    return {ExitStatus::success, msg_done};
}

int run(int argc, const char* const* argv) {
    const Validation v = validate_arguments(argc - 1, argv + 1);
    const Outcome outcome = v.outcome.status == ExitStatus::success ? write_output(v.params) : v.outcome;
    std::fputs(outcome.message, stdout);
    return static_cast<int>(outcome.status);
}

}  // namespace logtable
