// SPDX-License-Identifier: MIT
// weighting_coefficients: with no argument, the text of
// firmware/avr-gcc/meter_weighting_rates.h; with sample rates (whole
// numbers from 8000 to 48000), the initialiser of meter_weighting's
// coefficients for each, one a line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "header.hpp"

int main(int argc, char** argv) {
    if (argc == 1) {
        const std::string text = weighting_coefficients::rates_header(weighting_coefficients::common_rates());
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long rate = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || end == argv[i] || rate < 8000 || rate > 48000) {
            std::fprintf(stderr, "weighting_coefficients: %s is no rate from 8000 to 48000\n", argv[i]);
            return 2;
        }
        const std::string line =
            std::to_string(rate) + " " + weighting_coefficients::initialiser(logtable::weighting_for(double(rate))) + "\n";
        if (std::fputs(line.c_str(), stdout) < 0) {
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
