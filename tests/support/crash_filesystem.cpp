// SPDX-License-Identifier: MIT
#include "crash_filesystem.hpp"

#include <unistd.h>

#include <fstream>

namespace testsupport {

ProcessResult CrashFilesystem::sh(const std::string& command) const {
    return run_process({"sh", "-c", command}, scratch_.path());
}

CrashFilesystem::CrashFilesystem() {
    if (geteuid() != 0) {
        why_not_ = "needs root: a loop mount";
        return;
    }
    if (!on_path("mkfs.xfs") || !on_path("xfs_io")) {
        why_not_ = "xfsprogs is not installed";
        return;
    }
    const std::filesystem::path image = scratch_.path() / "xfs.img";
    std::ofstream(image).close();
    std::filesystem::resize_file(image, 320ULL << 20);  // the least mkfs.xfs takes; sparse
    std::filesystem::create_directory(path());
    if (const ProcessResult made = sh("mkfs.xfs -q xfs.img"); made.exit_status != 0) {
        why_not_ = "mkfs.xfs failed: " + made.err;
        return;
    }
    if (const ProcessResult mounted = sh("mount -o loop xfs.img mnt"); mounted.exit_status != 0) {
        why_not_ = "no loop mount here: " + mounted.err;
        return;
    }
    mounted_ = true;
}

CrashFilesystem::~CrashFilesystem() {
    if (mounted_) {
        sh("umount mnt");
    }
}

std::string CrashFilesystem::crash_and_remount() {
    const ProcessResult crash = sh("echo x > mnt/.other && xfs_io -c fsync mnt/.other && xfs_io -x -c shutdown mnt");
    if (crash.exit_status != 0) {
        return "shutdown failed: " + crash.err;
    }
    const ProcessResult remount = sh("umount mnt && mount -o loop xfs.img mnt");
    if (remount.exit_status != 0) {
        mounted_ = false;
        return "remount failed: " + remount.err;
    }
    return "";
}

}  // namespace testsupport
