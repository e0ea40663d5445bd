// SPDX-License-Identifier: MIT
// Replacing a file in the current directory as a whole. The new contents
// go to a temporary file beside it (a dot, the name, a dot and a number),
// which is synced to storage and then takes the file's name in one rename;
// the rename is synced to storage too. At any moment, a crash of the
// machine included, the name holds either the earlier file or the whole
// new one. A replacement that fails before the rename leaves the earlier
// file as it was and removes its temporary file. One replacement at a time
// per process. What each platform does beyond this is described in its
// file, replace_file_posix.cpp or replace_file_windows.cpp.
#ifndef LOGTABLE_APP_REPLACE_FILE_HPP
#define LOGTABLE_APP_REPLACE_FILE_HPP

#include <cstdio>

namespace logtable {

// Opens a binary stream on a new temporary file for `name`. Null when it
// can't be created, when an earlier file of that name is one the running
// user may not write to (it is then left alone), when the directory could
// not be synced or a temporary file not be removed there, or, on POSIX
// systems, when the standard descriptors 0 to 2 are closed and can't be
// opened on /dev/null.
std::FILE* begin_replacement(const char* name);

enum class Finish {
    replaced,       // `name` now holds the new contents
    write_failed,   // not every byte reached storage; temporary file removed
    rename_failed,  // `name` could not be replaced; temporary file removed
    sync_failed,    // `name` holds the new contents, but the rename is not known to be on storage
};

// Checks that every byte written to the stream reached storage, closes
// it, renames the temporary file over `name` and puts the rename on
// storage.
Finish finish_replacement(std::FILE* stream, const char* name);

}  // namespace logtable

#endif
