// Host model of the lookup routines in examples/avr (with and without the
// multiplier, which agree): the level of a 16-bit x in 8.8 dB, interpolated
// between the table entries that the generator computes. Written from the
// routines' documented arithmetic, not from their instructions.
#ifndef LOGTABLE_TESTS_AVR_LOOKUP_MODEL_HPP
#define LOGTABLE_TESTS_AVR_LOOKUP_MODEL_HPP

#include <array>
#include <ostream>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace avrtest {

// The entry values of the three tables, in ascending x, and dbmax.
struct Tables {
    std::array<std::vector<int>, 3> entries;
    int dbmax;
};

Tables tables_for(const logtable::TableParams& params);

// The table that serves x, its first x and the number of fraction bits
// of x in it.
struct Segment {
    int table;
    int first_x;
    int fraction_bits;
};

Segment segment_of(int x);

// y = e0 + floor((e1 - e0) * t / 2^f + 1/2), where x lies t / 2^f of the
// way from the entry e0 below it to the next entry e1; x above dbmax is
// read as dbmax. The difference e1 - e0 of real tables stays far inside
// 0..32767, where the routines' signed and unsigned readings of it agree.
int model_level(const Tables& tables, int x);

}  // namespace avrtest

namespace logtable {
// Names the pair in test failure messages.
void PrintTo(const TableParams& params, std::ostream* out);
}  // namespace logtable

#endif
