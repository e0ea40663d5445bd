// The temporary file on Windows: created exclusively under a name made
// from the process id, and moved over the old name with
// MOVEFILE_REPLACE_EXISTING, which replaces it in one step.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "temp_file.hpp"

namespace logtable::platform {

bool create_temp(Replacement& r, const char* name) {
    const unsigned long pid = GetCurrentProcessId();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const int len = std::snprintf(r.temp_name, sizeof r.temp_name, ".%s.%lx%02u", name, pid, attempt);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof r.temp_name) {
            return false;
        }
        const int fd = _open(r.temp_name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;  // left by an earlier run that was killed
            }
            return false;
        }
        if ((r.stream = _fdopen(fd, "wb")) == nullptr) {
            _close(fd);
            remove_temp(r);
            return false;
        }
        return true;
    }
    return false;
}

bool rename_temp(const Replacement& r, const char* name) {
    return MoveFileExA(r.temp_name, name, MOVEFILE_REPLACE_EXISTING) != 0;
}

void remove_temp(const Replacement& r) { DeleteFileA(r.temp_name); }

}  // namespace logtable::platform
