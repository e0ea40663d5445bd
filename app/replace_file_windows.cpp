// SPDX-License-Identifier: MIT
// Replacing a file as a whole on Windows.
//
// - Who may replace it: an earlier file with the read-only attribute, or a
//   directory of that name, is left alone.
// - The temporary file is created with CREATE_NEW under the first free
//   temporary name, and held open without delete sharing from its
//   creation to its rename: while its run lives no other process can
//   delete it. So a later run deletes every file of a temporary name it
//   can: what runs that were ended from outside left (a console's Ctrl-C
//   ends the program without cleaning up), never a live run's. It gets
//   the hidden attribute when the earlier file has it; its other
//   attributes and its security are those of any new file in the
//   directory.
// - FlushFileBuffers puts it on storage; it is then renamed through its
//   own handle, which no other process can open meanwhile (MoveFileEx
//   would have to open it again, and can't). The handle is opened with
//   write-through, so the rename, like MoveFileEx's with
//   MOVEFILE_WRITE_THROUGH, returns once it is on storage; the directory
//   is flushed after it too, since Wine on Linux passes write-through on
//   to no rename but passes a directory's flush on as an fsync. While
//   another process holds the name (a concurrent run's rename, a reader),
//   the rename fails with a sharing or access error, so it is tried
//   again, for about a second.
// - A failure before the rename deletes the file through its handle.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "replace_file.hpp"
#include "temp_name.hpp"

namespace logtable {
namespace {

char temp_name[256];

// About a second in all, for a rename that finds the name held. Short
// pauses: another run holds the name only from its rename to its close.
constexpr unsigned rename_attempts = 1000;
constexpr DWORD rename_pause_ms = 1;

bool held_by_another_process(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// Deletes what dead runs left: a live run's file can't be deleted.
void remove_leftovers(const char* name) {
    char pattern[sizeof temp_name];
    if (std::snprintf(pattern, sizeof pattern, ".%s.*", name) >= static_cast<int>(sizeof pattern)) {
        return;
    }
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && is_temp_name(found.cFileName, name)) {
            DeleteFileA(found.cFileName);
        }
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
}

HANDLE create_temp(const char* name, DWORD attributes) {
    for (unsigned n = 0; n < temp_name_count; ++n) {
        if (!format_temp_name(temp_name, sizeof temp_name, name, n)) {
            break;
        }
        const HANDLE file = CreateFileA(temp_name, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                        attributes | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

void delete_on_close(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames the open file to `name` in its directory, replacing a file of
// that name.
bool rename_open_file(HANDLE file, const char* name) {
    struct {
        FILE_RENAME_INFO info;
        WCHAR rest_of_name[MAX_PATH];
    } rename = {};
    const int chars = MultiByteToWideChar(CP_ACP, 0, name, -1, rename.info.FileName, MAX_PATH);
    if (chars <= 1) {
        return false;
    }
    rename.info.ReplaceIfExists = TRUE;
    rename.info.FileNameLength = static_cast<DWORD>(static_cast<std::size_t>(chars - 1) * sizeof(WCHAR));
    for (unsigned attempt = 0; attempt < rename_attempts; ++attempt) {
        if (SetFileInformationByHandle(file, FileRenameInfo, &rename, sizeof rename) != 0) {
            return true;
        }
        if (!held_by_another_process(GetLastError())) {
            break;
        }
        Sleep(rename_pause_ms);
    }
    return false;
}

// Flushes the current directory, for a rename that was made in it.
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
    remove_leftovers(name);
    const HANDLE file = create_temp(name, attributes);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        delete_on_close(file);
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        delete_on_close(file);
        _close(fd);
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
    const bool renamed = written && rename_open_file(file, name);
    if (!renamed) {
        delete_on_close(file);
    }
    // Closed at once: the file, now under the name, is open without any
    // sharing until then, so another run's rename over it would have to
    // wait.
    static_cast<void>(std::fclose(stream));
    if (!written) {
        return Finish::write_failed;
    }
    if (!renamed) {
        return Finish::rename_failed;
    }
    return flush_directory() ? Finish::replaced : Finish::sync_failed;
}

}  // namespace logtable
