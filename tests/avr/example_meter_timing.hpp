// SPDX-License-Identifier: MIT
// The whole meter's timing (examples/avr-gcc/app.c) against IEC 60268-18
// and its README: the peak's 20 dB fall and the held maximum's hold as
// the lines it sent show them, its sample rate, and the cycles of the work
// on a sample as adc_feed counted them.
#ifndef LOGTABLE_TESTS_AVR_EXAMPLE_METER_TIMING_HPP
#define LOGTABLE_TESTS_AVR_EXAMPLE_METER_TIMING_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "example_meter_model.hpp"

namespace avrtest {

// The meter's timing at the sample rate of a run ("SAMPLES N CYCLES C":
// the conversions and the cycles from the first one's start to the last
// one's, at 16 MHz), against its README: the meter's parameters in the
// sentence before the table ("a tick of 96 samples, a held maximum of 100
// ticks and a fall of 30/256 dB a tick, and an RMS time constant of 1024
// samples") against app.c's, and the row of the table after "<!-- meter
// timing -->" for the avr-gcc installed (rate, ticks a second, the
// maximum's hold and the peak's 20 dB fall as the lines measured them,
// RMS time constant) against the run's, to the digits given.
void expect_meter_timing(const std::string& report, const std::string& readme, const MeterParameters& meter,
                         const std::vector<std::string>& sent, const std::vector<std::uint16_t>& codes);

// The work on a sample (the sample's mean square, its magnitude against
// the tick's largest, the count of the tick), as adc_feed's output counts
// it, takes 130 cycles at most, and the README's table for the avr-gcc
// installed gives the fewest and most, and those of a tick's last sample;
// another compiler's are printed.
void expect_sample_path(const std::string& out, const std::string& readme, const MeterParameters& meter);

}  // namespace avrtest

#endif
