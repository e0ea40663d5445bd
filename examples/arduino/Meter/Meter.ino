// SPDX-License-Identifier: 0BSD
// A level meter on an Arduino Uno: a signal on A0, biased to mid-scale,
// read left-adjusted (x = 64 * code) against AVCC; its RMS level and its
// held peak, in dB below full scale (the library's db0 is 32768), as a bar
// and two figures, ten lines a second over Serial at 115200 baud:
//
//   [=========================          |   ] -22.53 dB RMS, -6.02 dB peak
//
// The meter of app.c in the avr-gcc examples, whose README gives its
// numbers in seconds: the same sample rate, tick, hold, fall and RMS time
// constant. analogRead() is not used: it clears the left adjustment, and
// waits for its conversion.
#include <logtable.h>

const uint8_t tick_samples = 96;
const uint8_t line_ticks = 10;
const uint16_t hold_ticks = 100;
const uint16_t fall_per_tick = 30;  // 30/256 dB
const uint8_t rms_shift = 10;

struct meter_rms rms;
struct meter_peak peak;
uint16_t largest;
uint8_t samples;
uint8_t ticks;

void setup() {
    Serial.begin(115200);
    meter_rms_init(&rms, rms_shift);
    meter_peak_init(&peak, hold_ticks, fall_per_tick);
    // A0 against AVCC, left-adjusted; ADC clock 16 MHz / 128.
    ADMUX = _BV(REFS0) | _BV(ADLAR);
    ADCSRA = _BV(ADEN) | _BV(ADSC) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
}

void print_line(int16_t rms_level, int16_t peak_level) {
    char bar[METER_BAR_SIZE];
    char text[LOG10TEXT_SIZE];
    meter_bar(rms_level, peak_level, bar);
    Serial.print('[');
    Serial.print(bar);
    Serial.print("] ");
    log10text(rms_level, text);
    Serial.print(text);
    Serial.print(" dB RMS, ");
    log10text(peak_level, text);
    Serial.print(text);
    Serial.print(" dB peak\n");
}

void loop() {
    // The next conversion runs while this sample is worked on.
    while (ADCSRA & _BV(ADSC)) {
    }
    const uint16_t x = ADC;
    ADCSRA |= _BV(ADSC);

    // Mid-scale, x = 32768, is 0; full scale is -32768 and 32704.
    const int16_t sample = (int16_t)(x ^ 0x8000u);
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0u - (uint16_t)sample) : (uint16_t)sample;
    meter_rms_update(&rms, sample);
    if (magnitude > largest) {
        largest = magnitude;
    }
    if (++samples == tick_samples) {
        samples = 0;
        const int16_t shown = meter_peak_update(&peak, log10precise(largest));
        largest = 0;
        if (++ticks == line_ticks) {
            ticks = 0;
            print_line(meter_rms_level(&rms), shown);
        }
    }
}
