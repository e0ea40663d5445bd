// SPDX-License-Identifier: MIT
// Test support: an XFS or ext4 file system on a loop image, mounted on a
// scratch directory, that a test can crash: a shutdown without a log
// flush drops whatever is not yet on storage, as a power cut would, and
// the remount replays the log. POSIX only; needs root, and xfsprogs (for
// the shutdown on either) and e2fsprogs.
#ifndef LOGTABLE_TESTS_CRASH_FILESYSTEM_HPP
#define LOGTABLE_TESTS_CRASH_FILESYSTEM_HPP

#include <filesystem>
#include <string>

#include "process.hpp"

namespace testsupport {

enum class CrashType { xfs, ext4 };

class CrashFilesystem {
public:
    // Makes and mounts the file system; without root, the tools or loop
    // devices why_not() says so and nothing is mounted.
    explicit CrashFilesystem(CrashType type);
    ~CrashFilesystem();
    CrashFilesystem(const CrashFilesystem&) = delete;
    CrashFilesystem& operator=(const CrashFilesystem&) = delete;

    const std::string& why_not() const { return why_not_; }
    std::filesystem::path path() const { return scratch_.path() / "mnt"; }

    // Puts everything written so far on storage (for a test's setup).
    std::string sync_all();

    // Shuts the file system down at once, flushing nothing (what is in the
    // log on storage stays, what is in memory is lost), then mounts it
    // again. Empty on success, else what failed.
    std::string crash_and_remount();

private:
    ProcessResult sh(const std::string& command) const;

    ScratchDir scratch_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace testsupport

#endif
