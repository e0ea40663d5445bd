// SPDX-License-Identifier: MIT
// Replacing a file as a whole on Windows.
//
// - Who may replace it: an earlier file with the read-only attribute, or a
//   directory of that name, is left alone.
// - The temporary file is created with CREATE_NEW under a new random name
//   (rand_s, from the system's random source), and held open without
//   delete sharing from its creation to its rename: while its run lives no
//   other process of the same system can open it to delete it. It gets the
//   hidden attribute when the earlier file has it; its other attributes
//   and its security are those of any new file in the directory.
// - Leftovers: a later run deletes a file of a temporary name only when it
//   has proven it a dead run's: opened without sharing (so no live run
//   holds it) and without following a reparse point, a file with one link,
//   neither a directory nor a reparse point, and its final path the
//   directory's with the name (Wine opens a symbolic link's target, whose
//   path then differs). It is then deleted through the handle that proved
//   it. Anything else is left alone. Its owner must be the running user
//   (or the owner the user's new files get): the calls that tell are in
//   advapi32.dll, which is loaded only when a candidate is found, so that
//   the program imports no more than KERNEL32.dll and msvcrt.dll. Runs
//   that don't
//   share their open files (Wine in two prefixes, Wine beside the native
//   program) can take a live run's file for a dead one's; that run then
//   fails its rename, since no other run takes the same name.
// - Under Wine every file that is looked at is opened (for reading, without
//   blocking, through a symbolic link), and FIFOs, devices and links to
//   them are listed as empty regular files: so there an empty file of a
//   temporary name is never opened, and is left alone. A run looks at no
//   more than max_candidates names of the temporary files' pattern, so
//   that names planted by the thousand cost a run little (Wine asks the
//   file system about each).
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
#define _CRT_RAND_S  // rand_s, from msvcrt.dll
#include <windows.h>
#include <aclapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "replace_file.hpp"
#include "temp_name.hpp"

