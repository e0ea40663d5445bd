/* SPDX-License-Identifier: 0BSD */
/* meter_rms: see meter_rms.h. With r the rest, 0 <= r < 2^shift, each
 * update adds sample^2 - mean_square to 2^shift * mean_square + r: the
 * mean square takes the whole units of d = sample^2 - mean_square + r over
 * 2^shift, rounded toward minus infinity, and r becomes what is left.
 *
 * It works on the fraction as meter_rms_step does, a byte at a time: with
 * n bytes of fraction, e = 8n - shift and t 2^e its top byte, d' =
 * sample^2 - mean_square + (the fraction's low n - 1 bytes) gives the new
 * low bytes, and q = floor(d' / 2^(8(n - 1))) + t the rest: the mean square
 * takes q / 2^(8 - e), rounded toward minus infinity, and the new top byte
 * is q's low 8 - e bits, moved up by e. So every shift of a 32-bit value
 * is by whole bytes, but one by 8 - e bits. */
#include "meter_rms.h"

#include "log10power.h"

void meter_rms_init(struct meter_rms *rms, uint8_t shift)
{
    rms->mean_square = 0;
    rms->fraction = 0;
    rms->shift = shift;
    rms->factor = (uint8_t)(1U << ((8U - shift % 8U) % 8U));
}

/* value / 256^bytes, rounded toward minus infinity, for a value given as
 * its 32-bit two's complement and its sign. */
static uint32_t bytes_down(uint32_t value, uint8_t negative, uint8_t bytes)
{
    uint32_t down = negative ? ~value : value;
    switch (bytes) {
    case 1:
        down >>= 8;
        break;
    case 2:
        down >>= 16;
        break;
    case 3:
        down >>= 24;
        break;
    default:
        break;
    }
    return negative ? ~down : down;
}

/* top << 8 bytes, for bytes from 0 to 3. */
static uint32_t bytes_up(uint8_t top, uint8_t bytes)
{
    switch (bytes) {
    case 1:
        return (uint32_t)top << 8;
    case 2:
        return (uint32_t)top << 16;
    case 3:
        return (uint32_t)top << 24;
    default:
        return top;
    }
}

void meter_rms_update(struct meter_rms *rms, int16_t sample)
{
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
    const uint32_t square = (uint32_t)magnitude * magnitude;
    const uint8_t shift = rms->shift;
    if (shift == 0) {
        rms->mean_square = square;
        return;
    }
    const uint8_t low = (uint8_t)((shift - 1U) >> 3); /* n - 1 */
    const uint8_t up = (uint8_t)(8U * (low + 1U) - shift);
    const uint32_t fraction = rms->fraction;
    const uint32_t low_bytes = fraction & (bytes_up(1, low) - 1U);
    const uint8_t top = (uint8_t)bytes_down(fraction, 0, low);
    const uint32_t from = rms->mean_square;
    const uint32_t sum = square + low_bytes; /* below 2^31 */
    const uint32_t d = sum - from;           /* d', two's complement */
    const uint32_t q = bytes_down(d, sum < from, low) + (uint32_t)(top >> up);
    const uint8_t down = (uint8_t)(8U - up);
    const uint32_t step = (q & 0x80000000UL) != 0 ? ~(~q >> down) : q >> down;
    rms->mean_square = from + step;
    rms->fraction = (d & (bytes_up(1, low) - 1U)) | bytes_up((uint8_t)((uint8_t)q << up), low);
}

int16_t meter_rms_level(const struct meter_rms *rms)
{
    return log10power(rms->mean_square);
}
