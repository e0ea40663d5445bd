// SPDX-License-Identifier: MIT
// Conversion and validation of the two command-line parameters.
#ifndef LOGTABLE_APP_ARGUMENTS_HPP
#define LOGTABLE_APP_ARGUMENTS_HPP

#include <cstdint>
#include <optional>

#include "outcomes.hpp"
#include "logtable/segment_plan.hpp"

namespace logtable {

// Reads a decimal integer the way "%d" does: leading white space is
// skipped, one optional sign is taken, then digits up to the first
// non-digit; whatever follows is ignored. Empty when there is no digit.
// Values beyond the 32-bit range come back clamped to +-2^32, so that they
// stay out of any 32-bit range check however many digits they have.
std::optional<std::int64_t> convert_decimal(const char* text);

inline constexpr std::int64_t conversion_limit = std::int64_t{1} << 32;

struct Validation {
    Outcome outcome;                    // done exactly when params is set
    std::optional<TableParams> params;
};

// Checks the arguments (program name excluded) in order: their count,
// then db0 (conversion, range), then dbmax (conversion, range).
Validation validate_arguments(int count, const char* const* args);

}  // namespace logtable

#endif
