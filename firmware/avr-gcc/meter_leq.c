/* SPDX-License-Identifier: 0BSD */
/* meter_leq: see meter_leq.h. With the sum s = m * 2^k (m the top 32 bits)
 * and the count n,
 *     10 log10(s / n / db0^2) = 10 log10(m / db0^2) + k * 10 log10(2)
 *                               - 10 log10(n / db0^2) + 10 log10(1 / db0^2),
 * the three levels of log10power and k times 3.0103 dB (770.6 units). */
#include "meter_leq.h"

#include "log10power.h"
#include "meter_offset.h"

void meter_leq_start(struct meter_leq *leq)
{
    leq->sum = 0;
    leq->count = 0;
}

void meter_leq_update(struct meter_leq *leq, int16_t sample)
{
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
    const uint32_t square = (uint32_t)magnitude * magnitude;
    leq->sum += square;
    ++leq->count;
}

void meter_leq_add(struct meter_leq *leq, uint32_t sum_of_squares, uint8_t count)
{
    leq->sum += sum_of_squares;
    leq->count += count;
}

int16_t meter_leq_level(const struct meter_leq *leq)
{
    if (leq->sum == 0 || leq->count == 0) {
        return METER_FLOOR;
    }
    uint64_t m = leq->sum;
    uint8_t k = 0;
    while (m > UINT32_MAX) {
        m >>= 1;
        ++k;
    }
    /* 10 log10(2) * 256 = 770.647 units an octave, in 1/1024 of a unit. */
    const int32_t octaves = ((int32_t)k * (int32_t)789132 + 512) >> 10;
    const int32_t level =
        (int32_t)log10power((uint32_t)m) - log10power(leq->count) + log10power(1) + octaves;
    return (int16_t)(level > INT16_MAX ? INT16_MAX : level < -INT16_MAX ? -INT16_MAX : level);
}
