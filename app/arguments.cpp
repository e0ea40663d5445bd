// SPDX-License-Identifier: MIT
#include "arguments.hpp"

namespace logtable {
namespace {

// Compares characters directly, so the result does not depend on the locale and a negative char is
// harmless. The terminating null does not match, which ends the skipping loop.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> convert_decimal(const char* text) {
    const char* p = text;
    while (is_space(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // Keeps "", "-" and "+-5" apart from a real zero.
    if (!is_digit(*p)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; is_digit(*p); ++p) {
        // Checked before multiplying, so value stays below 2^32 * 10 and can't overflow; further
        // digits are passed over.
        if (value < conversion_limit) {
            value = value * 10 + (*p - '0');
        }
    }
    // The last step taken may overshoot: "9999999999" reaches 9999999999 and becomes 4294967296.
    if (value > conversion_limit) {
        value = conversion_limit;
    }
    return negative ? -value : value;
}

Validation validate_arguments(int count, const char* const* args) {
    // Must come before args[0] and args[1] are read.
    if (count != 2) {
        return {Outcome::bad_count, {}};
    }
    const std::optional<std::int64_t> db0 = convert_decimal(args[0]);
    if (!db0) {
        return {Outcome::db0_not_number, {}};
    }
    if (!param_in_range(*db0)) {
        return {Outcome::db0_out_of_range, {}};
    }
    const std::optional<std::int64_t> dbmax = convert_decimal(args[1]);
    if (!dbmax) {
        return {Outcome::dbmax_not_number, {}};
    }
    // db0 is in range by now, so an empty result means dbmax is not.
    const std::optional<TableParams> params = make_params(*db0, *dbmax);
    if (!params) {
        return {Outcome::dbmax_out_of_range, {}};
    }
    return {Outcome::done, params};
}

}  // namespace logtable
