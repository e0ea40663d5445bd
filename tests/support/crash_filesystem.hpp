// SPDX-License-Identifier: MIT
// Test support: an XFS file system on a loop image, mounted on a scratch
// directory, that a test can crash: a shutdown drops whatever is not yet
// on storage, as a power cut would, and the remount replays the log.
// POSIX only; needs root and xfsprogs.
#ifndef LOGTABLE_TESTS_CRASH_FILESYSTEM_HPP
#define LOGTABLE_TESTS_CRASH_FILESYSTEM_HPP

#include <filesystem>
#include <string>

#include "process.hpp"

namespace testsupport {

class CrashFilesystem {
public:
    // Makes and mounts the file system; without root, xfsprogs or loop
    // devices why_not() says so and nothing is mounted.
    CrashFilesystem();
    ~CrashFilesystem();
    CrashFilesystem(const CrashFilesystem&) = delete;
    CrashFilesystem& operator=(const CrashFilesystem&) = delete;

    const std::string& why_not() const { return why_not_; }
    std::filesystem::path path() const { return scratch_.path() / "mnt"; }

    // Writes and syncs another file, which writes the log and with it
    // every change of names so far, then shuts the file system down and
    // mounts it again. Empty on success, else what failed.
    std::string crash_and_remount();

private:
    ProcessResult sh(const std::string& command) const;

    ScratchDir scratch_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace testsupport

#endif
