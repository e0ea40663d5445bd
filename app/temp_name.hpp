// SPDX-License-Identifier: MIT
// The names a replacement's temporary file may take: a dot, the file's
// name, a dot and a number below temp_name_count in decimal, without
// leading zeros (".logarithm.txt.0", ".logarithm.txt.1", ...). A run takes
// the first free one; one is in use while another run is under way, or
// left by a run that did not finish, which a later run removes.
#ifndef LOGTABLE_APP_TEMP_NAME_HPP
#define LOGTABLE_APP_TEMP_NAME_HPP

#include <cstddef>

namespace logtable {

inline constexpr unsigned temp_name_count = 1000;

// Writes the n-th temporary name for `name` into buffer; false when it
// does not fit.
bool format_temp_name(char* buffer, std::size_t size, const char* name, unsigned n);

// True when `entry` is one of the temporary names for `name`.
bool is_temp_name(const char* entry, const char* name);

}  // namespace logtable

#endif
