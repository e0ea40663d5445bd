/* SPDX-License-Identifier: MIT */
/* The test program for the meter helpers of firmware/avr-gcc, for any
 * part that simavr models with a USART and Timer 1: every case of
 * meter_sequences.h in turn, its sequence through its helper, and on the
 * USART (usart_lines.h) one line a value, in hex:
 *   "LLLL"            the peak, the smoothed level or the offset level
 *   "MMMMMMMM LLLL"   the mean square and its level (meter_rms_level)
 * then, for each case, "CASE NN FFFF MMMM" with the fewest and most cycles
 * of an update (rcall and ret included), and for the mean square " FFFF
 * MMMM" for its level after them; at the end "END NN CCCC" (the cases,
 * and the cycles that the timing gives a routine that only returns), then
 * sleep with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_offset.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_sequences.h"
#include "meter_smooth.h"
#include "stop_after_sending.h"
#include "timed_call.h"
#include "usart_lines.h"

/* meter_offset is inline; this gives it a call of the same shape as the
 * others, the offset behind the pointer. */
int16_t offset_by(const int16_t *offset, int16_t level) __attribute__((noinline));
int16_t offset_by(const int16_t *offset, int16_t level)
{
    return meter_offset(level, *offset);
}

/* A routine that only returns: its call takes the rcall's 3 cycles and
 * the ret's 4, which the timing must give. */
int16_t only_return(void *object, int16_t argument);
__asm__(".global only_return\nonly_return:\n\tret");

TIMED_CALL(timed_only_return, "only_return")
TIMED_CALL(timed_peak, "meter_peak_update")
TIMED_CALL(timed_offset, "offset_by")
TIMED_CALL(timed_smooth, "meter_smooth_update")
TIMED_CALL(timed_rms_update, "meter_rms_update")
TIMED_CALL(timed_rms_level, "meter_rms_level")

static void run_case(uint8_t number)
{
    const struct meter_case test = meter_case_at(number);
    struct meter_peak peak;
    struct meter_smooth smooth;
    struct meter_rms rms;
    struct cycles update = NO_CYCLES;
    struct cycles level = NO_CYCLES;
    struct meter_signal signal;
    meter_start(&signal, test.helper == METER_RMS ? meter_sample_sequence : meter_level_sequence);
    meter_peak_init(&peak, test.first, test.second);
    meter_smooth_init(&smooth, INT16_MIN, (uint8_t)test.first, (uint8_t)test.second);
    meter_rms_init(&rms, (uint8_t)test.first);
    const int16_t offset = (int16_t)test.first;

    int16_t value;
    while (meter_next(&signal, &value)) {
        int16_t out;
        if (test.helper == METER_PEAK) {
            count(&update, timed_peak(&peak, value, &out));
            put_hex((uint16_t)out, 4);
        } else if (test.helper == METER_SMOOTH) {
            count(&update, timed_smooth(&smooth, value, &out));
            put_hex((uint16_t)out, 4);
        } else if (test.helper == METER_OFFSET) {
            count(&update, timed_offset((void *)&offset, value, &out));
            put_hex((uint16_t)out, 4);
        } else {
            count(&update, timed_rms_update(&rms, value, &out));
            count(&level, timed_rms_level(&rms, 0, &out));
            put_hex(rms.mean_square, 8);
            put(' ');
            put_hex((uint16_t)out, 4);
        }
        put('\n');
    }
    put_word("CASE ");
    put_hex(number, 2);
    put_cycles(&update);
    if (test.helper == METER_RMS) {
        put_cycles(&level);
    }
    put('\n');
}

int main(void)
{
    usart_start();
    count_cycles();

    for (uint8_t i = 0; i < METER_CASES; ++i) {
        run_case(i);
    }
    int16_t unused;
    const uint16_t call_and_return = timed_only_return(&unused, 0, &unused);
    put_word("END ");
    put_hex(METER_CASES, 2);
    put(' ');
    put_hex(call_and_return, 4);
    put('\n');
    stop_after_sending();
}
