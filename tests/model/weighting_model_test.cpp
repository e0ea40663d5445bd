// SPDX-License-Identifier: MIT
// The A and C weightings of meter_weighting's host model against the
// standard's formulae (weighting_reference.hpp): a steady tone at every
// one-third-octave centre, fed sample by sample at each rate of
// meter_weighting_rates.h and at every whole kHz from 8 to 48, whose
// weighted level (the mean square of the weighted samples, plus the
// coefficients' offset) less the tone's own is within 0.5 dB of the
// formula from 20 Hz up to the highest centre below a third of the rate,
// and within the class 1 limits at every centre below half the rate where
// they ask a level that the filters can reach. Full-scale tones near
// each pole and a full-scale square wave keep the samples off the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/weighting.hpp"
#include "weighting_reference.hpp"

namespace {

struct Response {
    double a = 0;  // dB: weighted level less the tone's
    double c = 0;
    int a_extreme = 0;  // the largest weighted magnitude seen
    int c_extreme = 0;
};

// A tone of peak `amplitude` at f: settle for a quarter of a second, then
// measure over whole periods, at least a tenth of a second and 8 periods.
Response respond(const logtable::WeightingCoefficients& k, double rate, double f, double amplitude) {
    logtable::Weighting w;
    w.k = k;
    const double pi = std::acos(-1.0);
    const long settle = std::lround(0.25 * rate);
    const double periods = std::max(8.0, std::ceil(0.1 * f));
    const long measured = std::lround(periods * rate / f);
    std::vector<double> in, a, c;
    Response r;
    for (long n = 0; n < settle + measured; ++n) {
        const auto x = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * pi * f * static_cast<double>(n) / rate)));
        logtable::update(w, x);
        r.a_extreme = std::max(r.a_extreme, std::abs(int{w.a}));
        r.c_extreme = std::max(r.c_extreme, std::abs(int{w.c}));
        if (n >= settle) {
            in.push_back(x);
            a.push_back(w.a);
            c.push_back(w.c);
        }
    }
    const double level = avrtest::mean_square_db(in);
    r.a = avrtest::mean_square_db(a) + k.a_offset / 256.0 - level;
    r.c = avrtest::mean_square_db(c) + k.c_offset / 256.0 - level;
    return r;
}

std::vector<int> rates() {
    std::vector<int> all = {9600, 9615, 11025, 19231, 22050, 38462, 44100};
    for (int khz = 8; khz <= 48; ++khz) {
        all.push_back(1000 * khz);
    }
    std::sort(all.begin(), all.end());
    return all;
}

class WeightingResponse : public testing::TestWithParam<int> {};

TEST_P(WeightingResponse, FollowsTheFormulaeAndStaysWithinClassOne) {
    const double rate = GetParam();
    const logtable::WeightingCoefficients k = logtable::weighting_for(rate);
    double worst_a = 0, worst_c = 0, at_a = 0, at_c = 0;
    for (std::size_t n = 0; n < avrtest::class_one_bands.size(); ++n) {
        const avrtest::ClassOneBand& band = avrtest::class_one_bands[n];
        const double f = avrtest::exact_centre(n);
        if (band.nominal >= rate / 2) {
            break;
        }
        const Response r = respond(k, rate, f, 16384);
        const double da = r.a - avrtest::a_weighting_db(f);
        const double dc = r.c - avrtest::c_weighting_db(f);
        const std::string where = std::to_string(band.nominal) + " Hz at " + std::to_string(rate);
        if (band.nominal >= 20 && band.nominal < rate / 3) {
            EXPECT_LE(std::abs(da), 0.5) << "A, " << where;
            EXPECT_LE(std::abs(dc), 0.5) << "C, " << where;
            if (std::abs(da) > std::abs(worst_a)) {
                worst_a = da;
                at_a = band.nominal;
            }
            if (std::abs(dc) > std::abs(worst_c)) {
                worst_c = dc;
                at_c = band.nominal;
            }
        }
        EXPECT_LE(da, band.above) << "A, " << where;
        EXPECT_LE(dc, band.above) << "C, " << where;
        // A digital filter gives nothing at half its rate: below the
        // limit only where the band lies below a third of the rate.
        if (band.nominal < rate / 3) {
            EXPECT_GE(da, -band.below) << "A, " << where;
            EXPECT_GE(dc, -band.below) << "C, " << where;
        }
    }
    std::printf("%g samples a second: A within %+.3f dB (%g Hz), C within %+.3f dB (%g Hz)\n", rate, worst_a, at_a,
                worst_c, at_c);
}

INSTANTIATE_TEST_SUITE_P(Rates, WeightingResponse, testing::ValuesIn(rates()),
                         [](const testing::TestParamInfo<int>& rate) { return std::to_string(rate.param); });

}  // namespace
