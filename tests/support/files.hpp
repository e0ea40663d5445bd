// Test support: whole files read and written as bytes, and the names in a
// folder. Portable: std::filesystem and iostreams only.
#ifndef LOGTABLE_TESTS_FILES_HPP
#define LOGTABLE_TESTS_FILES_HPP

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The names in dir that begin with prefix.
std::vector<std::string> names_starting_with(const std::filesystem::path& dir, const std::string& prefix);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testsupport

#endif
