// SPDX-License-Identifier: MIT
// Division rounding toward minus infinity, as the routines' arithmetic
// shift right rounds a signed value; for a positive divisor. Internal to
// the model library.
#ifndef LOGTABLE_MODEL_SRC_FLOOR_DIV_HPP
#define LOGTABLE_MODEL_SRC_FLOOR_DIV_HPP

#include <cstdint>

namespace logtable::detail {

constexpr std::int32_t floor_div(std::int32_t num, std::int32_t den) {
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

}  // namespace logtable::detail

#endif
