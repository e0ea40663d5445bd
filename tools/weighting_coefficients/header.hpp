// SPDX-License-Identifier: MIT
// The text of firmware/avr-gcc/meter_weighting_rates.h: the coefficients
// of meter_weighting for the common sample rates, as initialisers.
#ifndef WEIGHTING_COEFFICIENTS_HEADER_HPP
#define WEIGHTING_COEFFICIENTS_HEADER_HPP

#include <string>
#include <vector>

#include "logtable/weighting.hpp"

namespace weighting_coefficients {

// The rates the header holds: the round ones and those of an ATmega's ADC
// converting freely at 16 MHz with a prescaler of 128, 64 or 32 (16 MHz /
// prescaler / 13 cycles a conversion).
const std::vector<int>& common_rates();

// {high_pass_20, high_pass_108, high_pass_738, {low_pass}, a_offset, c_offset}
std::string initialiser(const logtable::WeightingCoefficients& k);

// The header for the rates.
std::string rates_header(const std::vector<int>& rates);

}  // namespace weighting_coefficients

#endif
