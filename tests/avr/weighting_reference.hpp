// SPDX-License-Identifier: MIT
// What the weighted levels must be, worked out here from the standard and
// the samples fed, not from the project's design: the A and C weightings'
// formulae with their poles and their 1 kHz normalisations, the class 1
// acceptance limits of each one-third-octave band, and the level of a
// block of samples from their own mean square.
#ifndef LOGTABLE_TESTS_AVR_WEIGHTING_REFERENCE_HPP
#define LOGTABLE_TESTS_AVR_WEIGHTING_REFERENCE_HPP

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace avrtest {

inline double a_weighting_db(double f) {
    const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    const double ff = f * f;
    const double ra = f4 * f4 * ff * ff / ((ff + f1 * f1) * std::sqrt((ff + f2 * f2) * (ff + f3 * f3)) * (ff + f4 * f4));
    return 20 * std::log10(ra) + 2.000;
}

inline double c_weighting_db(double f) {
    const double f1 = 20.598997, f4 = 12194.217;
    const double ff = f * f;
    return 20 * std::log10(f4 * f4 * ff / ((ff + f1 * f1) * (ff + f4 * f4))) + 0.062;
}

// A one-third-octave band: its name, and the class 1 acceptance limits
// of a weighting's response there (dB above and below the formula; an
// infinite lower limit where the standard sets none).
struct ClassOneBand {
    double nominal;
    double above;
    double below;
};

inline constexpr double no_limit = std::numeric_limits<double>::infinity();

inline constexpr std::array<ClassOneBand, 34> class_one_bands = {{
    {10, 3.5, no_limit}, {12.5, 3.0, no_limit}, {16, 2.5, 4.5}, {20, 2.5, 2.5},  {25, 2.5, 2.0},
    {31.5, 2.0, 2.0},    {40, 1.5, 1.5},        {50, 1.5, 1.5}, {63, 1.5, 1.5},  {80, 1.5, 1.5},
    {100, 1.5, 1.5},     {125, 1.5, 1.5},       {160, 1.5, 1.5}, {200, 1.4, 1.4}, {250, 1.4, 1.4},
    {315, 1.4, 1.4},     {400, 1.4, 1.4},       {500, 1.4, 1.4}, {630, 1.4, 1.4}, {800, 1.4, 1.4},
    {1000, 1.1, 1.1},    {1250, 1.4, 1.4},      {1600, 1.6, 1.6}, {2000, 1.6, 1.6}, {2500, 1.6, 1.6},
    {3150, 1.6, 1.6},    {4000, 1.6, 1.6},      {5000, 2.1, 2.1}, {6300, 2.1, 2.6}, {8000, 2.1, 3.1},
    {10000, 2.6, 3.6},   {12500, 3.0, 6.0},     {16000, 3.5, 17.0}, {20000, 4.0, no_limit},
}};

// The exact centre of band n (0 for 10 Hz): 1000 * 10^((n - 20) / 10).
inline double exact_centre(std::size_t n) { return 1000 * std::pow(10.0, (static_cast<double>(n) - 20) / 10); }

// 10 * log10 of the mean square of samples, in dB against a unit of 1.
inline double mean_square_db(const std::vector<double>& samples) {
    double sum = 0;
    for (const double s : samples) {
        sum += s * s;
    }
    return 10 * std::log10(sum / static_cast<double>(samples.size()));
}

}  // namespace avrtest

#endif
