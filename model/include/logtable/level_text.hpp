// SPDX-License-Identifier: MIT
// A level in 8.8 dB as decimal text with two decimals, as the AVR routine
// log10text (examples/avr, examples/avr-gcc) writes it: the same characters
// for every one of the 65,536 levels, so that a firmware project can check
// the levels it prints on a PC.
#ifndef LOGTABLE_LEVEL_TEXT_HPP
#define LOGTABLE_LEVEL_TEXT_HPP

#include <array>
#include <cstdint>

namespace logtable {

// "-128.00" and the NUL after it.
inline constexpr int level_text_capacity = 8;

struct LevelText {
    std::array<char, level_text_capacity> chars;  // the text, then a NUL
    int length;                                   // 4 ("0.00") to 7 ("-128.00")
};

// level / 256 dB rounded to the nearest hundredth, halves up (toward plus
// infinity, as the lookup rounds its interpolation): n = floor((100 * level
// + 128) / 256) hundredths. Written as n is: a minus sign only when n is
// below zero (level -1 gives "0.00"), the whole dB without leading zeros,
// a point, two digits. From "-128.00" (-32768) to "128.00" (32767).
LevelText log10text(std::int16_t level);

}  // namespace logtable

#endif
