/* SPDX-License-Identifier: 0BSD */
/* meter_rms_tc: see meter_rms_tc.h. Each update adds c * d, with c the
 * coefficient and d = sample^2 - mean_square, to 2^(16 + shift) *
 * mean_square + fraction: the mean square takes the whole units of the
 * sum n = fraction + c * d over 2^(16 + shift), rounded toward minus
 * infinity, and the fraction what is left. |d| <= 2^30, so c * |d| is 46
 * bits: it is taken as two 16 x 16-bit products, and n as its units of
 * 2^16 (above) and what is below them, so that no 64-bit arithmetic is
 * needed. */
#include "meter_rms_tc.h"

#include "log10power.h"

void meter_rms_tc_init(struct meter_rms_tc *rms, uint16_t coefficient, uint8_t shift)
{
    rms->mean_square = 0;
    rms->fraction = 0;
    rms->coefficient = coefficient;
    rms->shift = shift;
}

void meter_rms_tc_update(struct meter_rms_tc *rms, int16_t sample)
{
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
    const uint32_t square = (uint32_t)magnitude * magnitude;
    const uint32_t from = rms->mean_square;
    const uint8_t below_d = square < from;
    const uint32_t d = below_d ? from - square : square - from; /* |d| */
    const uint16_t c = rms->coefficient;
    const uint32_t low = (uint32_t)(uint16_t)d * c;
    const uint32_t high = (uint32_t)(uint16_t)(d >> 16) * c + (low >> 16); /* c |d| = high 2^16 + (uint16_t)low */
    const uint32_t rest = rms->fraction;
    const uint8_t shift = rms->shift;
    const uint32_t below = ((uint32_t)1 << shift) - 1U;
    uint32_t above;       /* |n| >> 16 with n's sign; n = above 2^16 + under */
    uint16_t under;       /* n mod 2^16 */
    uint8_t negative = 0; /* n < 0 */
    if (!below_d) {
        const uint32_t sum = (uint16_t)low + (rest & 0xFFFFU);
        under = (uint16_t)sum;
        above = high + (rest >> 16) + (sum >> 16);
    } else {
        const uint16_t rest_low = (uint16_t)rest;
        const uint8_t borrow = rest_low < (uint16_t)low;
        under = (uint16_t)(rest_low - (uint16_t)low);
        const uint32_t taken = high + borrow;
        negative = taken > (rest >> 16);
        above = negative ? taken - (rest >> 16) : (rest >> 16) - taken;
    }
    uint32_t units;
    uint32_t left; /* n's units of 2^16 less the whole units' */
    if (!negative) {
        units = above >> shift;
        left = above & below;
        rms->mean_square = from + units;
    } else {
        units = (above + below) >> shift;
        left = (units << shift) - above;
        rms->mean_square = from - units;
    }
    rms->fraction = left << 16 | under;
}

int16_t meter_rms_tc_level(const struct meter_rms_tc *rms)
{
    return log10power(rms->mean_square);
}
