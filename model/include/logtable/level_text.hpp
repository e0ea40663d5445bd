// SPDX-License-Identifier: MIT
// A level in 8.8 dB as decimal text with two decimals, as the AVR routine
// log10text (firmware/avr, firmware/avr-gcc) writes it: the same characters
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

// The text of level / 256 dB, rounded to hundredths by the rule of
// firmware/avr/README.md ("Levels as text"): from "-128.00" (-32768) to
// "128.00" (32767).
LevelText log10text(std::int16_t level);

}  // namespace logtable

#endif
