// SPDX-License-Identifier: MIT
// Test support: whole files read and written as bytes, and the names in a
// folder, and what a writer puts into a stream. Portable: the standard
// library only.
#ifndef LOGTABLE_TESTS_FILES_HPP
#define LOGTABLE_TESTS_FILES_HPP

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// The names in dir that begin with prefix.
std::vector<std::string> names_starting_with(const std::filesystem::path& dir, const std::string& prefix);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

// The bytes that write(stream) puts into a new temporary file.
template <class Write>
std::string bytes_written(Write write) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        throw std::runtime_error("no temporary file");
    }
    write(stream);
    std::rewind(stream);
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, stream)) > 0;) {
        bytes.append(buf, n);
    }
    std::fclose(stream);
    return bytes;
}

}  // namespace testsupport

#endif
