// The platform's calls behind replace_file.cpp: the temporary file is
// created, renamed over the file it replaces, or removed.
#ifndef LOGTABLE_APP_TEMP_FILE_HPP
#define LOGTABLE_APP_TEMP_FILE_HPP

#include "replace_file.hpp"

namespace logtable::platform {

// Creates r.temp_name exclusively, beside `name`, and opens r.stream on it.
bool create_temp(Replacement& r, const char* name);

// Renames r.temp_name over `name` in one step.
bool rename_temp(const Replacement& r, const char* name);

// Removes r.temp_name after a failure. Should that fail too, the status
// already tells of the failure, and what is left is not named as the file
// it was to replace.
void remove_temp(const Replacement& r);

}  // namespace logtable::platform

#endif
