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
#include "usart_lines.h"

/* Calls FUNCTION(r25:r24, r23:r22) with rcall between two reads of Timer
 * 1 (TCNT1L, then TCNT1H, which the read of TCNT1L latched): the ticks
 * between the reads less the two lds before the call (4 cycles): from the
 * first cycle of the rcall to the end of the ret.
 * *result gets r25:r24. */
#define TIMED_CALL(name, function)                                                                    \
    static uint16_t name(void *object, int16_t argument, int16_t *result)                             \
    {                                                                                                 \
        register uint16_t r24 __asm__("r24") = (uint16_t)object;                                      \
        register int16_t r22 __asm__("r22") = argument;                                               \
        uint16_t start;                                                                               \
        uint16_t end;                                                                                 \
        __asm__ volatile("lds %A[start], %[low]\n\t"                                                  \
                         "lds %B[start], %[high]\n\t"                                                 \
                         "rcall " #function "\n\t"                                                    \
                         "lds %A[end], %[low]\n\t"                                                    \
                         "lds %B[end], %[high]"                                                       \
                         : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)               \
                         : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))        \
                         : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");   \
        *result = (int16_t)r24;                                                                       \
        return (uint16_t)(end - start - 4);                                                           \
    }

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

TIMED_CALL(timed_only_return, only_return)
TIMED_CALL(timed_peak, meter_peak_update)
TIMED_CALL(timed_offset, offset_by)
TIMED_CALL(timed_smooth, meter_smooth_update)
TIMED_CALL(timed_rms_update, meter_rms_update)
TIMED_CALL(timed_rms_level, meter_rms_level)

struct cycles {
    uint16_t fewest;
    uint16_t most;
};

static void count(struct cycles *c, uint16_t cycles)
{
    c->fewest = cycles < c->fewest ? cycles : c->fewest;
    c->most = cycles > c->most ? cycles : c->most;
}

static void put_cycles(const struct cycles *c)
{
    put(' ');
    put_hex(c->fewest, 4);
    put(' ');
    put_hex(c->most, 4);
}

static void run_case(uint8_t number)
{
    const struct meter_case test = meter_case_at(number);
    struct meter_peak peak;
    struct meter_smooth smooth;
    struct meter_rms rms;
    struct cycles update = {0xFFFF, 0};
    struct cycles level = {0xFFFF, 0};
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
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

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
