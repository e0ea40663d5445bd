// SPDX-License-Identifier: MIT
// precise_constants: searches log10precise's constants over every db0 and
// prints, for each way, the constant and the worst error with it and with
// its neighbour, in dB. log10precise.S holds the constants it chose; the
// test precise_constants_test checks that they are still those.
#include <cstdio>
#include <thread>

#include "search.hpp"

namespace {

const char* read_text(const precise_constants::Way& way) {
    switch (way.read) {
        case precise_constants::Read::table0_entry: return "table 0's entry at 2x";
        case precise_constants::Read::table1_entry: return "table 1's entry at 16x";
        case precise_constants::Read::table2_entry: return "table 2's entry at 256x";
        case precise_constants::Read::table1_shifted: return "table 1 at x << shift";
        case precise_constants::Read::table2_halfway: return "table 2 at 128x, halfway";
    }
    return "";
}

}  // namespace

int main() {
    const unsigned threads = std::thread::hardware_concurrency();
    const auto choices = precise_constants::search(threads == 0 ? 1 : threads);
    bool written = std::printf("constant       c  x             read on                   shift    r  worst dB  "
                               "(other c: worst dB)\n") > 0;
    for (const precise_constants::Choice& c : choices) {
        written = written &&
                  std::printf("%-6s  %6d  %5d..%-5d  %-24s  %5d  %3d  %.5f   (%d: %.5f)\n",
                              c.way.name[0] == '\0' ? "-" : c.way.name, c.constant, c.way.first_x, c.way.last_x,
                              read_text(c.way), c.way.shift, c.way.rounding,
                              static_cast<double>(c.worst / 256), c.other,
                              static_cast<double>(c.other_worst / 256)) > 0;
    }
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("precise_constants: cannot write the report\n", stderr);
        return 1;
    }
    return 0;
}
