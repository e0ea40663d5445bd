// SPDX-License-Identifier: MIT
#include "logtable/weighting.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace logtable {
namespace {

// The poles of the formulae, in Hz.
constexpr double pole_20 = 20.598997;
constexpr double pole_108 = 107.65265;
constexpr double pole_738 = 737.86223;
constexpr double pole_12k = 12194.217;
constexpr double a_1000 = -2.000;
constexpr double c_1000 = -0.062;
constexpr double unit = 65536.0;

std::int16_t held(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
}

// A high pass: the sample less the whole part of what lies below the
// pole, held within 16 bits; the state moves by the weight of that.
struct HighPass {
    std::int32_t below;
    std::int16_t y;
};

HighPass high_pass(std::int32_t below, std::int16_t x, std::uint16_t weight) {
    const std::int16_t y = held(std::int32_t{x} - (below >> 16));
    return {below + std::int32_t{y} * weight, y};
}

// A low pass: (x w + y (65536 - w) + the fraction dropped last time) / 65536.
struct LowPass {
    std::int16_t y;
    std::uint16_t fraction;
};

LowPass low_pass(LowPass last, std::int16_t x, std::uint16_t weight) {
    const std::int32_t rest = 65536 - static_cast<std::int32_t>(weight);
    const std::int32_t sum = static_cast<std::int32_t>(x) * weight + static_cast<std::int32_t>(last.y) * rest + last.fraction;
    return {static_cast<std::int16_t>(sum >> 16), static_cast<std::uint16_t>(sum & 0xFFFF)};
}

using Complex = std::complex<double>;

// The sections' responses at z^-1 = e^(-j theta).
Complex high_pass_at(std::uint16_t weight, Complex z1) { return (1.0 - z1) / (1.0 - (1.0 - weight / unit) * z1); }
Complex low_pass_at(std::uint16_t weight, Complex z1) { return (weight / unit) / (1.0 - (1.0 - weight / unit) * z1); }

// The weight of a high pass at a pole: (1 - p)^2 / (4 p) = (pi f / rate)^2
// puts the section's pole where the analogue one's falls at low
// frequencies.
std::uint16_t high_pass_weight(double pole, double rate) {
    const double pi = std::acos(-1.0);
    const double c = std::pow(pi * pole / rate, 2);
    const double b = 2 + 4 * c;
    const double p = (b - std::sqrt(b * b - 4)) / 2;
    return static_cast<std::uint16_t>(std::lround((1 - p) * unit));
}

// The worst distance in dB from the formulae, A and C, over the bands,
// the gains measured against their own at 1 kHz.
double worst_distance(const WeightingCoefficients& k, double rate, const std::vector<Band>& bands) {
    double worst = 0;
    for (const Curve curve : {Curve::a, Curve::c}) {
        const double at_1000 = weighting_gain_db(k, curve, 1000, rate) - weighting_formula_db(curve, 1000);
        for (const Band& band : bands) {
            const double d = weighting_gain_db(k, curve, band.exact, rate) - at_1000 - weighting_formula_db(curve, band.exact);
            worst = std::max(worst, std::abs(d));
        }
    }
    return worst;
}

std::int16_t offset_for(const WeightingCoefficients& k, Curve curve, double rate) {
    const double db = weighting_formula_db(curve, 1000) - weighting_gain_db(k, curve, 1000, rate);
    return static_cast<std::int16_t>(std::lround(db * 256));
}

// The low passes' tuning: the coefficients tried and their worst distance.
struct Tuning {
    WeightingCoefficients k;
    double distance = 1e9;
};

Tuning with_low_passes(const WeightingCoefficients& k, int first, int second, double rate, const std::vector<Band>& bands) {
    Tuning t{k};
    t.k.low_pass = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
    t.distance = worst_distance(t.k, rate, bands);
    return t;
}

// The best pair of low passes on a coarse grid.
Tuning best_of_grid(const WeightingCoefficients& k, double rate, const std::vector<Band>& bands) {
    Tuning best{k};
    for (int first = 256; first < 65536; first += 512) {
        for (int second = first; second < 65536; second += 512) {
            const Tuning tried = with_low_passes(k, first, second, rate, bands);
            if (tried.distance < best.distance) {
                best = tried;
            }
        }
    }
    return best;
}

// Moves best to the closest of the eight pairs a step around it, if one
// is closer to the formulae; whether it moved.
bool moved_by(Tuning& best, int step, double rate, const std::vector<Band>& bands) {
    const Tuning around = best;
    for (int d0 = -1; d0 <= 1; ++d0) {
        for (int d1 = -1; d1 <= 1; ++d1) {
            const int first = around.k.low_pass[0] + d0 * step;
            const int second = around.k.low_pass[1] + d1 * step;
            if (first >= 1 && second >= 1 && first <= 65535 && second <= 65535) {
                const Tuning tried = with_low_passes(around.k, first, second, rate, bands);
                if (tried.distance < best.distance) {
                    best = tried;
                }
            }
        }
    }
    return best.distance < around.distance;
}

}  // namespace

