// SPDX-License-Identifier: MIT
// The SoundLevel sketch of the Arduino library, built from the library's
// zip with arduino-builder and run on simavr through adc_feed: silence,
// steady tones of about 962 Hz and 310 Hz, a 200 ms burst and the fall
// after it, pink noise, and the serial commands: 'c' during the 962 Hz
// tone, as a 94 dB calibrator's, then a tone 20 dB below it, and 'r'.
// Every reading that a line prints (LAF, LAS, LAeq, LAFmax,
// LCpeak, in dB SPL for the sketch's microphone) is held to a
// level worked out here from the fed codes and the standard alone: each
// tone weighted by the A or C formula's gain at its frequency, its square
// time-weighted by the exact exponentials of 125 ms and 1 s, averaged over
// the line's second for LAeq, its largest for LAFmax and LCpeak (the
// noise weighted by the formula's gain at each frequency of its Fourier
// transform), and the
// calibration of the sketch's -44 dBV/Pa microphone behind 28 dB of gain
// into the ADC's 5 V added. Within 0.2 dB on the lines of a steady tone and of the noise;
// the burst's LAFmax within 0.5 dB, and 1.0 dB below the steady tone's
// LAF within 0.5 dB, as the standard's 200 ms burst response is; silence
// prints the floor; LCpeak within 0.2 dB where the tone's samples fall at
// many phases. After 'c' the tone reads 94.00 dB within 0.05 dB, and the
// quieter one as many dB below 94 as the reference says within 0.2 dB;
// after 'r', the datasheet's calibration again. The line that the Arduino README shows is the sketch's.
// The sketch's flash and RAM are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fed_signal.hpp"
#include "process.hpp"
#include "simulation.hpp"
#include "uno_sketch.hpp"
#include "weighting_reference.hpp"

namespace {

using testsupport::run_process;

// A part of the fed signal: its adc_feed description, its tone's period in
// codes (0 for silence, -1 for pink noise) and its length; and a command
// sent to the sketch (0 for none) that many codes into it, a whole number
// of periods, so that the tone goes on unbroken.
struct Part {
    std::string description;
    int period;
    long codes;
    char command = 0;
    long command_at = 0;
};

constexpr int pink = -1;

// The samples of a line: 9615, a second at the ADC's rate.
constexpr long line_samples = 9615;

const std::vector<Part> parts = {
    {"silence:9615", 0, 9615},
    {"tone:-12:10:28845", 10, 28845},  // 3 s at 961.5 Hz
    {"tone:-30:31:19230", 31, 19230},  // 2 s at 310 Hz
    {"silence:38460", 0, 38460},       // 4 s
    {"tone:-12:10:1923", 10, 1923},    // a 200 ms burst
    {"silence:17307", 0, 17307},       // the rest of its second, and one more
    {"pink:-20:28845:2027", pink, 28845},  // 3 s, RMS 20 dB below a full-scale sine
    {"tone:-12:10:28845", 10, 28845, 'c', 14420},  // a calibrator, taken in its second second
    {"tone:-32:10:28845", 10, 28845, 'r', 14420},  // 20 dB below; the datasheet again after its second
};

// A part's description for adc_feed, split where its command goes.
std::vector<std::string> feed_arguments(const Part& p) {
    if (p.command == 0) {
        return {p.description};
    }
    const std::string tone = p.description.substr(0, p.description.rfind(':') + 1);
    return {tone + std::to_string(p.command_at), std::string("send:") + p.command,
            tone + std::to_string(p.codes - p.command_at)};
}

using Complex = std::complex<double>;

// The discrete Fourier transform in place, of a power-of-two length
// (inverse: the conjugate's, divided by the length).
void fourier(std::vector<Complex>& v, bool inverse) {
    const std::size_t n = v.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(v[i], v[j]);
        }
    }
    const double pi = std::acos(-1.0);
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const Complex step = std::polar(1.0, (inverse ? 2 : -2) * pi / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            Complex w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                const Complex a = v[i + k];
                const Complex b = v[i + k + length / 2] * w;
                v[i + k] = a + b;
                v[i + k + length / 2] = a - b;
            }
        }
    }
    if (inverse) {
        for (Complex& c : v) {
            c /= static_cast<double>(n);
        }
    }
}

