// SPDX-License-Identifier: MIT
// Test support: a FUSE file system of bindfs over a folder, its server
// running in the foreground as this process's own child, so that a test
// can stop it (whatever then asks the file system anything waits until it
// goes on) without looking for it among other processes; and files of it
// bind-mounted over names elsewhere. FUSE needs /dev/fuse and a bind
// mount needs root. POSIX only.
#ifndef LOGTABLE_TESTS_BINDFS_MOUNT_HPP
#define LOGTABLE_TESTS_BINDFS_MOUNT_HPP

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "process.hpp"

namespace testsupport {

class BindfsMount {
public:
    // Mounts `source` on `mount_point` with bindfs and these options, and
    // waits until the mount is there. Where it can't be, why_not() says
    // why and nothing is mounted.
    BindfsMount(const std::filesystem::path& source, const std::filesystem::path& mount_point,
                const std::vector<std::string>& options = {});
    ~BindfsMount();
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    // Empty when the file system is mounted.
    const std::string& why_not() const { return why_not_; }

    // Bind-mounts `inside`, a file of the mount, over the file `name`;
    // false where that can't be done.
    bool bind_over(const std::filesystem::path& inside, const std::filesystem::path& name);

    // Stops the server (false where it can't), and has it go on.
    bool stall();
    void resume();

    // Has the server go on, and unmounts what was bound over names and
    // then the mount itself, lazily: a run killed in a stalled file
    // system may still hold it. Called again, does nothing.
    void unmount();

private:
    std::filesystem::path mount_point_;
    std::vector<std::filesystem::path> bound_;
    std::unique_ptr<BackgroundProcess> server_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace testsupport

#endif
