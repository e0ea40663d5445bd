#include "full_filesystem.hpp"

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {
namespace {

const char* const filler_name = "filler";

}  // namespace

FullFilesystem::FullFilesystem(const std::vector<std::pair<std::string, std::string>>& files,
                               Exhausted what) {
    // The root directory takes one inode, each file one more.
    const std::string options = what == Exhausted::inodes
                                    ? "size=16k,mode=0755,nr_inodes=" + std::to_string(files.size() + 1)
                                    : std::string("size=16k,mode=0755");
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_not_ = std::string("can't mount a tmpfs here: ") + std::strerror(errno);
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
