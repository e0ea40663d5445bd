// SPDX-License-Identifier: MIT
#include "files.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace testsupport {

// Lists directory entries by prefix, in whatever order the directory yields them, and moves whole
// files to and from strings without newline translation. A file that can't be opened or written
// raises std::runtime_error.
std::vector<std::string> names_starting_with(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            out.push_back(std::move(name));
        }
    }
    return out;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a late write error to light; the destructor would swallow it. A failed
    // open also ends up here, because the stream is already in a failed state.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace testsupport
