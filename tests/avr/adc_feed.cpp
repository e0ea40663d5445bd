// SPDX-License-Identifier: MIT
// simavr with a signal on ADC0, for the meter examples, which read their
// samples from the ADC: the part runs as simavr's own program runs it (its
// USART lines on standard error), and each conversion that the firmware
// starts converts the next ADC code of a file. It links simavr's library
// and is built for the tests only, never installed.
//   adc_feed CORE FREQUENCY FIRMWARE.elf PART...
// The parts describe the codes (fed_signal.hpp), such as "silence:1920
// tone:-6:10:4800"; a part "send:C" sends the byte C to the USART's
// receiver as the conversion of the code after it starts. AVCC is set to 1023 mV, so that the code of a
// conversion against AVCC is the millivolts fed. After the last code, mid-scale (512) is fed for 20 ms of
// simulated time, long enough for the firmware to send what the last codes
// gave, and the run ends. On standard output: "SAMPLES N CYCLES C", the
// codes converted and the cycles from the first conversion's start to the
// last one's; then "PATH C:N C:N ...", how many times (N) the firmware
// took C cycles from starting a conversion, just after it read the sample
// before, to its next read of ADCSRA, where it looks whether the new one
// is done: the work on a sample, in increasing C.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "avr_adc.h"
#include "avr_uart.h"
#include "fed_signal.hpp"
#include "sim_avr.h"
#include "sim_elf.h"

namespace {

// The simulated part, which lives as long as the process: simavr frees
// only some of what it allocates for a part (not the part itself, nor its
// IRQs), so it stays reachable from here to the end, where a leak check
// would otherwise count it (by chance: a stale pointer on the stack may
// still hold it) and end the run before standard output is flushed.
avr_t* part = nullptr;

struct Feed {
    std::vector<std::uint16_t> codes;
    std::size_t next = 0;
    avr_t* avr = nullptr;
    avr_irq_t* input = nullptr;
    // The bytes to send, each with the code before which it goes.
    std::vector<std::pair<std::size_t, std::uint8_t>> sends;
    std::size_t next_send = 0;
    avr_irq_t* receiver = nullptr;
    avr_cycle_count_t first_start = 0;
    avr_cycle_count_t last_start = 0;
    bool ended = false;
    // The work on a sample: from a conversion's start to the next read of
    // ADCSRA, and the read callback that was there before.
    bool in_path = false;
    std::map<avr_cycle_count_t, std::size_t> paths;
    avr_io_read_t adcsra_read = nullptr;
    void* adcsra_param = nullptr;
};

// ADCSRA in data space on the ATmega48/88/168/328, the parts of the meters.
constexpr avr_io_addr_t adcsra = 0x7A;

std::uint8_t adcsra_read(avr_t* avr, avr_io_addr_t addr, void* param) {
    Feed& feed = *static_cast<Feed*>(param);
    if (feed.in_path) {
        feed.in_path = false;
        ++feed.paths[avr->cycle - feed.last_start];
    }
    return feed.adcsra_read != nullptr ? feed.adcsra_read(avr, addr, feed.adcsra_param) : avr->data[addr];
}

constexpr std::uint32_t mid_scale = 512;
constexpr std::uint32_t millivolts_of_full_scale = 1023;

avr_cycle_count_t end_run(avr_t* avr, avr_cycle_count_t, void* param) {
    static_cast<Feed*>(param)->ended = true;
    avr->state = cpu_Done;
    return 0;
}

// A conversion starts: the code that it converts.
void conversion_started(avr_irq_t*, std::uint32_t, void* param) {
    Feed& feed = *static_cast<Feed*>(param);
    avr_t* avr = feed.avr;
    if (feed.next < feed.codes.size()) {
        if (feed.next == 0) {
            feed.first_start = avr->cycle;
        }
        feed.last_start = avr->cycle;
        feed.in_path = true;
        avr_raise_irq(feed.input, feed.codes[feed.next]);
        for (; feed.next_send < feed.sends.size() && feed.sends[feed.next_send].first == feed.next; ++feed.next_send) {
            avr_raise_irq(feed.receiver, feed.sends[feed.next_send].second);
        }
        if (++feed.next == feed.codes.size()) {
            avr_cycle_timer_register_usec(avr, 20000, end_run, &feed);
        }
    } else {
        avr_raise_irq(feed.input, mid_scale);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The signal's parts, and the bytes sent between them.
    std::vector<std::string> parts;
    std::vector<std::pair<std::size_t, std::uint8_t>> sends;
    bool sends_valid = true;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("send:", 0) != 0) {
            parts.push_back(arg);
            continue;
        }
        const auto before = parts.empty() ? std::optional<std::vector<std::uint16_t>>(std::vector<std::uint16_t>{})
                                          : avrtest::fed_signal(parts);
        sends_valid = sends_valid && arg.size() == 6 && before.has_value();
        if (sends_valid) {
            sends.emplace_back(before->size(), static_cast<std::uint8_t>(arg[5]));
        }
    }
    const std::optional<std::vector<std::uint16_t>> codes =
        sends_valid && !parts.empty() ? avrtest::fed_signal(parts) : std::nullopt;
    if (!codes) {
        std::fprintf(stderr,
                     "usage: adc_feed CORE FREQUENCY FIRMWARE.elf silence:N | tone:DB:PERIOD:N | pink:DB:N:SEED | send:C...\n");
        return 2;
    }
    Feed feed;
    feed.codes = *codes;
    feed.sends = sends;

    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[3], &firmware) != 0) {
        std::fprintf(stderr, "adc_feed: %s: not read\n", argv[3]);
        return 1;
    }
    avr_t* avr = part = avr_make_mcu_by_name(argv[1]);
    if (avr == nullptr) {
        std::fprintf(stderr, "adc_feed: no core %s\n", argv[1]);
        return 1;
    }
    avr_init(avr);
    firmware.frequency = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    avr_load_firmware(avr, &firmware);
    avr->avcc = avr->aref = avr->vcc = millivolts_of_full_scale;

    feed.avr = avr;
    feed.input = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0);
    feed.receiver = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_OUT_TRIGGER), conversion_started,
                            &feed);
    // Beside whatever the ADC reads there (simavr refuses a second callback).
    auto& io = avr->io[AVR_DATA_TO_IO(adcsra)].r;
    feed.adcsra_read = io.c;
    feed.adcsra_param = io.param;
    io.c = adcsra_read;
    io.param = &feed;
    for (;;) {
        const int state = avr_run(avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            break;
        }
    }
    const bool crashed = avr->state == cpu_Crashed;
    avr_terminate(avr);
    // What elf_read_firmware allocated, which the library leaves to its
    // caller (the run above had its own copy of the image).
    for (std::uint32_t i = 0; i < firmware.symbolcount; ++i) {
        std::free(firmware.symbol[i]);
    }
    std::free(firmware.symbol);
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    std::free(firmware.fuse);
    std::free(firmware.lockbits);
    std::printf("SAMPLES %zu CYCLES %llu\n", feed.next,
                static_cast<unsigned long long>(feed.last_start - feed.first_start));
    std::printf("PATH");
    for (const auto& [cycles, count] : feed.paths) {
        std::printf(" %llu:%zu", static_cast<unsigned long long>(cycles), count);
    }
    std::printf("\n");
    if (crashed || !feed.ended) {
        std::fprintf(stderr, "adc_feed: the firmware %s before the last code\n", crashed ? "crashed" : "stopped");
        return 1;
    }
    return 0;
}