// Samples weighted by the A formula's gain at each frequency of their
// transform (zero phase), with room enough around them that nothing wraps.
std::vector<double> a_weighted(const std::vector<double>& samples, double rate) {
    std::size_t n = 1;
    while (n < 2 * samples.size()) {
        n <<= 1;
    }
    std::vector<Complex> v(n);
    std::copy(samples.begin(), samples.end(), v.begin());
    fourier(v, false);
    for (std::size_t k = 1; k < n; ++k) {
        const double f = static_cast<double>(std::min(k, n - k)) * rate / static_cast<double>(n);
        v[k] *= std::pow(10.0, avrtest::a_weighting_db(f) / 20);
    }
    v[0] = 0;
    fourier(v, true);
    std::vector<double> weighted;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        weighted.push_back(v[i].real());
    }
    return weighted;
}

// The calibration of the sketch's microphone: at 94 dB SPL a sine of
// -44 + 28 dBV into an ADC whose full scale is a sine of 5 V from peak to
// peak, whose mean square is half its peak's square.
const double microphone_dbfs = -44 + 28 - 20 * std::log10(5.0 / 2 / std::sqrt(2.0));
const double offset_db = 94 - microphone_dbfs + 10 * std::log10(2.0);

struct Line {
    double laf, las, laeq, lafmax, lcpeak;
};

