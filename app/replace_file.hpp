// SPDX-License-Identifier: MIT
// Replacing a file in the current directory as a whole. The new contents
// go to a temporary file beside it (a dot, the name, a dot and a number),
// which is synced to storage and then takes the file's name in one rename.
// At any moment, a crash of the machine included, the name holds either
// the earlier file or the whole new one; a replacement that fails leaves
// the earlier file as it was and removes its temporary file. One
// replacement at a time per process. What each platform does beyond this
// is described in its file, replace_file_posix.cpp or
// replace_file_windows.cpp.
#ifndef LOGTABLE_APP_REPLACE_FILE_HPP
#define LOGTABLE_APP_REPLACE_FILE_HPP

#include <cstdio>

namespace logtable {

// Opens a binary stream on a new temporary file for `name`. Null when it
// can't be created, or when an earlier file of that name is one the
// running user may not write to, which is then left alone.
std::FILE* begin_replacement(const char* name);

enum class Finish {
    replaced,       // `name` now holds the new contents
    write_failed,   // not every byte reached storage; temporary file removed
    rename_failed,  // `name` could not be replaced; temporary file removed
};

// Checks that every byte written to the stream reached storage, closes
// it, and renames the temporary file over `name`.
Finish finish_replacement(std::FILE* stream, const char* name);

}  // namespace logtable

#endif
