// SPDX-License-Identifier: MIT
// The measurements that doc/sound_level.py draws, from the host models of
// the firmware, which the simulated tests hold to the parts sample for
// sample (avr_weighting_test, avr_sound_level_test, avr_vu_test):
//   weighting_levels response   "RATE BAND FREQUENCY A C" for a tone 6 dB
//                               below full scale at every one-third-octave
//                               centre below half of 9600, 16000, 32000
//                               and 48000 samples a second: the weighted
//                               level less the tone's, dB
//   weighting_levels burst      "MS F S VU PEAK" every 10 ms for a 200 ms
//                               burst of 1 kHz from silence at 16 kHz:
//                               LAF and LAS (meter_sound_level), the VU
//                               needle (meter_vu, 100 ticks a second) and
//                               the peak (meter_peak, no hold, 20 dB in
//                               1.7 s), each in dB against its reading of
//                               the steady tone
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "logtable/meter.hpp"
#include "logtable/precise.hpp"
#include "logtable/sound_level.hpp"
#include "logtable/vu.hpp"
#include "logtable/weighting.hpp"

namespace {

constexpr double pi = 3.14159265358979323846;

double mean_square_db(const std::vector<double>& v) {
    double sum = 0;
    for (const double s : v) {
        sum += s * s;
    }
    return 10 * std::log10(sum / static_cast<double>(v.size()));
}

int response() {
    for (const int rate : {9600, 16000, 32000, 48000}) {
        const logtable::WeightingCoefficients k = logtable::weighting_for(rate);
        for (const logtable::Band& band : logtable::third_octave_bands()) {
            if (band.nominal >= rate / 2.0) {
                break;
            }
            logtable::Weighting w;
            w.k = k;
            const long settle = std::lround(0.25 * rate);
            const long measured = std::lround(std::max(8.0, std::ceil(0.1 * band.exact)) * rate / band.exact);
            std::vector<double> in, a, c;
            for (long n = 0; n < settle + measured; ++n) {
                const auto x = static_cast<std::int16_t>(
                    std::lround(16384 * std::sin(2 * pi * band.exact * static_cast<double>(n) / rate)));
                logtable::update(w, x);
                if (n >= settle) {
                    in.push_back(x);
                    a.push_back(w.a);
                    c.push_back(w.c);
                }
            }
            const double level = mean_square_db(in);
            std::printf("%d %g %.3f %.3f %.3f\n", rate, band.nominal, band.exact,
                        mean_square_db(a) + k.a_offset / 256.0 - level, mean_square_db(c) + k.c_offset / 256.0 - level);
        }
    }
    return 0;
}

int burst() {
    constexpr int rate = 16000;
    constexpr int tick = 160;  // 100 ticks a second
    const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(32768, 65535));
    logtable::SoundLevel meter = logtable::sound_level_for(logtable::weighting_for(rate), logtable::weight_for(rate / 8.0, 0.125),
                                                           logtable::weight_for(rate / 8.0, 1.0));
    const logtable::VuWeights vw = logtable::vu_weights_for(100);
    logtable::VuNeedle needle{0, 0, vw.k_position, vw.k_velocity};
    logtable::PeakHold peak{logtable::level_floor, 0, 0, 30};
    // The steady tone's readings: LAF of its mean square, the needle's
    // mean magnitude and the peak.
    const double amplitude = 16384;
    const double steady_ms = amplitude * amplitude / 2;
    const double steady_magnitude = 2 * amplitude / pi;
    const double steady_peak = 20 * std::log10(amplitude / 32768);
    std::uint32_t sum = 0;
    std::uint16_t largest = 0;
    for (long n = 0; n < 2 * rate; ++n) {
        const bool on = n >= rate / 5 && n < 2 * rate / 5;  // 200 ms from 200 ms
        const auto x = static_cast<std::int16_t>(on ? std::lround(amplitude * std::sin(2 * pi * 1000 * static_cast<double>(n) / rate)) : 0);
        logtable::update(meter, x);
        const auto magnitude = static_cast<std::uint16_t>(std::abs(int{x}));
        sum += magnitude;
        largest = std::max(largest, magnitude);
        if ((n + 1) % tick == 0) {
            const double vu = update(needle, static_cast<std::uint16_t>(sum / tick));
            const std::int16_t shown = update(peak, logtable::log10precise(tables, largest));
            sum = 0;
            largest = 0;
            const double f = logtable::a_level(tables, meter, static_cast<std::uint32_t>(meter.fast.mean_square >> 16)) / 256.0;
            const double s = logtable::a_level(tables, meter, static_cast<std::uint32_t>(meter.slow.mean_square >> 16)) / 256.0;
            const double steady = 10 * std::log10(steady_ms / (32768.0 * 32768.0));
            std::printf("%ld %.3f %.3f %.3f %.3f\n", (n + 1) * 1000 / rate, f - steady, s - steady,
                        vu > 0 ? 20 * std::log10(vu / steady_magnitude) : -99.0, shown / 256.0 - steady_peak);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "response") == 0) {
        return response();
    }
    if (argc == 2 && std::strcmp(argv[1], "burst") == 0) {
        return burst();
    }
    std::fprintf(stderr, "usage: weighting_levels response | burst\n");
    return 2;
}
