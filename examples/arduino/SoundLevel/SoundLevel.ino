// SPDX-License-Identifier: 0BSD
// A sound level meter on an Arduino Uno: a microphone's signal on A0,
// biased to mid-scale, read left-adjusted against AVCC by the ADC
// converting freely, 9615 samples a second (16 MHz / 128 / 13), each
// weighted and time-weighted in the ADC's interrupt (meter_sound_level).
// Once a second, over Serial at 115200 baud, the readings in dB SPL and a
// bar of LAF and LAFmax against full scale (-60 to 0 dB):
//
//   LAF 74.02 LAS 73.95 LAeq 73.98 LAFmax 74.10 LCpeak 77.06 dB [===...  |  ]
//
// LAeq, LAFmax and LCpeak are those of the second the line ends.
//
// Calibration: set microphone_dbv_per_pa to the microphone's sensitivity
// from its datasheet (dBV at 1 Pa, 94 dB SPL) and amplifier_gain to its
// amplifier's, both in hundredths of a dB; the ADC's full scale, 5 V from
// peak to peak, is a sine of 4.95 dBV. Or put a 94 dB calibrator on the
// microphone and send 'c': the offset that makes it read 94.00 dB is kept
// in EEPROM and used from then on, over the datasheet's; 'r' forgets it.
#include <avr/eeprom.h>
#include <logtable.h>

const int16_t microphone_dbv_per_pa = -4400;  // -44.00 dBV/Pa
const int16_t amplifier_gain = 2800;           // 28.00 dB
const int16_t adc_full_scale_dbv = 495;        // 5 V from peak to peak
// The microphone's dBFS at 94 dB SPL: -20.95 with the figures above.
const int16_t microphone_sensitivity = microphone_dbv_per_pa + amplifier_gain - adc_full_scale_dbv;
const uint16_t line_samples = 9615;             // a second

// The weighting's coefficients at 9615 samples a second, and the F and S
// weights of its blocks of 8 (logtable::weight_for(9615 / 8.0, 0.125) and 1).
const struct meter_weighting_coefficients coefficients = METER_WEIGHTING_9615;
const struct meter_time_weights time_weights = {55651u, 7, 55814u, 10};

struct meter_sound_level meter;
volatile uint16_t samples;
int16_t offset;
struct meter_calibration_record EEMEM kept;

ISR(ADC_vect) {
    // Mid-scale, x = 32768, is 0.
    meter_sound_level_update(&meter, (int16_t)(ADC ^ 0x8000u));
    ++samples;
}

void setup() {
    Serial.begin(115200);
    meter_sound_level_init(&meter, &coefficients, &time_weights);
    struct meter_calibration_record record;
    eeprom_read_block(&record, &kept, sizeof record);
    if (!meter_calibration_offset_of(&record, &offset)) {
        offset = meter_offset_from_sensitivity(microphone_sensitivity);
    }
    // A0 against AVCC, left-adjusted; converting freely at 16 MHz / 128.
    ADMUX = _BV(REFS0) | _BV(ADLAR);
    ADCSRB = 0;
    ADCSRA = _BV(ADEN) | _BV(ADSC) | _BV(ADATE) | _BV(ADIE) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
}

void print_level(const char* name, int16_t level) {
    char text[LOG10TEXT_SIZE];
    log10text(meter_calibrated(level, offset), text);
    Serial.print(name);
    Serial.print(' ');
    Serial.print(text);
    Serial.print(' ');
}

void loop() {
    noInterrupts();
    const bool second = samples >= line_samples;
    struct meter_sound_level copy;
    if (second) {
        copy = meter;
        meter_sound_level_restart(&meter);
        samples = 0;
    }
    interrupts();
    if (!second) {
        return;
    }
    const int16_t laf = meter_sound_level_a(&copy, meter_sound_level_mean_square(&copy.fast));
    const int16_t lafmax = meter_sound_level_a(&copy, copy.fast_range.most);
    const int16_t laeq = meter_sound_level_leq(&copy);
    print_level("LAF", laf);
    print_level("LAS", meter_sound_level_a(&copy, meter_sound_level_mean_square(&copy.slow)));
    print_level("LAeq", laeq);
    print_level("LAFmax", lafmax);
    print_level("LCpeak", meter_sound_level_c(&copy, copy.c_peak.most));
    char bar[METER_BAR_SIZE];
    meter_bar(laf, lafmax, bar);
    Serial.print("dB [");
    Serial.print(bar);
    Serial.print("]\n");

    const int command = Serial.read();
    if (command == 'c') {
        offset = meter_offset_from_calibrator(laeq, METER_CALIBRATOR_94);
        const struct meter_calibration_record record = meter_calibration_record_of(offset);
        eeprom_update_block(&record, &kept, sizeof record);
    } else if (command == 'r') {
        const struct meter_calibration_record erased = {0xFF, 0xFF, 0xFF};
        eeprom_update_block(&erased, &kept, sizeof erased);
        offset = meter_offset_from_sensitivity(microphone_sensitivity);
    }
}
