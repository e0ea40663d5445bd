// SPDX-License-Identifier: MIT
#include "logtable/level_text.hpp"

#include <cstddef>

namespace logtable {

// Works in whole hundredths with halves rounded up: 32 is 12.5 hundredths and gives "0.13", while
// -32 gives "-0.12".
LevelText log10text(std::int16_t level) {
    // At most 100 * 32767 + 128 in magnitude: well inside int.
    const int scaled = 100 * level + 128;
    const int hundredths = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);  // floor
    const int magnitude = hundredths < 0 ? -hundredths : hundredths;
    const int whole = magnitude / 100;

    LevelText text{};
    std::size_t n = 0;
    // The sign comes from the rounded value, so level -1 (scaled 28, hundredths 0) prints "0.00"
    // without a minus, while -2 prints "-0.01".
    if (hundredths < 0) {
        text.chars[n++] = '-';
    }
    if (whole >= 100) {
        text.chars[n++] = static_cast<char>('0' + whole / 100);
    }
    if (whole >= 10) {
        text.chars[n++] = static_cast<char>('0' + whole / 10 % 10);
    }
    text.chars[n++] = static_cast<char>('0' + whole % 10);
    text.chars[n++] = '.';
    text.chars[n++] = static_cast<char>('0' + magnitude / 10 % 10);
    text.chars[n++] = static_cast<char>('0' + magnitude % 10);
    // The longest text fills indexes 0 to 6, which leaves the last one for the NUL.
    text.chars[n] = '\0';
    text.length = static_cast<int>(n);
    return text;
}

}  // namespace logtable
