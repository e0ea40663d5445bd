// SPDX-License-Identifier: MIT
#include "temp_name.hpp"

#include <cstdio>
#include <cstring>

namespace logtable {

bool format_temp_name(char* buffer, std::size_t size, const char* name, unsigned n) {
    const int len = std::snprintf(buffer, size, ".%s.%u", name, n);
    // snprintf returns the full length without the NUL, so a result equal to size already means a
    // cut-off name.
    return len >= 0 && static_cast<std::size_t>(len) < size;
}

bool is_temp_name(const char* entry, const char* name) {
    const std::size_t name_len = std::strlen(name);
    // strncmp differs at an early end of entry, so the byte after the name is read only where it
    // exists.
    if (entry[0] != '.' || std::strncmp(entry + 1, name, name_len) != 0 || entry[name_len + 1] != '.') {
        return false;
    }
    const char* digits = entry + name_len + 2;
    if (digits[0] == '\0' || (digits[0] == '0' && digits[1] != '\0')) {
        return false;
    }
    unsigned n = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        // Testing n before multiplying keeps it at 9999 or less however long the run; 1000 itself
        // fails at the return.
        if (*c < '0' || *c > '9' || n >= temp_name_count) {
            return false;
        }
        n = n * 10 + static_cast<unsigned>(*c - '0');
    }
    return n < temp_name_count;
}

}  // namespace logtable
