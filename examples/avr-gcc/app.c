/* A minimal program around log10lookup for an ATmega328P at 16 MHz: after
 * reset (avr-libc's start-up code sets the stack and calls main), set up
 * the USART for 115200 baud 8N1, send "x level" for a few x, the level in
 * units of 1/256 dB, one line each, then sleep. README.md gives the lines
 * that build and run it.
 */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

#include "log10lookup.h"
#include "logarithm.h"

static void put(char c) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
}

static void put_number(int32_t v) {
    char digits[6];
    uint8_t n = 0;
    uint32_t u = v < 0 ? (uint32_t)-v : (uint32_t)v;
    if (v < 0) {
        put('-');
    }
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u != 0);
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

    /* x = db0 gives 0 dB; every doubling of x adds 6.02 dB (1541 units). */
    static const uint16_t xs[] = {0, 1, 64, 1280, log10rm / 2, log10rm, log10rr2};
    for (uint8_t i = 0; i < sizeof xs / sizeof xs[0]; ++i) {
        put_number(xs[i]);
        put(' ');
        put_number(log10lookup(xs[i]));
        put('\n');
    }

    /* Let the last byte leave, then sleep with interrupts off: the end
     * (simavr stops there). */
    UCSR0A = (1 << TXC0) | (1 << U2X0);
    while (!(UCSR0A & (1 << TXC0))) {
    }
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
    for (;;) {
    }
}
