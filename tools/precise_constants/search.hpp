// SPDX-License-Identifier: MIT
// The search that chooses log10precise's constants: for each way of the
// routine that moves x by whole octaves, the whole number of units c that
// it adds back, chosen so that the worst error of the way, over every x it
// serves and every db0 from 1280 to 65535, is the least for the rounding r
// that the routine uses there.
#ifndef LOGTABLE_TOOLS_PRECISE_CONSTANTS_SEARCH_HPP
#define LOGTABLE_TOOLS_PRECISE_CONSTANTS_SEARCH_HPP

#include <vector>

namespace precise_constants {

// Where a way reads x: on the entry at 2x of table 0, 16x of table 1 or
// 256x of table 2; on table 1 at x << shift; or on table 2 at 128x, on an
// entry or halfway between two.
enum class Read { table0_entry, table1_entry, table2_entry, table1_shifted, table2_halfway };

struct Way {
    const char* name;  // the routine's name for its constant ("" where it adds none)
    Read read;
    int shift;     // table1_shifted: x << shift lies in 8192..16383
    int rounding;  // r: the level is e0 + floor((d * t + r) / 256) + c
    int first_x;
    int last_x;
};

// The ways, each with every x that some dbmax sends along it.
const std::vector<Way>& ways();

// For one way: the errors of the level without c, in units, at their
// lowest and highest over every x and db0; the c chosen, the worst error
// with it and with the whole number on its other side, in units.
struct Choice {
    Way way;
    long double lowest;
    long double highest;
    int constant;
    long double worst;
    int other;
    long double other_worst;
};

// Every way's choice, the db0 shared out among threads.
std::vector<Choice> search(unsigned threads);

}  // namespace precise_constants

#endif
