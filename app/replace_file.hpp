// SPDX-License-Identifier: MIT
// Replacing a file in the current directory as a whole. The new contents
// go to a temporary file beside it (temp_name.hpp gives its name), which
// is synced to storage and then takes the file's name in one rename; the
// rename is synced to storage too. At any moment, a crash of the machine
// included, the name holds either the earlier file or the whole new one.
// A replacement that fails before the rename leaves the earlier file as it
// was and removes its temporary file. Before it creates its own, a
// replacement removes the temporary files that it can prove were left by
// runs that did not finish, and nothing else. One replacement at a time
// per process. What each platform does beyond this is described in its
// file, replace_file_posix.cpp or replace_file_windows.cpp.
#ifndef LOGTABLE_APP_REPLACE_FILE_HPP
#define LOGTABLE_APP_REPLACE_FILE_HPP

#include <cstdio>

#include "outcomes.hpp"

namespace logtable {

// Opens a binary stream on a new temporary file for `name`. Null when the
// temporary file can't be created; when an earlier file of that name is
// one the running user may not write to (it is then left alone); on POSIX
// systems also when the current directory can't be opened (it is synced
// after the rename) or keeps every name it holds (append-only or
// immutable), or when the standard descriptors 0 to 2 are closed and
// can't be opened on /dev/null.
std::FILE* begin_replacement(const char* name);

// Checks that every byte written to the stream reached storage, closes
// it, renames the temporary file over `name` and puts the rename on
// storage. Outcome::done when `name` holds the new contents on storage;
// not_written when a byte did not reach storage and not_created when the
// rename failed, the temporary file removed in both cases; not_synced
// when `name` holds the new contents but the rename is not known to be on
// storage.
Outcome finish_replacement(std::FILE* stream, const char* name);

}  // namespace logtable

#endif
