// SPDX-License-Identifier: MIT
#include "full_filesystem.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {
namespace {

const char* const filler_name = "filler";

bool write_proc_file(const char* name, const std::string& text) {
    const int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// Moves this process, once, into a user namespace and a mount namespace of
// its own, where its user and group stand for themselves. There it may
// mount, and so may it alone: the capabilities a new user namespace gives
// are lost when the process runs another program (the user is not root
// there), so the programs a test runs work with the user's own rights and
// see the same mounts as the test. Empty on success, else why not.
std::string enter_own_namespace() {
    static std::string why_not = [] {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("nor in a user namespace of its own: ") + std::strerror(errno);
        }
        if (!write_proc_file("/proc/self/setgroups", "deny") ||
            !write_proc_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write_proc_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return std::string("nor map its user in a namespace of its own: ") + std::strerror(errno);
        }
        return std::string();
    }();
    return why_not;
}

// Empty when a tmpfs with these options is mounted on dir, else why not.
std::string mount_tmpfs(const std::filesystem::path& dir, const std::string& options) {
    const auto mount_on_dir = [&] {
        return mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    };
    if (mount_on_dir()) {
        return "";
    }
    const std::string here = std::string("can't mount a tmpfs here: ") + std::strerror(errno);
    if (errno != EPERM) {
        return here;
    }
    if (const std::string why = enter_own_namespace(); !why.empty()) {
        return here + "; " + why;
    }
    if (mount_on_dir()) {
        return "";
    }
    return here + "; nor in a user namespace of its own: " + std::strerror(errno);
}

}  // namespace

FullFilesystem::FullFilesystem(const std::vector<std::pair<std::string, std::string>>& files,
                               Exhausted what) {
    // The root directory takes one inode, each file one more.
    const std::string options = what == Exhausted::inodes
                                    ? "size=16k,mode=0755,nr_inodes=" + std::to_string(files.size() + 1)
                                    : std::string("size=16k,mode=0755");
    why_not_ = mount_tmpfs(dir_.path(), options);
    if (!why_not_.empty()) {
        return;
    }
    mounted_ = true;
    for (const auto& [name, bytes] : files) {
        write_file(dir_.path() / name, bytes);
    }
    if (what == Exhausted::inodes) {
        return;
    }
    std::FILE* filler = std::fopen((dir_.path() / filler_name).c_str(), "wb");
    if (filler == nullptr) {
        why_not_ = "can't create the filler file";
        return;
    }
    const std::string block(1024, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    // One byte at a time up to the very end of the last block.
    std::clearerr(filler);
    while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
}

FullFilesystem::~FullFilesystem() {
    if (mounted_) {
        umount2(dir_.path().c_str(), MNT_DETACH);
    }
}

std::vector<std::string> FullFilesystem::names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        if (name != filler_name) {
            out.push_back(name);
        }
    }
    return out;
}

}  // namespace testsupport