namespace logtable {
namespace {

char temp_name[256];

// About a second in all, for a rename that finds the name held. Short
// pauses: another run holds the name only from its rename to its close.
constexpr unsigned rename_attempts = 1000;
constexpr DWORD rename_pause_ms = 1;

// Names drawn for one run before it gives up: with 64 random bits a
// second clash means a file system that reports every name as taken.
constexpr int create_attempts = 100;

// The names of the temporary files' pattern that one run looks at.
constexpr int max_candidates = 100;

// True under Wine, whose ntdll.dll exports its version.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool held_by_another_process(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

void delete_on_close(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The final path of what the handle is open on, or false when it does
// not fit.
bool final_path(HANDLE handle, char (&path)[MAX_PATH * 2]) {
    const DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED);
    return length > 0 && length < sizeof path;
}

// True when `file` is open on the directory's entry `entry` itself.
bool opened_as_named(HANDLE file, const char* directory, const char* entry) {
    char path[MAX_PATH * 2];
    if (!final_path(file, path)) {
        return false;
    }
    const std::size_t dir_length = std::strlen(directory);
    const bool at_root = dir_length > 0 && directory[dir_length - 1] == '\\';
    return std::strncmp(path, directory, dir_length) == 0 &&
           (at_root || path[dir_length] == '\\') &&
           std::strcmp(path + dir_length + (at_root ? 0 : 1), entry) == 0;
}

// A function of advapi32.dll by name, as type F; null when missing.
template <typename F>
F advapi32_function(HMODULE advapi32, const char* name) {
    // Through void (*)(): a cast that says the type is known.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(advapi32, name)));
}

// The running user and the owner that the user's new files get, read
// once, with the call that reads a file's owner and the one that compares.
struct Owners {
    alignas(8) char user[256] = {};   // TOKEN_USER
    alignas(8) char owner[256] = {};  // TOKEN_OWNER
    decltype(&GetSecurityInfo) security_info = nullptr;
    decltype(&EqualSid) equal_sid = nullptr;
};

bool read_owners(Owners& owners) {
    const HMODULE advapi32 = LoadLibraryA("advapi32.dll");
    if (advapi32 == nullptr) {
        return false;
    }
    const auto open_token = advapi32_function<decltype(&OpenProcessToken)>(advapi32, "OpenProcessToken");
    const auto token_information = advapi32_function<decltype(&GetTokenInformation)>(advapi32, "GetTokenInformation");
    owners.security_info = advapi32_function<decltype(&GetSecurityInfo)>(advapi32, "GetSecurityInfo");
    owners.equal_sid = advapi32_function<decltype(&EqualSid)>(advapi32, "EqualSid");
    HANDLE token = nullptr;
    if (open_token == nullptr || token_information == nullptr || owners.security_info == nullptr ||
        owners.equal_sid == nullptr || open_token(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return false;
    }
    DWORD size = 0;
    const bool read = token_information(token, TokenUser, owners.user, sizeof owners.user, &size) != 0 &&
                      token_information(token, TokenOwner, owners.owner, sizeof owners.owner, &size) != 0;
    CloseHandle(token);
    return read;
}

// True when the file open on `file` is owned by the running user.
bool owned_by_running_user(HANDLE file) {
    static Owners owners;
    static const bool known = read_owners(owners);
    if (!known) {
        return false;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (owners.security_info(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                             &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool own = owners.equal_sid(owner, reinterpret_cast<TOKEN_USER*>(owners.user)->User.Sid) != 0 ||
                     owners.equal_sid(owner, reinterpret_cast<TOKEN_OWNER*>(owners.owner)->Owner) != 0;
    LocalFree(descriptor);
    return own;
}

// Deletes `entry` if it is proven a dead run's temporary file.
void remove_if_left_over(const char* entry, const char* directory) {
    const HANDLE file = CreateFileA(entry, DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) != 0 && info.nNumberOfLinks == 1 &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        opened_as_named(file, directory, entry) && owned_by_running_user(file)) {
        delete_on_close(file);
    }
    CloseHandle(file);
}

// The current directory's final path, for the leftovers' paths to be
// checked against.
bool current_directory_path(char (&path)[MAX_PATH * 2]) {
    const HANDLE directory = CreateFileA(".", FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool found = final_path(directory, path);
    CloseHandle(directory);
    return found;
}

void remove_leftovers(const char* name) {
    char pattern[sizeof temp_name];
    char directory[MAX_PATH * 2];
    if (std::snprintf(pattern, sizeof pattern, ".%s.*", name) >= static_cast<int>(sizeof pattern)) {
        return;
    }
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    bool have_directory = false;
    bool looked_for_directory = false;
    const bool wine = under_wine();
    int looked_at = 0;
    do {
        const bool empty = found.nFileSizeHigh == 0 && found.nFileSizeLow == 0;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            !(wine && empty) && is_temp_name(found.cFileName, name)) {
            if (!looked_for_directory) {
                have_directory = current_directory_path(directory);
                looked_for_directory = true;
            }
            if (have_directory) {
                remove_if_left_over(found.cFileName, directory);
            }
        }
    } while (++looked_at < max_candidates && FindNextFileA(search, &found) != 0);
    FindClose(search);
}

// 64 bits from the system's random source.
bool random_bits(std::uint64_t& bits) {
    unsigned int high = 0;
    unsigned int low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0) {
        return false;
    }
    bits = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}

HANDLE create_temp(const char* name, DWORD attributes) {
    for (int attempt = 0; attempt < create_attempts; ++attempt) {
        std::uint64_t bits = 0;
        if (!random_bits(bits) || !format_temp_name(temp_name, sizeof temp_name, name, bits)) {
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

// False when an earlier file of that name is read-only or a directory;
// else the attributes for the new file: hidden when the earlier one is.
bool may_replace(const char* name, DWORD& attributes) {
    const DWORD earlier = GetFileAttributesA(name);
    if (earlier == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    if ((earlier & FILE_ATTRIBUTE_HIDDEN) != 0) {
        attributes = FILE_ATTRIBUTE_HIDDEN;
    }
    return (earlier & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// The stream over the new temporary file; null, the file deleted, when
// it can't be had.
std::FILE* open_stream(HANDLE file) {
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

}  // namespace

std::FILE* begin_replacement(const char* name) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (!may_replace(name, attributes)) {
        return nullptr;
    }
    remove_leftovers(name);
    const HANDLE file = create_temp(name, attributes);
    return file == INVALID_HANDLE_VALUE ? nullptr : open_stream(file);
}

Outcome finish_replacement(std::FILE* stream, const char* name) {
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
        return Outcome::not_written;
    }
    if (!renamed) {
        return Outcome::not_created;
    }
    return flush_directory() ? Outcome::done : Outcome::not_synced;
}

}  // namespace logtable
