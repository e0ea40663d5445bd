// SPDX-License-Identifier: MIT
// error_certificate [FIRST_DB0 LAST_DB0]: the worst error of log10lookup,
// log10precise and log10power over every input and every way of a short
// table 2, for every db0 from 1280 to 65535 (or those given), with where
// it is. The README's certificate is this report; a test checks the two
// agree.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "certificate.hpp"
#include "logtable/segment_plan.hpp"

namespace {

// A db0 written as a whole number in the accepted range, or 0.
int db0_of(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || !logtable::param_in_range(value)) {
        return 0;
    }
    return static_cast<int>(value);
}

bool print(const std::vector<error_certificate::Worst>& worst, int first, int last) {
    bool written = std::printf("every db0 from %d to %d\n", first, last) > 0 &&
                   std::printf("%-13s %-16s %-12s %-12s %-6s %-6s %s\n", "routine", "inputs", "worst dB", "at",
                               "db0", "dbmax", "levels") > 0;
    for (const error_certificate::Worst& w : worst) {
        const bool power = w.dbmax == 0;
        char inputs[32];
        char at[24];
        char dbmax[8];
        if (power) {
            std::snprintf(inputs, sizeof inputs, "p %" PRIu32 "..%" PRIu32, w.inputs.first, w.inputs.last);
        } else if (w.inputs.last == 65535) {
            std::snprintf(inputs, sizeof inputs, "x %" PRIu32 "..dbmax", w.inputs.first);
        } else {
            std::snprintf(inputs, sizeof inputs, "x %" PRIu32 "..%" PRIu32, w.inputs.first, w.inputs.last);
        }
        std::snprintf(at, sizeof at, "%s %" PRIu32, power ? "p" : "x", w.at);
        if (power) {
            std::snprintf(dbmax, sizeof dbmax, "any");
        } else {
            std::snprintf(dbmax, sizeof dbmax, "%d", w.dbmax);
        }
        written = written && std::printf("%-13s %-16s %+.5f     %-12s %-6d %-6s %" PRIu64 "\n", w.inputs.routine,
                                         inputs, static_cast<double>(w.error / 256), at, w.db0, dbmax, w.levels) > 0;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    int first = logtable::param_min;
    int last = logtable::param_max;
    if (argc == 3) {
        first = db0_of(argv[1]);
        last = db0_of(argv[2]);
    }
    if ((argc != 1 && argc != 3) || first == 0 || last == 0 || first > last) {
        std::fprintf(stderr, "usage: error_certificate [FIRST_DB0 LAST_DB0], each from %d to %d\n",
                     static_cast<int>(logtable::param_min), static_cast<int>(logtable::param_max));
        return 2;
    }
    const unsigned threads = std::thread::hardware_concurrency();
    const std::vector<error_certificate::Worst> worst = error_certificate::certify(first, last, threads);
    if (!print(worst, first, last) || std::fflush(stdout) != 0) {
        std::fputs("error_certificate: cannot write the report\n", stderr);
        return 1;
    }
    return 0;
}
