// SPDX-License-Identifier: MIT
#include "temp_name.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace logtable {

bool format_temp_name(char* buffer, std::size_t size, const char* name, std::uint64_t bits) {
    // Padded with zeros to 16 digits, since is_temp_name takes no shorter suffix: bits of 0x2a end
    // the name in fourteen zeros and "2a".
    const int len = std::snprintf(buffer, size, ".%s.%016" PRIx64, name, bits);
    // A len equal to size already means a cut name, as the terminator needs a byte too.
    return len >= 0 && static_cast<std::size_t>(len) < size;
}

bool is_temp_name(const char* entry, const char* name) {
    const std::size_t name_len = std::strlen(name);
    // The order keeps the reads inside entry: its byte at name_len + 1 is read only once the name
    // before it has matched.
    if (entry[0] != '.' || std::strncmp(entry + 1, name, name_len) != 0 || entry[name_len + 1] != '.') {
        return false;
    }
    const char* suffix = entry + name_len + 2;
    for (std::size_t i = 0; i < temp_suffix_digits; ++i) {
        const char c = suffix[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;  // the end of the name among them
        }
    }
    return suffix[temp_suffix_digits] == '\0';
}

}  // namespace logtable
