/* SPDX-License-Identifier: MIT */
/* The test program of meter_vu on a signal: an ATmega328P at 16 MHz reads
 * ADC0 as the meter of examples/avr-gcc does (left-adjusted against AVCC,
 * less mid-scale, each conversion started when the last is read), and
 * every TICK_SAMPLES samples feeds meter_vu the tick's mean magnitude (the
 * sum of the magnitudes over TICK_SAMPLES, rounded down), with
 * VU_K_POSITION and VU_K_VELOCITY, defined by the test. Each tick's
 * reading goes out over the USART at 115200 baud 8N1 as four hex digits
 * and a line end, a character at a time while the loop waits for the
 * conversion, so that sending never holds the sampling up. It runs for
 * ever: adc_feed ends it.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_vu.h"

#define TICK_SAMPLES 96

static char line[6];
static uint8_t line_sent = sizeof line; /* nothing to send */

static void make_line(uint16_t reading)
{
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t i = 0; i < 4; ++i) {
        line[i] = digits[(reading >> (12 - 4 * i)) & 0xF];
    }
    line[4] = '\n';
    line[5] = '\0';
    line_sent = 0;
}

static void send_some(void)
{
    if (line_sent < sizeof line && line[line_sent] != '\0' && (UCSR0A & (1 << UDRE0))) {
        UDR0 = (uint8_t)line[line_sent++];
    }
}

int main(void)
{
    UBRR0 = 16;
    UCSR0A = 1 << U2X0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
    ADMUX = (1 << REFS0) | (1 << ADLAR);
    ADCSRA = (1 << ADEN) | (1 << ADSC) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);

    struct meter_vu vu;
    meter_vu_init(&vu, VU_K_POSITION, VU_K_VELOCITY);
    uint32_t sum = 0;
    uint8_t samples = 0;
    for (;;) {
        while (ADCSRA & (1 << ADSC)) {
            send_some();
        }
        const uint16_t x = ADC;
        ADCSRA |= 1 << ADSC;
        const int16_t sample = (int16_t)(x ^ 0x8000U);
        sum += sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
        if (++samples == TICK_SAMPLES) {
            samples = 0;
            make_line(meter_vu_update(&vu, (uint16_t)(sum / TICK_SAMPLES)));
            sum = 0;
        }
    }
}
