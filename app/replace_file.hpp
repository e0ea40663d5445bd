// Replacing a file as a whole: the new contents go to a temporary file
// beside it, which takes the file's name in one rename once it is
// complete. At any moment the name holds either the earlier file or the
// whole new one; a failed run leaves the earlier file as it was.
#ifndef LOGTABLE_APP_REPLACE_FILE_HPP
#define LOGTABLE_APP_REPLACE_FILE_HPP

#include <cstdio>

namespace logtable {

struct Replacement {
    std::FILE* stream = nullptr;  // binary, open for writing
    char temp_name[64] = {};      // "." name "." and a unique suffix
};

// Creates the temporary file in the current directory, for the file
// `name`, and opens it as a binary stream. False when it can't be
// created. It has the permission bits of the regular file it is to
// replace, or the usual ones less the umask. Until the replacement is
// finished, an interrupt (SIGINT, SIGTERM, SIGHUP) removes it before ending
// the program, and a file-size limit makes a write fail instead of killing
// the program.
bool begin_replacement(Replacement& r, const char* name);

enum class Finish {
    replaced,       // `name` now holds the new contents
    write_failed,   // flushing or closing failed; temporary file removed
    rename_failed,  // `name` could not be replaced; temporary file removed
};

// Flushes and closes the stream, checking each step, and then renames the
// temporary file over `name`.
Finish finish_replacement(Replacement& r, const char* name);

}  // namespace logtable

#endif
