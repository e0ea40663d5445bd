// SPDX-License-Identifier: MIT
// The A and C weightings of meter_weighting (firmware/avr-gcc) computed on
// the host, sample for sample, and the design of their coefficients for
// a sample rate: the weights of the sections, the two low passes tuned to
// follow the standard's formulae up to a third of the rate, and the level
// offsets that put the formulae's 0 dB at 1 kHz.
#ifndef LOGTABLE_WEIGHTING_HPP
#define LOGTABLE_WEIGHTING_HPP

#include <array>
#include <cstdint>
#include <vector>

namespace logtable {

// struct meter_weighting_coefficients: weights are fractions of 65536,
// offsets 8.8 dB.
struct WeightingCoefficients {
    std::uint16_t high_pass_20 = 0;
    std::uint16_t high_pass_108 = 0;
    std::uint16_t high_pass_738 = 0;
    std::array<std::uint16_t, 2> low_pass{};
    std::int16_t a_offset = 0;
    std::int16_t c_offset = 0;
};

// struct meter_weighting, from silence.
struct Weighting {
    std::array<std::int32_t, 4> high{};
    std::array<std::int16_t, 2> low{};
    std::array<std::uint16_t, 2> low_fraction{};
    std::int16_t c = 0;
    std::int16_t a = 0;
    WeightingCoefficients k;
};

// One sample in: w.c and w.a are its weighted samples, as on the part.
void update(Weighting& w, std::int16_t sample);

enum class Curve { a, c };

// The standard's weighting in dB at a frequency in Hz (A1000 and C1000
// put it at 0.00 dB at 1 kHz to two decimals).
double weighting_formula_db(Curve curve, double frequency);

// The gain of the weighted samples against the input in dB, from the
// coefficients' weights (the offsets left out), at a frequency in Hz.
double weighting_gain_db(const WeightingCoefficients& k, Curve curve, double frequency, double samples_per_second);

// The one-third-octave bands from 10 Hz to 20 kHz: the centre's name
// (10, 12.5, 16, ... 20000) and its exact frequency, 1000 * 10^(n / 10).
struct Band {
    double nominal;
    double exact;
};
std::vector<Band> third_octave_bands();

// The bands that the weighting follows the formulae in at a rate: from
// 20 Hz up to the highest whose name is below a third of the rate.
std::vector<Band> weighted_bands(double samples_per_second);

// The coefficients for a rate from 8000 to 48000 samples a second.
WeightingCoefficients weighting_for(double samples_per_second);

}  // namespace logtable

#endif
