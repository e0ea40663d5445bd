/* SPDX-License-Identifier: MIT */
/* The avr-gcc test programs of the level routines (log10lookup,
 * log10precise, log10power, log10sum): each call through the register
 * guard (guarded_call.h), the cycles it took and whether it kept the
 * promise, and the lines that end a run.
 */
#ifndef GUARDED_LEVELS_H
#define GUARDED_LEVELS_H

#include <stdint.h>

#include "guarded_call.h"
#include "timed_call.h"
#include "usart_lines.h"

/* The lines sent, the calls that kept the promise, the kept registers
 * that some call changed (bit k for rk), and the guard's ticks without a
 * call. */
static struct {
    uint32_t lines;
    uint32_t kept;
    uint32_t changed;
    uint8_t calibration;
} calls;

/* The USART, Timer 1 counting CPU cycles, and the guard's ticks without
 * a call. */
static inline void guarded_levels_start(void)
{
    usart_start();
    count_cycles();
    calls.calibration = guarded_empty_ticks();
}

/* Ends the line of the last call with " CC", its cycles (rcall and ret
 * included) in hex, and counts whether it kept the promise. */
static inline void end_line_of_the_call(void)
{
    if (call_failed) {
        calls.changed |= changed_registers();
    } else {
        ++calls.kept;
    }
    put(' ');
    put_hex((uint8_t)(call_ticks - calls.calibration), 2);
    put('\n');
    ++calls.lines;
}

/* "KEPT NNNNNN MMMMMMMM": the calls that kept the promise, and the kept
 * registers that some call changed. */
static inline void put_kept(void)
{
    put_word("KEPT ");
    put_hex(calls.kept, 6);
    put(' ');
    put_hex(calls.changed, 8);
    put('\n');
}

/* "END NNNNNN": the lines sent before it. */
static inline void put_end(void)
{
    put_word("END ");
    put_hex(calls.lines, 6);
    put('\n');
}

#endif
