// SPDX-License-Identifier: MIT
// Test support: a tiny tmpfs mounted on a scratch directory, with no room
// left after the files a test puts in first: either no byte (a new file
// can be created, but not written) or no inode (not even created).
#ifndef LOGTABLE_TESTS_FULL_FILESYSTEM_HPP
#define LOGTABLE_TESTS_FULL_FILESYSTEM_HPP

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process.hpp"

namespace testsupport {

enum class Exhausted { space, inodes };

class FullFilesystem {
public:
    // Mounts a 16 KiB tmpfs, writes each (name, bytes) file into it, then
    // fills what space is left, or has room for no more inodes. Root
    // mounts it where it is. A normal user can't: the test process then
    // moves, for the rest of its life, into a user and mount namespace of
    // its own and mounts it there, where the programs it starts see it too
    // and run with the user's own rights. Where neither is allowed,
    // why_not() says so and nothing is mounted.
    explicit FullFilesystem(const std::vector<std::pair<std::string, std::string>>& files = {},
                            Exhausted what = Exhausted::space);
    ~FullFilesystem();
    FullFilesystem(const FullFilesystem&) = delete;
    FullFilesystem& operator=(const FullFilesystem&) = delete;

    // Empty when the file system is mounted and full.
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& path() const { return dir_.path(); }

    // Every file in it but the filler, by name.
    std::vector<std::string> names() const;

private:
    ScratchDir dir_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace testsupport

#endif
