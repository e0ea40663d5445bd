// SPDX-License-Identifier: MIT
// The whole meter of the examples (examples/avr-gcc/app.c, and the
// Arduino library's Meter sketch) on the host: its parameters as app.c
// defines them, and the lines that the host library's models make of the
// codes it reads, which the simulated meter's lines must be.
#ifndef LOGTABLE_TESTS_AVR_EXAMPLE_METER_MODEL_HPP
#define LOGTABLE_TESTS_AVR_EXAMPLE_METER_MODEL_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "logtable/lookup.hpp"

namespace avrtest {

// The meter's parameters, as app.c defines them (the Meter sketch has the
// same, or its lines would not be the host meter's).
struct MeterParameters {
    int tick_samples = 0;
    int line_ticks = 0;
    std::uint16_t hold_ticks = 0;
    std::uint16_t fall_per_tick = 0;
    std::uint8_t rms_shift = 0;
};

MeterParameters app_parameters();

// The meter of app.c and of the Meter sketch, on the host: app.c's peak
// never holds and its held maximum, fed the peak, drops to it when the hold
// is over; the sketch's one peak holds and then falls.
std::vector<std::string> meter_lines(const std::vector<std::uint16_t>& codes, const logtable::LookupTables& tables,
                                     const MeterParameters& meter, bool held_maximum);

}  // namespace avrtest

#endif
