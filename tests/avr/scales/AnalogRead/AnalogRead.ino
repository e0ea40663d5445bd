// SPDX-License-Identifier: MIT
// The level of analogRead(A0), 0 dB at code 1023, for the Arduino README's
// scales: the library's table must be logtable-c's for 65472 65472. Reads
// `reads` codes, one line each ("1023: 0.00 dB"), then idles, so that the
// test's adc_feed, which ends the run after its last code, sees every line.
#include <logtable.h>

const uint8_t reads = 12;

void setup() {
    Serial.begin(115200);
    for (uint8_t i = 0; i < reads; ++i) {
        const uint16_t code = analogRead(A0);
        const uint16_t x = code << 6;  // 64 * code: 65472 at full scale
        char text[LOG10TEXT_SIZE];
        log10text(log10precise(x), text);
        Serial.print(code);
        Serial.print(": ");
        Serial.print(text);
        Serial.print(" dB\n");
    }
}

void loop() {}
