/* SPDX-License-Identifier: MIT */
/* The test program of the stack that the C routines of firmware/avr-gcc
 * take, for any part that simavr models with a USART. Each routine is
 * called with rcall and its arguments in their registers, as C calls it,
 * three times with other arguments; before each call the bytes below the
 * stack pointer, down to the static data, are painted (0xA5, then again
 * with 0x5A, so that a byte written with the paint is seen the other
 * time), and the deepest byte that is no longer the paint is the stack the
 * call took, its return address and whatever the routine calls (libgcc's
 * too) included.
 * STACK_GROUP picks the routines, so that each group fits the ATtiny4313's
 * flash: 1, meter_peak, meter_smooth, meter_rms, meter_bar and log10text;
 * 2, meter_rms_tc and meter_vu; 3, meter_weighting; 4, meter_sound_level
 * (for the ATmega328P); 5, meter_agc. On the USART (usart_lines.h), one line a
 * routine, "NAME DD" with the bytes in hex; then "END", and sleep with
 * interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "log10text.h"
#include "meter_agc.h"
#include "meter_bar.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_rms_tc.h"
#include "meter_smooth.h"
#include "meter_sound_level.h"
#include "meter_vu.h"
#include "meter_weighting.h"
#include "meter_weighting_rates.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

/* The end of the static data (avr-libc's linker script): the bytes from
 * there to the stack pointer are free, and are the ones painted. */
extern uint8_t __heap_start;

/* The bytes of stack from the stack pointer at the rcall down to the
 * deepest byte that the call of FUNCTION(r25:r24, r23:r22, r21:r20)
 * changed. */
#define STACK_OF(name, function)                                                                   \
    static uint8_t name(uint16_t first, uint16_t second, uint16_t third)                           \
    {                                                                                              \
        uint8_t most = 0;                                                                          \
        for (uint8_t round = 0; round < 2; ++round) {                                              \
            const uint8_t paint = round == 0 ? 0xA5 : 0x5A;                                        \
            uint8_t *const top = (uint8_t *)SP;                                                    \
            for (uint8_t *p = &__heap_start; p < top; ++p) {                                       \
                *p = paint;                                                                        \
            }                                                                                      \
            register uint16_t r24 __asm__("r24") = first;                                          \
            register uint16_t r22 __asm__("r22") = second;                                         \
            register uint16_t r20 __asm__("r20") = third;                                          \
            uint16_t at_call;                                                                      \
            __asm__ volatile("in %A[sp], __SP_L__\n\t"                                             \
                             "in %B[sp], __SP_H__\n\t"                                             \
                             "rcall " #function                                                    \
                             : [sp] "=&r"(at_call), "+r"(r24), "+r"(r22), "+r"(r20)                \
                             : : "r0", "r18", "r19", "r26", "r27", "r30", "r31", "memory");         \
            uint8_t *deepest = &__heap_start;                                                      \
            while (deepest < top && *deepest == paint) {                                           \
                ++deepest;                                                                         \
            }                                                                                      \
            const uint16_t taken = (uint16_t)(at_call + 1 - (uint16_t)deepest);                    \
            if (taken > most) {                                                                    \
                most = (uint8_t)taken;                                                             \
            }                                                                                      \
        }                                                                                          \
        return most;                                                                               \
    }

#if STACK_GROUP == 1
STACK_OF(stack_of_peak, meter_peak_update)
STACK_OF(stack_of_smooth, meter_smooth_update)
STACK_OF(stack_of_rms_update, meter_rms_update)
STACK_OF(stack_of_rms_level, meter_rms_level)
STACK_OF(stack_of_bar, meter_bar)
STACK_OF(stack_of_text, log10text)
#elif STACK_GROUP == 2
STACK_OF(stack_of_rms_tc_update, meter_rms_tc_update)
STACK_OF(stack_of_rms_tc_level, meter_rms_tc_level)
STACK_OF(stack_of_vu, meter_vu_update)
#elif STACK_GROUP == 3
STACK_OF(stack_of_weighting, meter_weighting_update)
#elif STACK_GROUP == 4
STACK_OF(stack_of_sound_level, meter_sound_level_update)
#elif STACK_GROUP == 5
STACK_OF(stack_of_agc_update, meter_agc_update)
STACK_OF(stack_of_agc_apply, meter_agc_apply)
#else
#error "STACK_GROUP: 1 to 5"
#endif

static void report(const char *name, uint8_t bytes)
{
    put_word(name);
    put(' ');
    put_hex(bytes, 2);
    put('\n');
}

static uint8_t larger(uint8_t a, uint8_t b) { return a > b ? a : b; }

