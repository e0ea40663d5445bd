// SPDX-License-Identifier: MIT
// Replacing a file as a whole on Windows.
//
// - Who may replace it: an earlier file with the read-only attribute, or a
//   directory of that name, is left alone.
// - The temporary file is created with CREATE_NEW under the first free
//   name ".NAME.0", ".NAME.1", ...; one is in use while another run is
//   under way, or left by a run that was ended from outside (a console's
//   Ctrl-C ends the program without cleaning up). It gets the hidden
//   attribute when the earlier file has it; its other attributes and its
//   security are those of any new file in the directory.
// - FlushFileBuffers puts it on storage; MoveFileEx then puts it in the
//   name's place in one step, and with MOVEFILE_WRITE_THROUGH returns only
//   once the move is on storage. While another process holds the name (a
//   concurrent run's move, a reader), the move fails with a sharing or
//   access error, so it is tried again, for about a second. A move that
//   reports a failure although the temporary file has gone took place,
//   but is not known to be on storage. The directory is flushed after the
//   move as well: where write-through is not honoured (Wine on Linux
//   passes the move on as a rename) that is what puts the move on storage.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "replace_file.hpp"

namespace logtable {
namespace {

char temp_name[256];

constexpr unsigned temp_attempts = 1000;

// About a second in all, for a move that finds the name held.
constexpr unsigned move_attempts = 100;
constexpr DWORD move_pause_ms = 10;

// Flushes the current directory, for a move that was made in it.
bool flush_directory() {
    const HANDLE directory = CreateFileA(".", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = FlushFileBuffers(directory) != 0;
    CloseHandle(directory);
    return flushed;
}

bool held_by_another_process(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

HANDLE create_temp(const char* name, DWORD attributes) {
    for (unsigned n = 0; n < temp_attempts; ++n) {
        const int len = std::snprintf(temp_name, sizeof temp_name, ".%s.%u", name, n);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof temp_name) {
            break;
        }
        const HANDLE file = CreateFileA(temp_name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::FILE* begin_replacement(const char* name) {
    const DWORD earlier = GetFileAttributesA(name);
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (earlier != INVALID_FILE_ATTRIBUTES) {
        if ((earlier & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
            return nullptr;
        }
        if ((earlier & FILE_ATTRIBUTE_HIDDEN) != 0) {
            attributes = FILE_ATTRIBUTE_HIDDEN;
        }
    }
    const HANDLE file = create_temp(name, attributes);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        DeleteFileA(temp_name);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        _close(fd);
        DeleteFileA(temp_name);
    }
    return stream;
}

Finish finish_replacement(std::FILE* stream, const char* name) {
    // The error flag tells of a write that failed before the last one;
    // fflush, of the last buffer's; FlushFileBuffers, of the way to
    // storage. After those, closing has nothing left to write, and its
    // result tells nothing about the file's bytes.
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    const bool written = std::ferror(stream) == 0 && std::fflush(stream) == 0 && FlushFileBuffers(file) != 0;
    static_cast<void>(std::fclose(stream));
    if (!written) {
        DeleteFileA(temp_name);
        return Finish::write_failed;
    }
    for (unsigned attempt = 0; attempt < move_attempts; ++attempt) {
        if (MoveFileExA(temp_name, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return flush_directory() ? Finish::replaced : Finish::sync_failed;
        }
        const DWORD error = GetLastError();
        if (GetFileAttributesA(temp_name) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) {
            return Finish::sync_failed;
        }
        if (!held_by_another_process(error)) {
            break;
        }
        Sleep(move_pause_ms);
    }
    DeleteFileA(temp_name);
    return Finish::rename_failed;
}

}  // namespace logtable
