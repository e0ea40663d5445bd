// SPDX-License-Identifier: MIT
// Which of the three tables serves an x, written from the table design
// (steps 2, 16 and 256; tables 1 and 2 begin at 64 and 1280) rather than
// taken from the segment plan, for the tests that check the lookup.
#ifndef LOGTABLE_TESTS_AVR_TABLE_OF_X_HPP
#define LOGTABLE_TESTS_AVR_TABLE_OF_X_HPP

namespace avrtest {

// The table, its first x and the number of fraction bits of x in it.
struct Segment {
    int table;
    int first_x;
    int fraction_bits;
};

inline Segment segment_of(int x) {
    if (x < 64) {
        return {0, 0, 1};
    }
    if (x < 1280) {
        return {1, 64, 4};
    }
    return {2, 1280, 8};
}

}  // namespace avrtest

#endif
