// SPDX-License-Identifier: MIT
#include "crash_filesystem.hpp"

#include <unistd.h>

#include <fstream>

namespace testsupport {

// Formats an image file inside a scratch directory, loop-mounts it there and drives it through
// shell commands. Each command runs with the scratch directory as its working directory, which is
// why disk.img and mnt can be named relatively. The constructor stops at the first obstacle and
// keeps it in why_not_; mounted_ turns true only once the mount has succeeded. The two
// string-returning methods work on that mount and pass on the failing command's error output.
ProcessResult CrashFilesystem::sh(const std::string& command) const {
    return run_process({"sh", "-c", command}, scratch_.path());
}

CrashFilesystem::CrashFilesystem(CrashType type) {
    if (geteuid() != 0) {
        why_not_ = "needs root: a loop mount";
        return;
    }
    // xfs_io's shutdown works on ext4 too (the same ioctl).
    if (!on_path("xfs_io") || !on_path("mkfs.xfs")) {
        why_not_ = "xfsprogs is not installed";
        return;
    }
    if (type == CrashType::ext4 && !on_path("mkfs.ext4")) {
        why_not_ = "e2fsprogs is not installed";
        return;
    }
    const std::filesystem::path image = scratch_.path() / "disk.img";
    std::ofstream(image).close();
    // Sparse; 320 MiB is the least mkfs.xfs takes.
    std::filesystem::resize_file(image, type == CrashType::xfs ? 320ULL << 20 : 64ULL << 20);
    std::filesystem::create_directory(path());
    const char* mkfs = type == CrashType::xfs ? "mkfs.xfs -q disk.img" : "mkfs.ext4 -q -F disk.img";
    if (const ProcessResult made = sh(mkfs); made.exit_status != 0) {
        why_not_ = std::string(mkfs) + " failed: " + made.err;
        return;
    }
    if (const ProcessResult mounted = sh("mount -o loop disk.img mnt"); mounted.exit_status != 0) {
        why_not_ = "no loop mount here: " + mounted.err;
        return;
    }
    mounted_ = true;
}

CrashFilesystem::~CrashFilesystem() {
    if (mounted_) {
        // Has to come before scratch_ is destroyed, since that deletes the directory tree holding
        // the mount point and the image.
        sh("umount mnt");
    }
}

std::string CrashFilesystem::sync_all() {
    const ProcessResult synced = sh("sync -f mnt");
    return synced.exit_status == 0 ? "" : "sync failed: " + synced.err;
}

std::string CrashFilesystem::crash_and_remount() {
    // The shutdown command is available only in xfs_io's expert mode, hence -x.
    const ProcessResult crash = sh("xfs_io -x -c shutdown mnt");
    if (crash.exit_status != 0) {
        return "shutdown failed: " + crash.err;
    }
    const ProcessResult remount = sh("umount mnt && mount -o loop disk.img mnt");
    if (remount.exit_status != 0) {
        mounted_ = false;
        return "remount failed: " + remount.err;
    }
    return "";
}

}  // namespace testsupport
