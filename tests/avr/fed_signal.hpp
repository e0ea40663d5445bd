// SPDX-License-Identifier: MIT
// The signal that adc_feed puts on ADC0, from its description on the
// command line, and the same for the tests that check what the firmware
// made of it: a list of parts, each a number of 10-bit ADC codes,
//   silence:N              N codes of mid-scale, 512
//   tone:DB:PERIOD:N       N codes of a sine around 511.5 with a period of
//                          PERIOD codes and its peak DB below full scale
//                          (511.5 codes), rounded to the nearest code
//   pink:DB:N:SEED         N codes of pink noise around 511.5 whose RMS is
//                          DB below a full-scale sine's, rounded to the
//                          nearest code and held within 0 to 1023: the sum
//                          of 16 rows of white noise, row k drawn again
//                          at each sample whose number ends in k zero
//                          bits (every 2^(k+1) samples), and one drawn
//                          every sample, from a 32-bit xorshift seeded
//                          with SEED
#ifndef LOGTABLE_TESTS_AVR_FED_SIGNAL_HPP
#define LOGTABLE_TESTS_AVR_FED_SIGNAL_HPP

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace avrtest {

// The codes of the parts, or nothing where one is not a part as above.
inline std::optional<std::vector<std::uint16_t>> fed_signal(const std::vector<std::string>& parts) {
    std::vector<std::uint16_t> codes;
    for (const std::string& part : parts) {
        const char* p = part.c_str();
        char* end = nullptr;
        if (part.rfind("silence:", 0) == 0) {
            const long n = std::strtol(p + 8, &end, 10);
            if (*end != '\0' || n <= 0) {
                return std::nullopt;
            }
            codes.insert(codes.end(), static_cast<std::size_t>(n), 512);
        } else if (part.rfind("tone:", 0) == 0) {
            const double db = std::strtod(p + 5, &end);
            if (*end != ':') {
                return std::nullopt;
            }
            const long period = std::strtol(end + 1, &end, 10);
            if (*end != ':' || period < 2) {
                return std::nullopt;
            }
            const long n = std::strtol(end + 1, &end, 10);
            if (*end != '\0' || n <= 0 || db > 0) {
                return std::nullopt;
            }
            const double amplitude = 511.5 * std::pow(10.0, db / 20);
            const double pi = std::acos(-1.0);
            for (long i = 0; i < n; ++i) {
                const double phase = 2 * pi * static_cast<double>(i % period) / static_cast<double>(period);
                codes.push_back(static_cast<std::uint16_t>(std::lround(511.5 + amplitude * std::sin(phase))));
            }
        } else if (part.rfind("pink:", 0) == 0) {
            const double db = std::strtod(p + 5, &end);
            if (*end != ':') {
                return std::nullopt;
            }
            const long n = std::strtol(end + 1, &end, 10);
            if (*end != ':' || n <= 0 || db > 0) {
                return std::nullopt;
            }
            const unsigned long seed = std::strtoul(end + 1, &end, 10);
            if (*end != '\0' || seed == 0 || seed > 0xFFFFFFFFUL) {
                return std::nullopt;
            }
            std::uint32_t state = static_cast<std::uint32_t>(seed);
            const auto white = [&state] {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                return static_cast<double>(state) / 4294967296.0 - 0.5;
            };
            double rows[16] = {};
            for (double& row : rows) {
                row = white();
            }
            std::vector<double> noise;
            double sum = 0;
            for (long i = 0; i < n; ++i) {
                if (i > 0) {
                    int k = 0;
                    while (k < 15 && ((i >> k) & 1) == 0) {
                        ++k;
                    }
                    rows[k] = white();
                }
                double v = white();
                for (const double row : rows) {
                    v += row;
                }
                noise.push_back(v);
                sum += v;
            }
            const double mean = sum / static_cast<double>(n);
            double squares = 0;
            for (double& v : noise) {
                v -= mean;
                squares += v * v;
            }
            const double scale = 511.5 * std::pow(10.0, db / 20) / std::sqrt(2.0) / std::sqrt(squares / static_cast<double>(n));
            for (const double v : noise) {
                const long code = std::lround(511.5 + scale * v);
                codes.push_back(static_cast<std::uint16_t>(code < 0 ? 0 : code > 1023 ? 1023 : code));
            }
        } else {
            return std::nullopt;
        }
    }
    return codes;
}

}  // namespace avrtest

#endif
