/* SPDX-License-Identifier: 0BSD */
/* The end of a program that reports over the USART: wait until the last
 * byte has left, then sleep with interrupts off, for good (simavr stops
 * there, which ends a simulated run). For parts with USART 0 (ATmega328P)
 * and for those with a single unnumbered USART (ATtiny4313).
 */
#ifndef STOP_AFTER_SENDING_H
#define STOP_AFTER_SENDING_H

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

static inline void stop_after_sending(void) {
    /* Writing a one clears a stale "sent" flag; the other bits keep the
     * values the program set. Then the flag rises when the last byte has
     * left the shift register. */
#if defined(UCSR0A)
    UCSR0A |= 1 << TXC0;
    while (!(UCSR0A & (1 << TXC0))) {
    }
#else
    UCSRA |= 1 << TXC;
    while (!(UCSRA & (1 << TXC))) {
    }
#endif
    cli();
    /* Power-down, as avr-libc's set_sleep_mode sets it, with the result
     * cast back to the 8-bit register: the macro assigns it an int, which
     * -Wconversion reports. */
#if defined(SMCR)
    SMCR = (uint8_t)((SMCR & (uint8_t)~((1 << SM2) | (1 << SM1) | (1 << SM0))) | SLEEP_MODE_PWR_DOWN);
#else
    MCUCR = (uint8_t)((MCUCR & (uint8_t)~((1 << SM1) | (1 << SM0))) | SLEEP_MODE_PWR_DOWN);
#endif
    sleep_enable();
    sleep_cpu();
    for (;;) {
    }
}

#endif
