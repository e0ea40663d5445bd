/* SPDX-License-Identifier: 0BSD */
/* A level meter for an ATmega328P at 16 MHz: a signal on ADC0 (pin PC0,
 * A0 on an Uno), biased to mid-scale, read left-adjusted (x = 64 * code,
 * 0 to 65472) against AVCC; its RMS level, its peak and the held maximum
 * of the peak, in dB below full scale with the db0 32768 of
 * "logtable-c 32768 65535", as a bar and three figures, ten lines a second
 * over the USART at 115200 baud 8N1:
 *
 *   [=========================          |   ] -22.53 dB RMS, -6.02 dB peak, -6.02 dB max
 *
 * The ADC converts with its clock at 125 kHz (16 MHz / 128), 13 clocks a
 * conversion. Each conversion is started as soon as the last one is read,
 * so that it runs while the sample is worked on; the line goes out while
 * the loop waits for the conversion, a character at a time, so that
 * sending never holds the sampling up.
 *
 * Every sample goes into the mean square (meter_rms, updated by
 * meter_rms_step, the assembler form of meter_rms_update); every TICK_SAMPLES
 * samples, a tick, the largest magnitude of the tick is the tick's peak
 * level. The peak shown, the '|' of the bar, is a meter_peak that never
 * holds: it follows a rise at once and falls FALL_PER_TICK units a tick.
 * The held maximum is a second meter_peak, fed the peak shown, that holds
 * the highest for HOLD_TICKS ticks and then drops to the peak shown at
 * once, so that a short peak stays readable after the bar has fallen.
 * Every LINE_TICKS ticks a line. README.md gives the build line, and the
 * sample rate, the hold and the fall in seconds as the meter test
 * measures them.
 */
#include <avr/io.h>
#include <stdint.h>

#include "log10precise.h"
#include "log10text.h"
#include "logarithm.h"
#include "meter_bar.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_rms_step.h"

#define TICK_SAMPLES 96
#define LINE_TICKS 10
#define HOLD_TICKS 100
#define FALL_PER_TICK 30 /* 30/256 dB */
#define RMS_SHIFT 10     /* a time constant of 1024 samples, about 0.1 s */

#if log10rm != 32768
#error "app.c: the levels are dB below full scale: logtable-c 32768 DBMAX"
#endif

/* "[", the bar, "] ", the RMS level, " dB RMS, ", the peak, " dB peak, ",
 * the maximum, " dB max", the line end and a NUL. */
static char line[1 + METER_BAR_CELLS + 2 + LOG10TEXT_SIZE + 9 + LOG10TEXT_SIZE + 10 + LOG10TEXT_SIZE + 8 + 1];
static uint8_t line_sent = sizeof line; /* nothing to send */

static char *append(char *p, const char *s)
{
    while (*s != '\0') {
        *p++ = *s++;
    }
    return p;
}

static void make_line(int16_t rms_level, int16_t peak_level, int16_t max_level)
{
    char *p = line;
    *p++ = '[';
    meter_bar(rms_level, peak_level, p);
    p = append(p + METER_BAR_CELLS, "] ");
    p += log10text(rms_level, p);
    p = append(p, " dB RMS, ");
    p += log10text(peak_level, p);
    p = append(p, " dB peak, ");
    p += log10text(max_level, p);
    p = append(p, " dB max\n");
    *p = '\0';
    line_sent = 0;
}

/* One character of the line, if there is one and the USART takes it. */
static void send_some(void)
{
    if (line_sent < sizeof line && line[line_sent] != '\0' && (UCSR0A & (1 << UDRE0))) {
        UDR0 = (uint8_t)line[line_sent++];
    }
}

int main(void)
{
    /* 115200 baud at 16 MHz: double speed, UBRR 16 (2.1 % fast). */
    UBRR0 = 16;
    UCSR0A = 1 << U2X0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);

    struct meter_rms rms;
    struct meter_peak peak;
    struct meter_peak maximum;
    meter_rms_init(&rms, RMS_SHIFT);
    meter_peak_init(&peak, 0, FALL_PER_TICK);
    meter_peak_init(&maximum, HOLD_TICKS, METER_PEAK_DROP);

    /* ADC0 against AVCC, left-adjusted; ADC clock 16 MHz / 128. The first
     * conversion starts once the helpers are set up. */
    ADMUX = (1 << REFS0) | (1 << ADLAR);
    ADCSRA = (1 << ADEN) | (1 << ADSC) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
    uint16_t largest = 0;
    uint8_t samples = 0;
    uint8_t ticks = 0;
    for (;;) {
        while (ADCSRA & (1 << ADSC)) {
            send_some();
        }
        const uint16_t x = ADC;
        ADCSRA |= 1 << ADSC;

        /* Mid-scale, x = 32768, is 0; full scale is -32768 and 32704. */
        const int16_t sample = (int16_t)(x ^ 0x8000U);
        const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
        meter_rms_step(&rms, sample);
        if (magnitude > largest) {
            largest = magnitude;
        }
        if (++samples == TICK_SAMPLES) {
            samples = 0;
            const int16_t shown = meter_peak_update(&peak, log10precise(largest));
            const int16_t held = meter_peak_update(&maximum, shown);
            largest = 0;
            if (++ticks == LINE_TICKS) {
                ticks = 0;
                make_line(meter_rms_level(&rms), shown, held);
            }
        }
    }
}
