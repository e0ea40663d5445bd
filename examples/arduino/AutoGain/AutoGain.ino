// SPDX-License-Identifier: 0BSD
// An automatic gain control on an Arduino Uno: a signal on A0, biased to
// mid-scale, read left-adjusted against AVCC by the ADC converting freely,
// 9615 samples a second (16 MHz / 128 / 13). In the ADC's interrupt each
// sample goes into a mean square of 20 ms (meter_rms_tc_step), is scaled
// by the gain (meter_agc_apply) and goes into the mean square of the
// output; every 16 samples, 601 times a second, meter_agc moves the gain
// toward the one that brings the input's level to -10 dB, falling at
// 200 dB a second and rising at 20, at most +30 dB, and not rising while
// the input is below -60 dB. Ten times a second, over Serial at 115200
// baud, the input's level, the gain and the output's level, in dB against
// full scale (db0 32768, a full-scale sine at -3.01 dB):
//
//   in -30.01 dB, gain 20.01 dB, out -10.00 dB
#include <logtable.h>

// logtable::weight_for(9615, 0.020): a time constant of 20 ms.
const uint16_t mean_square_coefficient = 43509u;
const uint8_t mean_square_shift = 7;
const uint8_t tick_samples = 16;
const uint8_t line_ticks = 60;  // 960 samples, 0.0998 s

const struct meter_agc_settings settings = {
    -10 * 256,                     // target: -10 dB
    30 * 256,                      // at most +30 dB of gain
    -60 * 256,                     // squelch: no rise below -60 dB
    METER_AGC_DB_PER_SECOND(200),  // attack
    METER_AGC_DB_PER_SECOND(20),   // release
    601};                          // ticks a second: 9615 / 16

struct meter_rms_tc input;
struct meter_rms_tc output;
struct meter_agc agc;
uint8_t samples;
uint8_t ticks;

// The line's figures, taken in the interrupt at its last tick.
struct line {
    int16_t in;
    int16_t gain;
    int16_t out;
};
volatile struct line taken;
volatile bool line_ready;

ISR(ADC_vect) {
    // Mid-scale, x = 32768, is 0.
    const int16_t sample = (int16_t)(ADC ^ 0x8000u);
    meter_rms_tc_step(&input, sample);
    meter_rms_tc_step(&output, meter_agc_apply(&agc, sample));
    if (++samples < tick_samples) {
        return;
    }
    samples = 0;
    const int16_t level = meter_rms_tc_level(&input);
    const int16_t gain = meter_agc_update(&agc, level);
    if (++ticks == line_ticks) {
        ticks = 0;
        taken.in = level;
        taken.gain = gain;
        taken.out = meter_rms_tc_level(&output);
        line_ready = true;
    }
}

void setup() {
    Serial.begin(115200);
    meter_rms_tc_init(&input, mean_square_coefficient, mean_square_shift);
    meter_rms_tc_init(&output, mean_square_coefficient, mean_square_shift);
    meter_agc_init(&agc, &settings, 0);
    // A0 against AVCC, left-adjusted; converting freely at 16 MHz / 128.
    ADMUX = _BV(REFS0) | _BV(ADLAR);
    ADCSRB = 0;
    ADCSRA = _BV(ADEN) | _BV(ADSC) | _BV(ADATE) | _BV(ADIE) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
}

void print_level(const char* name, int16_t level, const char* after) {
    char text[LOG10TEXT_SIZE];
    log10text(level, text);
    Serial.print(name);
    Serial.print(text);
    Serial.print(after);
}

void loop() {
    noInterrupts();
    const bool ready = line_ready;
    const struct line copy = {taken.in, taken.gain, taken.out};
    line_ready = false;
    interrupts();
    if (!ready) {
        return;
    }
    print_level("in ", copy.in, " dB, ");
    print_level("gain ", copy.gain, " dB, ");
    print_level("out ", copy.out, " dB\n");
}
