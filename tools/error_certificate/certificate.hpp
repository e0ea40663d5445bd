// SPDX-License-Identifier: MIT
// The error certificate of the lookup routines: the worst error of
// log10lookup, log10precise and log10power against the exact level, over
// every input, every db0 and every way that a short table 2 sends an x
// along, from their host models (the portable C, which the simulated tests
// hold the AVR routines to for every input). HACKING.md argues why these
// inputs cover every pair.
#ifndef LOGTABLE_TOOLS_ERROR_CERTIFICATE_CERTIFICATE_HPP
#define LOGTABLE_TOOLS_ERROR_CERTIFICATE_CERTIFICATE_HPP

#include <cstdint>
#include <vector>

namespace error_certificate {

// A routine and a stretch of its inputs: x from first to last (last 65535
// stands for "up to dbmax"), or p from first to last for log10power.
struct Inputs {
    const char* routine;
    std::uint32_t first;
    std::uint32_t last;
};

// The stretches reported, in order: each lookup in table 0's, table 1's
// and table 2's x, then every p of log10power.
const std::vector<Inputs>& stretches();

// The worst error over one stretch and where it is. dbmax is that of the
// table that reads the input so (65535 for every x from 256 up, which
// every dbmax that reaches x reads alike; 32512 or 1280 for the other
// ways of the x below 256); 0 for log10power, whose level does not depend
// on dbmax.
struct Worst {
    Inputs inputs;
    long double error = 0;  // level less exact level, in units (1/256 dB)
    std::uint32_t at = 0;   // x, or p
    int db0 = 0;
    int dbmax = 0;
    std::uint64_t levels = 0;  // levels compared
};

// The worst of every stretch over the db0 from first_db0 to last_db0,
// shared out among threads. Of two inputs that err alike, the one with
// the lower db0, then the lower input, whatever the threads' order.
std::vector<Worst> certify(int first_db0, int last_db0, unsigned threads);

}  // namespace error_certificate

#endif