static const uint16_t inputs[3] = {0x7FFF, 0x8000, 0x1234}; /* full scale up and down, and between */

int main(void)
{
    usart_start();
    char text[METER_BAR_SIZE > LOG10TEXT_SIZE ? METER_BAR_SIZE : LOG10TEXT_SIZE];
#if STACK_GROUP == 1
    struct meter_peak peak;
    struct meter_smooth smooth;
    struct meter_rms rms;
    meter_peak_init(&peak, 2, 30);
    meter_smooth_init(&smooth, 0, 1, 5);
    meter_rms_init(&rms, 10);
    uint8_t bytes[6] = {0};
    for (uint8_t i = 0; i < 3; ++i) {
        const uint16_t x = inputs[i];
        bytes[0] = larger(bytes[0], stack_of_peak((uint16_t)&peak, x, 0));
        bytes[1] = larger(bytes[1], stack_of_smooth((uint16_t)&smooth, x, 0));
        bytes[2] = larger(bytes[2], stack_of_rms_update((uint16_t)&rms, x, 0));
        bytes[3] = larger(bytes[3], stack_of_rms_level((uint16_t)&rms, 0, 0));
        bytes[4] = larger(bytes[4], stack_of_bar(x, (uint16_t)(x - 0x0100), (uint16_t)text));
        bytes[5] = larger(bytes[5], stack_of_text(x, (uint16_t)text, 0));
    }
    report("meter_peak_update", bytes[0]);
    report("meter_smooth_update", bytes[1]);
    report("meter_rms_update", bytes[2]);
    report("meter_rms_level", bytes[3]);
    report("meter_bar", bytes[4]);
    report("log10text", bytes[5]);
#elif STACK_GROUP == 2
    struct meter_rms_tc rms_tc;
    struct meter_vu vu;
    meter_rms_tc_init(&rms_tc, 33546, 10);
    meter_vu_init(&vu, 1100, 13076);
    uint8_t bytes[3] = {0};
    for (uint8_t i = 0; i < 3; ++i) {
        const uint16_t x = inputs[i];
        bytes[0] = larger(bytes[0], stack_of_rms_tc_update((uint16_t)&rms_tc, x, 0));
        bytes[1] = larger(bytes[1], stack_of_rms_tc_level((uint16_t)&rms_tc, 0, 0));
        bytes[2] = larger(bytes[2], stack_of_vu((uint16_t)&vu, x, 0));
    }
    (void)text;
    report("meter_rms_tc_update", bytes[0]);
    report("meter_rms_tc_level", bytes[1]);
    report("meter_vu_update", bytes[2]);
#elif STACK_GROUP == 4
    static const struct meter_weighting_coefficients k = METER_WEIGHTING_16000;
    static const struct meter_time_weights t = {53682U, 9, 53686U, 12};
    static struct meter_sound_level meter;
    meter_sound_level_init(&meter, &k, &t);
    uint8_t bytes = 0;
    for (uint8_t i = 0; i < 24; ++i) { /* three blocks of 8, each ending in the block's update */
        bytes = larger(bytes, stack_of_sound_level((uint16_t)&meter, inputs[i % 3], 0));
    }
    (void)text;
    report("meter_sound_level_update", bytes);
#elif STACK_GROUP == 5
    /* Levels that move the gain down (through log10gain), hold it
     * (silence, below the squelch) and move it up. */
    static const struct meter_agc_settings settings = {0, 30 * 256, -60 * 256, 1000UL * 256, 1000UL * 256, 100};
    struct meter_agc agc;
    meter_agc_init(&agc, &settings, 0);
    uint8_t bytes[2] = {0};
    for (uint8_t i = 0; i < 3; ++i) {
        bytes[0] = larger(bytes[0], stack_of_agc_update((uint16_t)&agc, inputs[i], 0));
        bytes[1] = larger(bytes[1], stack_of_agc_apply((uint16_t)&agc, inputs[i], 0));
    }
    (void)text;
    report("meter_agc_update", bytes[0]);
    report("meter_agc_apply", bytes[1]);
#else
    static const struct meter_weighting_coefficients k = METER_WEIGHTING_16000;
    struct meter_weighting weighting;
    meter_weighting_init(&weighting, &k);
    uint8_t bytes = 0;
    for (uint8_t i = 0; i < 3; ++i) {
        bytes = larger(bytes, stack_of_weighting((uint16_t)&weighting, inputs[i], 0));
    }
    (void)text;
    report("meter_weighting_update", bytes);
#endif
    put_word("END\n");
    stop_after_sending();
}