void update(Weighting& w, std::int16_t sample) {
    const std::array<std::uint16_t, 4> weights = {w.k.high_pass_20, w.k.high_pass_20, w.k.high_pass_108,
                                                  w.k.high_pass_738};
    auto x = static_cast<std::int16_t>(sample >> 1);
    // The C weighting: the two high passes at 20.6 Hz, then the low passes.
    for (std::size_t i = 0; i < 2; ++i) {
        const HighPass h = high_pass(w.high[i], x, weights[i]);
        w.high[i] = h.below;
        x = h.y;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const LowPass l = low_pass({w.low[i], w.low_fraction[i]}, x, w.k.low_pass[i]);
        w.low[i] = l.y;
        w.low_fraction[i] = l.fraction;
        x = l.y;
    }
    w.c = x;
    // The A weighting: the C's and the high passes at 107.7 and 737.9 Hz.
    for (std::size_t i = 2; i < 4; ++i) {
        const HighPass h = high_pass(w.high[i], x, weights[i]);
        w.high[i] = h.below;
        x = h.y;
    }
    w.a = x;
}

double weighting_formula_db(Curve curve, double frequency) {
    const double f2 = frequency * frequency;
    const double p1 = pole_20 * pole_20;
    const double p4 = pole_12k * pole_12k;
    if (curve == Curve::c) {
        return 20 * std::log10(p4 * f2 / ((f2 + p1) * (f2 + p4))) - c_1000;
    }
    const double ra = p4 * f2 * f2 /
                      ((f2 + p1) * std::sqrt((f2 + pole_108 * pole_108) * (f2 + pole_738 * pole_738)) * (f2 + p4));
    return 20 * std::log10(ra) - a_1000;
}

double weighting_gain_db(const WeightingCoefficients& k, Curve curve, double frequency, double samples_per_second) {
    const double pi = std::acos(-1.0);
    const Complex z1 = std::polar(1.0, -2 * pi * frequency / samples_per_second);
    Complex h = 0.5 * high_pass_at(k.high_pass_20, z1) * high_pass_at(k.high_pass_20, z1) *
                low_pass_at(k.low_pass[0], z1) * low_pass_at(k.low_pass[1], z1);
    if (curve == Curve::a) {
        h *= high_pass_at(k.high_pass_108, z1) * high_pass_at(k.high_pass_738, z1);
    }
    return 20 * std::log10(std::abs(h));
}

std::vector<Band> third_octave_bands() {
    static constexpr std::array<double, 34> names = {
        10,  12.5, 16,   20,   25,   31.5, 40,   50,   63,   80,    100,   125,   160,   200,   250,   315,   400,
        500, 630,  800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    std::vector<Band> bands;
    for (std::size_t n = 0; n < names.size(); ++n) {
        bands.push_back({names[n], 1000 * std::pow(10.0, (static_cast<double>(n) - 20) / 10)});
    }
    return bands;
}

std::vector<Band> weighted_bands(double samples_per_second) {
    std::vector<Band> bands;
    for (const Band& band : third_octave_bands()) {
        if (band.nominal >= 20 && band.nominal < samples_per_second / 3) {
            bands.push_back(band);
        }
    }
    return bands;
}

WeightingCoefficients weighting_for(double samples_per_second) {
    const double rate = samples_per_second;
    WeightingCoefficients k;
    k.high_pass_20 = high_pass_weight(pole_20, rate);
    k.high_pass_108 = high_pass_weight(pole_108, rate);
    k.high_pass_738 = high_pass_weight(pole_738, rate);
    const std::vector<Band> bands = weighted_bands(rate);
    Tuning best = best_of_grid(k, rate, bands);
    for (int step = 256; step >= 1; step /= 2) {
        while (moved_by(best, step, rate, bands)) {
        }
    }
    best.k.a_offset = offset_for(best.k, Curve::a, rate);
    best.k.c_offset = offset_for(best.k, Curve::c, rate);
    return best.k;
}

}  // namespace logtable
