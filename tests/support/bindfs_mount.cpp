// SPDX-License-Identifier: MIT
#include "bindfs_mount.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// True once `mount_point` is on another device than the folder it is in.
bool is_mounted(const std::filesystem::path& mount_point) {
    struct stat inside {};
    struct stat outside {};
    // A mount has a device number of its own, so the two differ only once the file system is
    // there. A failed stat counts as not mounted.
    return stat(mount_point.c_str(), &inside) == 0 && stat(mount_point.parent_path().c_str(), &outside) == 0 &&
           inside.st_dev != outside.st_dev;
}

}  // namespace

BindfsMount::BindfsMount(const std::filesystem::path& source, const std::filesystem::path& mount_point,
                         const std::vector<std::string>& options)
    : mount_point_(mount_point) {
    if (!on_path("bindfs")) {
        why_not_ = "bindfs is not installed";
        return;
    }
    // Without -f bindfs would go on in a background process of its own, and the signals sent to
    // server_->pid() would miss it.
    std::vector<std::string> argv = {"bindfs", "-f"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {source.string(), mount_point.string()});
    // Long enough for any test that holds it; it is ended when unmounted.
    server_ = std::make_unique<BackgroundProcess>(argv, source, 600);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!is_mounted(mount_point) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!is_mounted(mount_point)) {
        // wait() returns once the server has ended and its output is read, so a server still
        // running must be killed first.
        kill(server_->pid(), SIGKILL);
        why_not_ = "bindfs could not mount (no FUSE here?): " + server_->wait().err;
        server_.reset();
        return;
    }
    mounted_ = true;
}

BindfsMount::~BindfsMount() { unmount(); }

bool BindfsMount::bind_over(const std::filesystem::path& inside, const std::filesystem::path& name) {
    if (!mounted_ || run_process({"mount", "--bind", inside.string(), name.string()}, "/").exit_status != 0) {
        return false;
    }
    // Kept only after a successful mount, so that unmount() undoes just those.
    bound_.push_back(name);
    return true;
}

bool BindfsMount::stall() { return mounted_ && kill(server_->pid(), SIGSTOP) == 0; }

void BindfsMount::resume() {
    if (server_) {
        kill(server_->pid(), SIGCONT);
    }
}

void BindfsMount::unmount() {
    if (!mounted_) {
        return;
    }
    // A stopped server answers no request, so it must go on before anything is unmounted. The
    // bound files go before the mount they come from.
    resume();
    for (const std::filesystem::path& name : bound_) {
        run_process({"umount", "-l", name.string()}, "/");
    }
    bound_.clear();
    run_process({"umount", "-l", mount_point_.string()}, "/");
    mounted_ = false;
    // The lazy unmount may leave the server running while something still holds the mount;
    // destroying the process object kills it.
    server_.reset();
}

}  // namespace testsupport
