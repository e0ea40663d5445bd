// SPDX-License-Identifier: MIT
// Two references in one program, for the Arduino README's scales: each x
// in dBFS from the library's table (db0 32768) and in dB against a
// reference tone that reads at x = 4096, the level less the reference's,
// with meter_offset; and in dB SPL, where that tone is 94 dB SPL. One line
// an x, then the part sleeps with interrupts
// off, which ends a simulation.
#include <avr/sleep.h>
#include <logtable.h>

const uint16_t xs[] = {65535, 32768, 8192, 4096, 1000, 1, 0};

void setup() {
    Serial.begin(115200);
    const int16_t reference = log10precise(4096);  // -18.06 dBFS
    for (const uint16_t x : xs) {
        const int16_t level = log10precise(x);
        char text[LOG10TEXT_SIZE];
        Serial.print(x);
        Serial.print(": ");
        log10text(level, text);
        Serial.print(text);
        Serial.print(" dBFS, ");
        log10text(meter_offset(level, (int16_t)-reference), text);
        Serial.print(text);
        Serial.print(" dB re 4096, ");
        log10text(meter_offset(level, (int16_t)(94 * 256 - reference)), text);
        Serial.print(text);
        Serial.print(" dB SPL\n");
    }
    Serial.flush();  // the last byte must leave before the part sleeps
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
}

void loop() {}