TEST(SoundLevelSketch, PrintsTheStandardsLevelsOfTheFedSignal) {
    const std::string missing = testsupport::on_path("avr-size") ? avrtest::uno_sketch_missing(true)
                                                                 : "avr-size is not installed";
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const testsupport::ScratchDir home;
    const std::filesystem::path libraries = avrtest::unpack_library(home);
    std::string elf;
    ASSERT_NO_FATAL_FAILURE(avrtest::build_for_uno(home, libraries / "logtable" / "examples" / "SoundLevel", elf));
    const auto size = run_process({"avr-size", elf}, home.path());
    ASSERT_EQ(size.exit_status, 0) << avrtest::describe(size);
    unsigned long text = 0, data = 0, bss = 0;
    ASSERT_EQ(std::sscanf(size.out.substr(size.out.find('\n') + 1).c_str(), "%lu %lu %lu", &text, &data, &bss), 3)
        << size.out;
    std::printf("SoundLevel: %lu bytes of flash, %lu of RAM before the stack\n", text + data, data + bss);

    std::vector<std::string> run = {ADC_FEED_EXE, "atmega328p", "16000000", elf};
    std::vector<std::string> descriptions;
    for (const Part& p : parts) {
        for (const std::string& argument : feed_arguments(p)) {
            run.push_back(argument);
        }
        descriptions.push_back(p.description);
    }
    const auto ran = run_process(run, home.path(), {}, 60);
    ASSERT_EQ(ran.exit_status, 0) << avrtest::describe(ran);
    unsigned long fed = 0, cycles = 0;
    const std::size_t at = ran.out.find("SAMPLES ");
    ASSERT_NE(at, std::string::npos) << ran.out;
    ASSERT_EQ(std::sscanf(ran.out.c_str() + at, "SAMPLES %lu CYCLES %lu", &fed, &cycles), 2) << ran.out;
    const double rate = static_cast<double>(fed - 1) * 16e6 / static_cast<double>(cycles);
    std::printf("SoundLevel: %.2f samples a second\n", rate);
    EXPECT_NEAR(rate / (16e6 / 128 / 13), 1.0, 0.001) << "the ADC converts freely at 16 MHz / 128";

    std::vector<Line> printed;
    const std::vector<std::string> sent = avrtest::uart_lines(ran.err);
    for (const std::string& line : sent) {
        Line l{};
        ASSERT_EQ(std::sscanf(line.c_str(), "LAF %lf LAS %lf LAeq %lf LAFmax %lf LCpeak %lf dB [", &l.laf, &l.las,
                              &l.laeq, &l.lafmax, &l.lcpeak),
                  5)
            << line;
        printed.push_back(l);
    }

    // The reference, sample by sample from the fed codes.
    const auto codes = avrtest::fed_signal(descriptions);
    ASSERT_TRUE(codes.has_value());
    const double wf = -std::expm1(-1.0 / (rate * 0.125));
    const double ws = -std::expm1(-1.0 / (rate * 1.0));
    double fast = 0, slow = 0;
    std::vector<Line> expected;
    std::vector<bool> steady, burst, crests, noisy;
    // The lines printed with the calibrator's offset, and the line whose
    // LAeq the sketch took for it.
    std::vector<bool> calibrated;
    bool calibrating = false;
    long calibrator_line = -1;
    // The README's line is the sketch's on the third second, of the steady
    // 962 Hz tone.
    const std::string readme = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/arduino/README.md");
    const std::string marker = "<!-- SoundLevel output -->\n```\n";
    const std::size_t shown = readme.find(marker);
    ASSERT_NE(shown, std::string::npos) << "no " << marker << " in the Arduino README";
    const std::size_t from = shown + marker.size();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(readme.substr(from, readme.find('\n', from) - from), sent[2]) << "the README's line of the sketch";
    long n = 0;
    double sum = 0, fast_most = 0, peak = 0;
    long tone_since = 0;  // the sample where the tone of the line began
    bool line_steady = true, line_burst = false;
    const auto db = [](double ms) { return 10 * std::log10(ms / (32768.0 * 32768.0)); };
    for (const Part& p : parts) {
        const double f = p.period > 0 ? rate / p.period : 0;
        const double gain_a = p.period > 0 ? std::pow(10.0, avrtest::a_weighting_db(f) / 20) : 0;
        std::vector<double> noise;
        if (p.period == pink) {
            std::vector<double> samples;
            for (long i = 0; i < p.codes; ++i) {
                samples.push_back(((*codes)[static_cast<std::size_t>(n + i)] - 511.5) * 64);
            }
            noise = a_weighted(samples, rate);
        }
        const double gain_c = p.period > 0 ? std::pow(10.0, avrtest::c_weighting_db(f) / 20) : 0;
        const long first = n;
        // The command is read after the line in which it arrives, and
        // holds from the next line on.
        const long command_line = p.command != 0 ? (first + p.command_at) / line_samples : -1;
        for (long i = 0; i < p.codes; ++i, ++n) {
            if (n % line_samples == 0) {
                line_steady = p.period > 0 && n - first >= static_cast<long>(rate);
                line_burst = false;
            }
            const double x = ((*codes)[static_cast<std::size_t>(n)] - 511.5) * 64;
            const double a = p.period == pink ? noise[static_cast<std::size_t>(i)] : p.period > 0 ? gain_a * x : 0;
            fast += (a * a - fast) * wf;
            slow += (a * a - slow) * ws;
            fast_most = std::max(fast_most, fast);
            sum += a * a;
            peak = std::max(peak, p.period > 0 ? std::abs(gain_c * x) : 0.0);
            if (p.period > 0 && p.codes < line_samples) {
                line_burst = true;
            }
            if ((n + 1) % line_samples == 0) {
                expected.push_back({db(fast), db(slow), db(sum / line_samples), db(fast_most), 20 * std::log10(peak / 32768)});
                steady.push_back(line_steady && p.period > 0);
                // 31 codes a period put the samples at 31 phases of the
                // tone, so that the largest is within 0.05 dB of the
                // crest, before and after the weighting; 10 do not.
                crests.push_back(line_steady && p.period == 31);
                // The noise's lines after its first, away from where the
                // filters start.
                noisy.push_back(p.period == pink && n - first >= line_samples);
                burst.push_back(line_burst);
                calibrated.push_back(calibrating);
                if (n / line_samples == command_line) {
                    calibrating = p.command == 'c';
                    calibrator_line = p.command == 'c' ? command_line : calibrator_line;
                }
                sum = fast_most = peak = 0;
            }
        }
        (void)tone_since;
    }
    ASSERT_EQ(printed.size(), expected.size());
    double steady_laf = 0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const Line& got = printed[i];
        const Line& want = expected[i];
        const std::string which = "line " + std::to_string(i + 1);
        if (std::isinf(want.laeq) || want.laeq < -200) {
            if (want.lafmax < -200) {
                EXPECT_EQ(got.lafmax, -128.00) << which << ": silence prints the floor";
                EXPECT_EQ(got.lcpeak, -128.00) << which;
                EXPECT_EQ(got.laeq, -128.00) << which;
            }
            continue;
        }
        if (calibrated[i]) {
            ASSERT_GE(calibrator_line, 0);
            const double calibrator = expected[static_cast<std::size_t>(calibrator_line)].laeq;
            if (steady[i]) {
                // The calibrator's own tone reads 94 dB to the offset's
                // hundredth and a level's 1/256 dB.
                const double within = std::abs(want.laeq - calibrator) < 0.01 ? 0.05 : 0.2;
                EXPECT_NEAR(got.laeq - 94.0, want.laeq - calibrator, within) << which << ": LAeq after 'c'";
                EXPECT_NEAR(got.laf - 94.0, want.laf - calibrator, within) << which << ": LAF after 'c'";
            }
            std::printf("%s, calibrated: LAF %.2f (%.2f) LAeq %.2f (%.2f)\n", which.c_str(), got.laf,
                        want.laf - calibrator + 94.0, got.laeq, want.laeq - calibrator + 94.0);
            continue;
        }
        if (steady[i]) {
            EXPECT_NEAR(got.laf, want.laf + offset_db, 0.2) << which << ": LAF";
            EXPECT_NEAR(got.las, want.las + offset_db, 0.2) << which << ": LAS";
            EXPECT_NEAR(got.laeq, want.laeq + offset_db, 0.2) << which << ": LAeq";
            EXPECT_NEAR(got.lafmax, want.lafmax + offset_db, 0.2) << which << ": LAFmax";
            if (crests[i]) {
                EXPECT_NEAR(got.lcpeak, want.lcpeak + offset_db, 0.2) << which << ": LCpeak";
            }
            if (steady_laf == 0) {
                steady_laf = got.laf;
            }
        }
        if (noisy[i]) {
            EXPECT_NEAR(got.laeq, want.laeq + offset_db, 0.2) << which << ": LAeq of the noise";
            EXPECT_NEAR(got.las, want.las + offset_db, 0.2) << which << ": LAS of the noise";
            EXPECT_NEAR(got.laf, want.laf + offset_db, 0.2) << which << ": LAF of the noise";
        }
        if (burst[i]) {
            EXPECT_NEAR(got.lafmax, want.lafmax + offset_db, 0.5) << which << ": LAFmax of the burst";
            EXPECT_NEAR(got.lafmax - steady_laf, -1.0, 0.5) << which << ": the F response to a 200 ms burst";
        }
        std::printf("%s: LAF %.2f (%.2f) LAS %.2f (%.2f) LAeq %.2f (%.2f) LAFmax %.2f (%.2f) LCpeak %.2f (%.2f)\n",
                    which.c_str(), got.laf, want.laf + offset_db, got.las, want.las + offset_db, got.laeq,
                    want.laeq + offset_db, got.lafmax, want.lafmax + offset_db, got.lcpeak, want.lcpeak + offset_db);
    }
}

}  // namespace
