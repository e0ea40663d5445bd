// SPDX-License-Identifier: MIT
// meter_calibration.h (firmware/avr-gcc), compiled for the host: the
// offsets from a sensitivity and from a calibrator's reading, levels in
// dB SPL, and the record that keeps an offset. The expected figures are
// worked out here: a -26 dBFS microphone puts a full-scale sine (-3.01 dB
// of mean square here, 0 dBFS in AES17) at 120 dB SPL; a calibrator read
// at any level then reads its own 94 or 114 dB to a hundredth; silence
// stays the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "meter_calibration.h"

namespace {

// The level of a mean square p against 32768^2, in 8.8, as exact as 8.8 holds.
std::int16_t level_of(double p) { return static_cast<std::int16_t>(std::lround(10 * std::log10(p / (32768.0 * 32768.0)) * 256)); }

TEST(MeterCalibration, HundredthsAndLevelsRoundToTheNearest) {
    struct Case {
        std::int16_t hundredths;
        std::int16_t level;
    };
    // 256 / 100 units a hundredth: 301 -> 770.56 -> 771; 1 -> 2.56 -> 3.
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{-1, -3}, Case{301, 771}, Case{-301, -771}, Case{91, 233},
                         Case{9400, 24064}, Case{12799, 32765}, Case{12800, 32767}, Case{32767, 32767},
                         Case{-32767, -32767}}) {
        EXPECT_EQ(meter_hundredths_to_level(c.hundredths), c.level) << c.hundredths;
    }
    for (int level = -32767; level <= 32767; ++level) {
        const int back = meter_level_to_hundredths(static_cast<std::int16_t>(level));
        ASSERT_LE(std::abs(back - level * 100.0 / 256), 0.5) << level;
    }
}

TEST(MeterCalibration, ASensitivityPutsAFullScaleSineWhereTheDatasheetSays) {
    for (const int sensitivity : {-2600, -3000, -3800, -4200}) {
        const std::int16_t offset = meter_offset_from_sensitivity(static_cast<std::int16_t>(sensitivity));
        const double full_scale_sine = 32768.0 * 32768.0 / 2;
        const double spl = meter_calibrated(level_of(full_scale_sine), offset) / 256.0;
        // Beyond 128 dB SPL an 8.8 level stops at its top.
        EXPECT_NEAR(spl, std::min(94 - sensitivity / 100.0, 32767 / 256.0), 0.01) << sensitivity;
        // 94 dB SPL reads sensitivity dBFS (AES17): a sine of that RMS level.
        const double at_94 = full_scale_sine * std::pow(10.0, sensitivity / 1000.0);
        EXPECT_NEAR(meter_calibrated(level_of(at_94), offset) / 256.0, 94, 0.01) << sensitivity;
    }
}

TEST(MeterCalibration, ACalibratorReadsItsOwnLevel) {
    for (const int reference : {METER_CALIBRATOR_94, METER_CALIBRATOR_114}) {
        for (const double dbfs : {-60.0, -33.3, -12.0, -0.5}) {
            const std::int16_t reading = level_of(32768.0 * 32768.0 / 2 * std::pow(10.0, dbfs / 10));
            const std::int16_t offset = meter_offset_from_calibrator(reading, static_cast<std::int16_t>(reference));
            EXPECT_NEAR(meter_calibrated(reading, offset) / 256.0, reference / 100.0, 0.005) << reference << " at " << dbfs;
            // 10 dB more at the microphone reads 10 dB more.
            const std::int16_t louder = static_cast<std::int16_t>(reading + 2560);
            EXPECT_NEAR(meter_calibrated(louder, offset) / 256.0, reference / 100.0 + 10, 0.005);
        }
    }
    EXPECT_EQ(meter_offset_from_calibrator(METER_FLOOR, METER_CALIBRATOR_94), 0);
}

TEST(MeterCalibration, SilenceKeepsTheFloorAndLoudLevelsStopAtTheTop) {
    EXPECT_EQ(meter_calibrated(METER_FLOOR, 12301), METER_FLOOR);
    EXPECT_EQ(meter_calibrated(-32767, -12000), -32767);
    EXPECT_EQ(meter_calibrated(0, 12800), 32767);
    EXPECT_EQ(meter_calibrated(5000, 12301), 32767);
}

TEST(MeterCalibration, TheRecordKeepsEveryOffsetAndTellsOtherBytes) {
    for (int offset = -32768; offset <= 32767; ++offset) {
        const meter_calibration_record record = meter_calibration_record_of(static_cast<std::int16_t>(offset));
        std::int16_t back = 0;
        ASSERT_EQ(meter_calibration_offset_of(&record, &back), 1);
        ASSERT_EQ(back, offset);
    }
    const meter_calibration_record erased = {0xFF, 0xFF, 0xFF};
    const meter_calibration_record zeroed = {0, 0, 0};
    std::int16_t offset = 7;
    EXPECT_EQ(meter_calibration_offset_of(&erased, &offset), 0);
    EXPECT_EQ(meter_calibration_offset_of(&zeroed, &offset), 0);
    EXPECT_EQ(offset, 7);
}

}  // namespace
