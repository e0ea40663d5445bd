// SPDX-License-Identifier: MIT
#include "example_meter_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "files.hpp"
#include "logtable/level_text.hpp"
#include "logtable/meter.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"

namespace avrtest {

// Takes the meter's parameters from app.c's text and runs ADC codes through the host models to
// build the expected lines. Each sample feeds the running mean square and the tick's largest
// magnitude; a tick's end passes that magnitude's level through the peak, then the maximum, and
// every line_ticks ticks a line is made.
MeterParameters app_parameters() {
    const std::string app = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/examples/avr-gcc/app.c");
    const auto defined = [&app](const char* name) {
        std::smatch m;
        // Exactly one space and a decimal digit must follow the name: a value in parentheses or
        // aligned with more spaces counts as missing.
        const bool found = std::regex_search(app, m, std::regex(std::string("#define ") + name + " ([0-9]+)"));
        EXPECT_TRUE(found) << "app.c defines no " << name;
        // A missing TICK_SAMPLES gives 0, which the sample count never equals, so meter_lines
        // returns no lines.
        return found ? std::stoi(m[1].str()) : 0;
    };
    return {defined("TICK_SAMPLES"), defined("LINE_TICKS"), static_cast<std::uint16_t>(defined("HOLD_TICKS")),
            static_cast<std::uint16_t>(defined("FALL_PER_TICK")), static_cast<std::uint8_t>(defined("RMS_SHIFT"))};
}

std::vector<std::string> meter_lines(const std::vector<std::uint16_t>& codes, const logtable::LookupTables& tables,
                                     const MeterParameters& meter, bool held_maximum) {
    logtable::MeanSquare mean_square{0, 0, meter.rms_shift};
    logtable::PeakHold peak{INT16_MIN, 0, held_maximum ? std::uint16_t{0} : meter.hold_ticks, meter.fall_per_tick};
    logtable::PeakHold maximum{INT16_MIN, 0, meter.hold_ticks, logtable::peak_drop};
    std::uint16_t largest = 0;
    int samples = 0;
    int ticks = 0;
    std::vector<std::string> lines;
    for (const std::uint16_t code : codes) {
        // Code 0 gives -32768, 512 gives 0 and 1023 gives 32704, so 10-bit codes fit int16_t; 1024
        // would not.
        const int sample = code * 64 - 32768;  // left-adjusted, less mid-scale
        logtable::update(mean_square, static_cast<std::int16_t>(sample));
        // The magnitude is taken as an int because 32768, from code 0, fits uint16_t but not
        // int16_t.
        largest = std::max(largest, static_cast<std::uint16_t>(std::abs(sample)));
        if (++samples == meter.tick_samples) {
            samples = 0;
            const std::int16_t shown = logtable::update(peak, logtable::log10precise(tables, largest));
            const std::int16_t held = logtable::update(maximum, shown);
            // Only the magnitude starts afresh each tick; the mean square runs on across ticks and
            // lines.
            largest = 0;
            if (++ticks == meter.line_ticks) {
                ticks = 0;
                const std::int16_t rms = logtable::log10power(tables, mean_square.value);
                lines.push_back("[" + logtable::meter_bar(rms, shown) + "] " + logtable::log10text(rms).chars.data() + " dB RMS, " +
                                logtable::log10text(shown).chars.data() + " dB peak" +
                                (held_maximum ? std::string(", ") + logtable::log10text(held).chars.data() + " dB max" : ""));
            }
        }
    }
    return lines;
}

}  // namespace avrtest
