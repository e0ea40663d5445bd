// SPDX-License-Identifier: MIT
// dBFS with the library's own table (db0 32768, dbmax 65535), for the
// Arduino README's scales: a signed 16-bit sample's magnitude reads dBFS as
// it is; a 10-bit code shifted left by 6 reads dBFS once moved by the level
// of its full scale, with meter_offset. One line a sample or code, then
// the part sleeps with interrupts off, which ends a simulation.
#include <avr/sleep.h>
#include <logtable.h>

const int16_t samples[] = {-32768, 32767, -16384, 1000, -1, 0};
const uint16_t codes[] = {1023, 512, 100, 1, 0};

void print_level(const char* what, long n, int16_t level) {
    char text[LOG10TEXT_SIZE];
    log10text(level, text);
    Serial.print(what);
    Serial.print(n);
    Serial.print(": ");
    Serial.print(text);
    Serial.print(" dBFS\n");
}

void setup() {
    Serial.begin(115200);
    for (const int16_t sample : samples) {
        // -32768 has no positive twin in 16 bits; its magnitude is a uint16_t.
        const uint16_t x = sample < 0 ? (uint16_t)(0u - (uint16_t)sample) : (uint16_t)sample;
        print_level("sample ", sample, log10precise(x));
    }
    const int16_t full_scale = log10precise(1023u << 6);  // +6.02 dB
    for (const uint16_t code : codes) {
        print_level("code ", code, meter_offset(log10precise(code << 6), (int16_t)-full_scale));
    }
    Serial.flush();  // the last byte must leave before the part sleeps
    cli();
    set_sleep_mode(SLEEP_MODE_PWR_DOWN);
    sleep_enable();
    sleep_cpu();
}

void loop() {}
