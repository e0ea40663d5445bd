// SPDX-License-Identifier: MIT
#include "logtable/sound_level.hpp"

#include <cstdint>

#include "logtable/power.hpp"

namespace logtable {

void update(EquivalentLevel& leq, std::int16_t sample) {
    const std::int32_t s = sample;
    leq.sum += static_cast<std::uint64_t>(s * s);
    ++leq.count;
}

std::int16_t equivalent_level(const LookupTables& tables, const EquivalentLevel& leq) {
    if (leq.sum == 0 || leq.count == 0) {
        return level_floor;
    }
    std::uint64_t m = leq.sum;
    std::int32_t k = 0;
    while (m > UINT32_MAX) {
        m >>= 1;
        ++k;
    }
    const std::int32_t octaves = (k * 789132 + 512) >> 10;
    const std::int32_t level = std::int32_t{log10power(tables, static_cast<std::uint32_t>(m))} -
                               log10power(tables, leq.count) + log10power(tables, 1) + octaves;
    return static_cast<std::int16_t>(level > INT16_MAX ? INT16_MAX : level < -INT16_MAX ? -INT16_MAX : level);
}

void update(Range& range, std::uint32_t value) {
    if (value > range.most) {
        range.most = value;
    }
    if (value < range.least) {
        range.least = value;
    }
}

void update(TimeWeighting& t, std::uint32_t eighths) {
    const std::int64_t distance = static_cast<std::int64_t>(std::uint64_t{eighths} << 16) - static_cast<std::int64_t>(t.mean_square);
    t.mean_square = static_cast<std::uint64_t>(static_cast<std::int64_t>(t.mean_square) +
                                               (((distance >> t.shift) * t.coefficient) >> 16));
}

SoundLevel sound_level_for(const WeightingCoefficients& k, const MeanSquareWeight& fast, const MeanSquareWeight& slow) {
    SoundLevel meter;
    meter.weighting.k = k;
    meter.fast.coefficient = fast.coefficient;
    meter.fast.shift = fast.shift;
    meter.slow.coefficient = slow.coefficient;
    meter.slow.shift = slow.shift;
    return meter;
}

void update(SoundLevel& meter, std::int16_t sample) {
    update(meter.weighting, sample);
    const std::int32_t a = meter.weighting.a;
    const std::int32_t c = meter.weighting.c;
    meter.block += static_cast<std::uint32_t>(a * a);
    update(meter.c_peak, static_cast<std::uint32_t>(c * c));
    if (++meter.in_block < sound_level_block) {
        return;
    }
    const std::uint32_t block = meter.block;
    meter.block = 0;
    meter.in_block = 0;
    update(meter.fast, block);
    update(meter.slow, block);
    update(meter.fast_range, static_cast<std::uint32_t>(meter.fast.mean_square >> 16));
    update(meter.slow_range, static_cast<std::uint32_t>(meter.slow.mean_square >> 16));
    meter.leq.sum += block;
    meter.leq.count += sound_level_block;
}

void restart(SoundLevel& meter) {
    meter.fast_range = {};
    meter.slow_range = {};
    meter.c_peak = {};
    meter.leq = {};
}

// 10 log10(8) dB: the level of eighths of a unit.
constexpr std::int16_t eighths_level = 2312;

std::int16_t a_level(const LookupTables& tables, const SoundLevel& meter, std::uint32_t eighths) {
    const std::int16_t level = log10power(tables, eighths);
    if (level == level_floor) {
        return level_floor;
    }
    return offset_level(level, static_cast<std::int16_t>(meter.weighting.k.a_offset - eighths_level));
}

std::int16_t c_level(const LookupTables& tables, const SoundLevel& meter, std::uint32_t square) {
    return offset_level(log10power(tables, square), meter.weighting.k.c_offset);
}

std::int16_t equivalent_a_level(const LookupTables& tables, const SoundLevel& meter) {
    return offset_level(equivalent_level(tables, meter.leq), meter.weighting.k.a_offset);
}

}  // namespace logtable
