// SPDX-License-Identifier: MIT
// The names a replacement's temporary file takes: a dot, the file's name,
// a dot and temp_suffix_digits lower-case hexadecimal digits of 64 bits
// from the system's random source (".logarithm.txt.3f9c0a7e5b21d846").
// No other run takes the same name or can tell it in advance: a run whose
// file was removed by another (one that could not see the file was in
// use) finds its name gone and fails, instead of renaming a file of the
// other run's; and files planted at such names leave all the others free.
#ifndef LOGTABLE_APP_TEMP_NAME_HPP
#define LOGTABLE_APP_TEMP_NAME_HPP

#include <cstddef>
#include <cstdint>

namespace logtable {

inline constexpr std::size_t temp_suffix_digits = 16;

// Writes the temporary name for `name` made of `bits` into buffer; false
// when it does not fit.
bool format_temp_name(char* buffer, std::size_t size, const char* name, std::uint64_t bits);

// True when `entry` is a temporary name for `name`: exactly
// temp_suffix_digits digits, each 0-9 or a-f.
bool is_temp_name(const char* entry, const char* name);

}  // namespace logtable

#endif
