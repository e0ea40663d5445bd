// SPDX-License-Identifier: 0BSD
// A volume control in dB on an Arduino Uno: each setting, in 8.8 dB (256
// units a dB), turned into its gain by log10inverse, and a sample scaled
// by it, over Serial at 115200 baud, one line each:
//
//   -6.00 dB (-1536): x 16423, 20000 -> 10023
//
// With the library's table, db0 is 32768: x = 32768 * 10^(dB / 20) is the
// gain times 32768, from 0 (below -96.3 dB, the gain rounds to nothing) to
// 65535 (+6.02 dB, twice). The sample is scaled as the gain says,
// (sample * x) / 32768 rounded down, held within the 16 bits of a sample.
// After the last setting the sketch sleeps with interrupts off, which also
// ends a simulation.
#include <avr/sleep.h>
#include <logtable.h>

const int16_t settings[] = {6 * 256, 0, -1536, -3 * 256, -20 * 256, -40 * 256, -60 * 256, -90 * 256, -100 * 256};
const int16_t sample = 20000;
uint8_t next_setting;

// sample * gain, the gain being x / 32768: a 16 by 16-bit product and a
// shift, held within -32768 to 32767.
int16_t scaled(int16_t s, uint16_t x) {
    const int32_t product = ((int32_t)s * (int32_t)x) >> 15;
    return product > 32767 ? 32767 : product < -32768 ? -32768 : (int16_t)product;
}

void setup() {
    Serial.begin(115200);
}

void loop() {
    const int16_t y = settings[next_setting];
    const uint16_t x = log10inverse(y);
    char text[LOG10TEXT_SIZE];
    log10text(y, text);
    Serial.print(text);
    Serial.print(" dB (");
    Serial.print(y);
    Serial.print("): x ");
    Serial.print(x);
    Serial.print(", ");
    Serial.print(sample);
    Serial.print(" -> ");
    Serial.print(scaled(sample, x));
    Serial.print("\n");

    if (++next_setting == sizeof settings / sizeof settings[0]) {
        Serial.flush();  // the last byte must leave before the part sleeps
        cli();
        set_sleep_mode(SLEEP_MODE_PWR_DOWN);
        sleep_enable();
        sleep_cpu();
    }
}
