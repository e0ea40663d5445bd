// SPDX-License-Identifier: MIT
#include "portable_build.hpp"

#include <iterator>
#include <sstream>

#include "process.hpp"

namespace portable {

std::vector<std::string> project_warnings() {
    std::istringstream words(LOGTABLE_WARNINGS_LINE);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

namespace {

std::vector<std::string> command(const std::string& compiler, const std::string& standard,
                                 const std::vector<std::string>& args) {
    std::vector<std::string> argv{compiler, standard};
    const std::vector<std::string> warnings = project_warnings();
    argv.insert(argv.end(), warnings.begin(), warnings.end());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

bool host_c_compiler_present() { return testsupport::on_path(LOGTABLE_HOST_CC); }

std::vector<std::string> host_c(const std::vector<std::string>& args) {
    return command(LOGTABLE_HOST_CC, "-std=c99", args);
}

std::vector<std::string> host_cxx(const std::vector<std::string>& args) {
    return command(LOGTABLE_HOST_CXX, "-std=c++17", args);
}

}  // namespace portable
