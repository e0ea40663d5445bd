/* SPDX-License-Identifier: MIT */
/* The test program of meter_snapshot (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1. A timer interrupt updates one
 * helper's state every SNAPSHOT_PERIOD cycles with a pseudo-random input,
 * and keeps the last RECENT states it made; the main loop reads the state
 * SNAPSHOT_READS times a byte at a time, as C code that reads it directly
 * does, then as many times with meter_snapshot, and after each read looks,
 * with interrupts off, for the copy among the recent states. A copy that
 * is none of them was torn. SNAPSHOT_HELPER picks the helper (the cases
 * below). On the USART (usart_lines.h):
 *   "SIZE SS CYCLES CCCC"          the state's bytes, and the cycles of a
 *                                  meter_snapshot call (rcall and ret
 *                                  included) without interrupts
 *   "BYTES UUUUUUUU TTTTTTTT"      updates and torn copies, a byte at a time
 *   "SNAPSHOT UUUUUUUU TTTTTTTT"   the same with meter_snapshot
 * then "END", and sleep with interrupts off.
 */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <stdint.h>
#include <string.h>

#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_rms_step.h"
#include "meter_rms_tc.h"
#include "meter_smooth.h"
#include "meter_snapshot.h"
#include "meter_vu.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

#if SNAPSHOT_HELPER == 1 /* the mean square, a sample at a time */
typedef struct meter_rms state_type;
static void start(state_type *s) { meter_rms_init(s, 2); }
static void update(state_type *s, uint16_t r) { meter_rms_step(s, (int16_t)r); }
#elif SNAPSHOT_HELPER == 2 /* the mean square with a time constant */
typedef struct meter_rms_tc state_type;
static void start(state_type *s) { meter_rms_tc_init(s, 40000, 0); }
static void update(state_type *s, uint16_t r) { meter_rms_tc_update(s, (int16_t)r); }
#elif SNAPSHOT_HELPER == 3 /* the peak, falling at once */
typedef struct meter_peak state_type;
static void start(state_type *s) { meter_peak_init(s, 0, 3000); }
static void update(state_type *s, uint16_t r) { (void)meter_peak_update(s, (int16_t)r); }
#elif SNAPSHOT_HELPER == 4 /* the held maximum */
typedef struct meter_peak state_type;
static void start(state_type *s) { meter_peak_init(s, 3, METER_PEAK_DROP); }
static void update(state_type *s, uint16_t r) { (void)meter_peak_update(s, (int16_t)r); }
#elif SNAPSHOT_HELPER == 5 /* smoothing */
typedef struct meter_smooth state_type;
static void start(state_type *s) { meter_smooth_init(s, 0, 0, 1); }
static void update(state_type *s, uint16_t r) { (void)meter_smooth_update(s, (int16_t)r); }
#elif SNAPSHOT_HELPER == 6 /* the VU needle */
typedef struct meter_vu state_type;
static void start(state_type *s) { meter_vu_init(s, 3850, 23297); }
static void update(state_type *s, uint16_t r) { (void)meter_vu_update(s, r & 0x7FFFU); }
#else
#error "SNAPSHOT_HELPER: 1 to 6"
#endif

#define RECENT 8

static state_type state;
static state_type recent[RECENT];
static uint8_t newest;
static uint16_t random_state = 1;
static uint32_t updates;

#if defined(TIMSK1)
#define LT_TIMSK TIMSK1
#else
#define LT_TIMSK TIMSK
#endif

ISR(TIMER1_COMPA_vect)
{
    /* xorshift, period 65535 */
    random_state ^= (uint16_t)(random_state << 7);
    random_state ^= (uint16_t)(random_state >> 9);
    random_state ^= (uint16_t)(random_state << 8);
    update(&state, random_state);
    newest = (uint8_t)((newest + 1) % RECENT);
    memcpy(&recent[newest], &state, sizeof state);
    ++updates;
}

/* The state read as C code reads it, one byte after another. */
static __attribute__((noinline)) void byte_at_a_time(void *copy, const volatile void *from, uint8_t size)
{
    const volatile uint8_t *p = (const volatile uint8_t *)from;
    uint8_t *q = (uint8_t *)copy;
    while (size-- > 0) {
        *q++ = *p++;
    }
}

/* Reads the state SNAPSHOT_READS times with read; sends the updates made
 * meanwhile and the copies that were none of the recent states. */
static void count_torn(const char *name, void (*read)(void *, const volatile void *, uint8_t))
{
    uint32_t torn = 0;
    cli();
    const uint32_t first = updates;
    sei();
    for (uint16_t i = 0; i < SNAPSHOT_READS; ++i) {
        state_type copy;
        read(&copy, &state, sizeof copy);
        cli();
        uint8_t found = 0;
        for (uint8_t k = 0; k < RECENT; ++k) {
            if (memcmp(&copy, &recent[k], sizeof copy) == 0) {
                found = 1;
            }
        }
        sei();
        torn += !found;
    }
    cli();
    const uint32_t made = updates - first;
    sei();
    put_word(name);
    put(' ');
    put_hex(made, 8);
    put(' ');
    put_hex(torn, 8);
    put('\n');
}

/* meter_snapshot with rcall between two reads of Timer 1 (TCNT1L, then
 * TCNT1H, which the read of TCNT1L latched): from one read of TCNT1L to
 * the next the timer counts the two lds before the call (4 cycles), then
 * the call from the first cycle of its rcall to the end of its ret. */
static uint16_t timed_snapshot(state_type *copy)
{
    register uint16_t r24 __asm__("r24") = (uint16_t)copy;
    register uint16_t r22 __asm__("r22") = (uint16_t)&state;
    register uint8_t r20 __asm__("r20") = sizeof *copy;
    uint16_t start_time;
    uint16_t end_time;
    __asm__ volatile("lds %A[start], %[low]\n\t"
                     "lds %B[start], %[high]\n\t"
                     "rcall meter_snapshot\n\t"
                     "lds %A[end], %[low]\n\t"
                     "lds %B[end], %[high]"
                     : [start] "=&r"(start_time), [end] "=r"(end_time), "+r"(r24), "+r"(r22), "+r"(r20)
                     : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                     : "r0", "r21", "r26", "r27", "r30", "r31", "memory");
    return (uint16_t)(end_time - start_time - 4);
}

int main(void)
{
    usart_start();
    start(&state);
    for (uint8_t k = 0; k < RECENT; ++k) {
        memcpy(&recent[k], &state, sizeof state);
    }

    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */
    state_type copy;
    const uint16_t cycles = timed_snapshot(&copy);
    put_word("SIZE ");
    put_hex(sizeof state, 2);
    put_word(" CYCLES ");
    put_hex(cycles, 4);
    put('\n');

    /* An interrupt every SNAPSHOT_PERIOD cycles (clear on compare match). */
    OCR1A = SNAPSHOT_PERIOD - 1;
    TCNT1 = 0;
    TCCR1B = (1 << WGM12) | (1 << CS10);
    LT_TIMSK = 1 << OCIE1A;
    sei();
    count_torn("BYTES", byte_at_a_time);
    count_torn("SNAPSHOT", meter_snapshot);
    cli();
    put_word("END\n");
    stop_after_sending();
}
