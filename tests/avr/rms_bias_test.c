/* SPDX-License-Identifier: MIT */
/* The test program of the mean squares' readings at low levels, for any
 * part that simavr models with a USART: meter_rms_step, or with
 * RMS_WEIGHTED meter_rms_tc_update (one at a time, so that the program
 * fits the ATtiny4313's 4 KB). RMS_CASES, defined by the test, lists
 * {fall, shape, gain, bits, step, coefficient, shift, settle, window}
 * (rms_signals.h gives the signal). For a reading (fall 0), from silence,
 * `settle` samples of the signal and then `window` more; one line
 *   "CASE NN SSSSSSSS MMMMMMMM"
 * the sum, modulo 2^32, of the mean square after each sample of the
 * window, and the mean square at the end. For a fall (fall 1), `settle`
 * samples of the signal, then silence until the mean square is a
 * ten-millionth of what it was; one line
 *   "FALL NN MMMMMMMM T1 ... T7"
 * the mean square after the signal and the samples of silence after which
 * it was first at most 1/10^j of that, j = 1 to 7 (70 dB). Then "END", and
 * sleep with interrupts off.
 */
#include <avr/pgmspace.h>
#include <stdint.h>

#ifdef RMS_WEIGHTED
#include "meter_rms_tc.h"
#else
#include "meter_rms.h"
#include "meter_rms_step.h"
#endif
#include "rms_signals.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct rms_case {
    uint8_t fall;
    uint8_t shape;
    uint16_t gain;
    uint8_t bits;
    uint8_t step;
    uint16_t coefficient;
    uint8_t shift;
    uint32_t settle;
    uint32_t window;
};

static const struct rms_case cases[] PROGMEM = {RMS_CASES};

#ifdef RMS_WEIGHTED
static struct meter_rms_tc meter;

static void start(const struct rms_case *c)
{
    meter_rms_tc_init(&meter, c->coefficient, c->shift);
}

static uint32_t update(int16_t sample)
{
    meter_rms_tc_update(&meter, sample);
    return meter.mean_square;
}
#else
static struct meter_rms meter;

static void start(const struct rms_case *c)
{
    meter_rms_init(&meter, c->shift);
}

static uint32_t update(int16_t sample)
{
    meter_rms_step(&meter, sample);
    return meter.mean_square;
}
#endif

int main(void)
{
    usart_start();
    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct rms_case c;
        memcpy_P(&c, &cases[i], sizeof c);
        start(&c);
        struct rms_signal signal;
        rms_signal_start(&signal, c.shape, c.gain, c.bits, c.step);
        uint32_t mean_square = 0;
        for (uint32_t n = 0; n < c.settle; ++n) {
            mean_square = update(rms_next(&signal));
        }
        put_word(c.fall ? "FALL " : "CASE ");
        put_hex(i, 2);
        if (!c.fall) {
            uint32_t sum = 0;
            for (uint32_t n = 0; n < c.window; ++n) {
                mean_square = update(rms_next(&signal));
                sum += mean_square;
            }
            put(' ');
            put_hex(sum, 8);
        }
        put(' ');
        put_hex(mean_square, 8);
        if (c.fall) {
            uint32_t below = mean_square;
            uint32_t n = 0;
            for (uint8_t j = 1; j <= 7; ++j) {
                below /= 10;
                while (mean_square > below) {
                    mean_square = update(0);
                    ++n;
                }
                put(' ');
                put_hex(n, 8);
            }
        }
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
