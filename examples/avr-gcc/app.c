/* SPDX-License-Identifier: 0BSD */
/* A level meter for an ATmega328P at 16 MHz, around log10lookup and
 * log10text: after reset (avr-libc's start-up code lays out the vector
 * table, sets the stack and calls main), set up the USART for 115200 baud
 * 8N1, and for each x send "X: LEVEL dB", such as "2048: 0.00 dB", one line
 * each. A meter reads x from its ADC, through a peak or RMS detector, and
 * loops for ever; this program takes its x from a list and then sleeps.
 * README.md gives the lines that build and run it.
 */
#include <avr/io.h>
#include <stdint.h>

#include "log10lookup.h"
#include "log10text.h"
#include "logarithm.h"
#include "stop_after_sending.h"

static void put(char c) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
}

static void put_string(const char* s) {
    while (*s != '\0') {
        put(*s++);
    }
}

static void put_decimal(uint16_t v) {
    char digits[5];
    uint8_t n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) {
        put(digits[--n]);
    }
}

int main(void) {
    /* 115200 baud at 16 MHz: double speed, UBRR 16 (2.1 % fast). */
    UBRR0 = 16;
    UCSR0A = 1 << U2X0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);

    /* From the first table to the top of the last; x = db0
     * (log10rm) gives 0.00 dB. */
    static const uint16_t xs[] = {1, 3, 10, 64, 100, 1000, 1280, log10rm, 4096, 20480, 65535};
    for (uint8_t i = 0; i < sizeof xs / sizeof xs[0]; ++i) {
        char text[LOG10TEXT_SIZE];
        log10text(log10lookup(xs[i]), text);
        put_decimal(xs[i]);
        put_string(": ");
        put_string(text);
        put_string(" dB\n");
    }
    stop_after_sending();
}
