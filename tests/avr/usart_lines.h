/* SPDX-License-Identifier: MIT */
/* The USART of the avr-gcc test programs, for parts with USART 0
 * (ATmega328P) and for those with a single unnumbered one (ATtiny4313):
 * 8N1 at 2 Mbit/s from 16 MHz, and the sending of characters, hex digits
 * and words.
 */
#ifndef USART_LINES_H
#define USART_LINES_H

#include <avr/io.h>
#include <stdint.h>

#if defined(UCSR0A)
#define LT_UDR UDR0
#define LT_UCSRA UCSR0A
#define LT_UCSRB UCSR0B
#define LT_UCSRC UCSR0C
#define LT_UBRRH UBRR0H
#define LT_UBRRL UBRR0L
#define LT_U2X U2X0
#define LT_TXEN TXEN0
#define LT_UCSZ0 UCSZ00
#define LT_UCSZ1 UCSZ01
#define LT_UDRE UDRE0
#else
#define LT_UDR UDR
#define LT_UCSRA UCSRA
#define LT_UCSRB UCSRB
#define LT_UCSRC UCSRC
#define LT_UBRRH UBRRH
#define LT_UBRRL UBRRL
#define LT_U2X U2X
#define LT_TXEN TXEN
#define LT_UCSZ0 UCSZ0
#define LT_UCSZ1 UCSZ1
#define LT_UDRE UDRE
#endif

static inline void put(char c) {
    while (!(LT_UCSRA & (1 << LT_UDRE))) {
    }
    LT_UDR = (uint8_t)c;
}

static inline void put_hex(uint32_t v, uint8_t digits) {
    while (digits-- > 0) {
        const uint8_t d = (uint8_t)((v >> (4 * digits)) & 0xF);
        put((char)(d < 10 ? '0' + d : 'A' + d - 10));
    }
}

static inline void put_word(const char* word) {
    while (*word != '\0') {
        put(*word++);
    }
}

static inline void usart_start(void) {
    LT_UBRRH = 0;
    LT_UBRRL = 0;
    LT_UCSRA = 1 << LT_U2X;
    LT_UCSRB = 1 << LT_TXEN;
    LT_UCSRC = (1 << LT_UCSZ1) | (1 << LT_UCSZ0);
}

#endif /* USART_LINES_H */
