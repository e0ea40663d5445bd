// SPDX-License-Identifier: MIT
#include "simulated_program.hpp"

#include <string>

#include "process.hpp"
#include "readme_figures.hpp"
#include "register_promise.hpp"
#include "simulation.hpp"
#include "table_tests.hpp"

namespace avrtest {

using logtable::TableParams;

// Takes a routine's test program from source to checked numbers on a simulated part.
// build_and_simulate generates the table, builds with the target's toolchain and hands back the
// lines the program sent. parse_uart and pair_calls then pick out the lines whose length and
// spacing they know, both reading digits through hex_field, where -1 marks a bad field.
// expect_promise_kept judges the register counts from parse_uart, and readme_cost_cell supplies
// documented figures to compare with.
const Chip atmega328p{"ATmega328P", "atmega328p", true,
                      "log10lookup.asm", "log10power.asm", "log10precise.asm"};
const Chip attiny4313{"ATtiny4313", "attiny4313", false,
                      "log10lookup_tiny.asm", "log10power_tiny.asm", "log10precise_tiny.asm"};

// Each entry copies its chip, so the two chips must be defined above this array. The avr-gcc
// entries carry no avra program.
const std::array<Target, 4> targets = {{
    {Toolchain::avra, atmega328p, "lookup_test.asm"},
    {Toolchain::avra, attiny4313, "lookup_test_tiny.asm"},
    {Toolchain::avr_gcc, atmega328p, nullptr},
    {Toolchain::avr_gcc, attiny4313, nullptr},
}};

// Gives for example avra_ATmega328P. The result becomes part of googletest case names, which
// accept only letters, digits and underscores.
std::string target_name(const Target& target) {
    return std::string(target.toolchain == Toolchain::avra ? "avra_" : "avrgcc_") + target.chip.name;
}

// googletest finds this by argument-dependent lookup, so it has to stay in Target's namespace.
void PrintTo(const Target& target, std::ostream* out) { *out << target_name(target); }

bool tools_present(const Target& target) {
    return target.toolchain == Toolchain::avra ? avra_and_simavr_present() : avr_gcc_and_simavr_present();
}

std::string skip_message(const Target& target) {
    return target.toolchain == Toolchain::avra ? "avra or simavr is not installed"
                                               : "avr-gcc or simavr is not installed";
}

// Lower-case digits are refused as well. "1F" gives 1 * 16 + 15 = 31. Eight digits could overflow
// the int, so callers read at most six at a time.
int hex_field(const std::string& line, std::size_t pos, std::size_t digits) {
    if (pos + digits > line.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') {
            value = value * 16 + (c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + (c - 'A' + 10);
        } else {
            return -1;
        }
    }
    return value;
}

Received parse_uart(const std::vector<std::string>& lines) {
    Received received;
    for (const std::string& line : lines) {
        // The length alone separates the three shapes: 4+1+4+1+2 = 12 for a sample, 4+6 = 10 for
        // END, 5+6+1+8 = 20 for KEPT. Other lines are skipped.
        if (line.size() == 12 && line[4] == ' ' && line[9] == ' ') {
            const int x = hex_field(line, 0, 4);
            const int level = hex_field(line, 5, 4);
            const int cycles = hex_field(line, 10, 2);
            if (x >= 0 && level >= 0 && cycles >= 0) {
                // Only the level is signed: FFFF becomes 65535 - 65536 = -1, while x stays in 0 to
                // 65535.
                received.samples.push_back({x, level >= 0x8000 ? level - 0x10000 : level, cycles});
            }
        } else if (line.size() == 10 && line.compare(0, 4, "END ") == 0) {
            received.announced = hex_field(line, 4, 6);
        } else if (line.size() == 20 && line.compare(0, 5, "KEPT ") == 0 && line[11] == ' ') {
            received.kept = hex_field(line, 5, 6);
            const int high = hex_field(line, 12, 4);
            const int low = hex_field(line, 16, 4);
            // The mask is read in two halves to keep each within an int: 0001 and 0002 give
            // 0x10002, bits 16 and 1. A bad half gives -1, as if the line were missing.
            received.changed = high < 0 || low < 0 ? -1 : static_cast<long>(high) << 16 | low;
        }
    }
    return received;
}

void build_and_simulate(const Target& target, const TableParams& params, const Program& program,
                        std::vector<std::string> defines, std::vector<std::string>& lines) {
    const RegisterPromise promise = promise_of(program.routine);
    for (const std::string& define : promise_defines(promise)) {
        defines.push_back(define);
    }
    const testsupport::ScratchDir dir;
    std::string built = "program.hex";
    if (target.toolchain == Toolchain::avra) {
        // On a fatal failure the macro returns from this function only, so callers need to wrap
        // their call in it too.
        ASSERT_NO_FATAL_FAILURE(generate(params, dir));
        ASSERT_NO_FATAL_FAILURE(
            assemble(std::string(AVR_TEST_DIR) + "/" + program.avra_program, dir, defines));
    } else {
        ASSERT_NO_FATAL_FAILURE(generate_c_header(params, dir));
        ASSERT_NO_FATAL_FAILURE(build_with_avr_gcc(target.chip.core, program.avr_gcc_sources, dir, defines));
        built = "program.elf";
    }
    ASSERT_NO_FATAL_FAILURE(simulate(target.chip.core, dir, lines, built));
}

void expect_promise_kept(int kept, long changed, int calls) {
    // A missing KEPT line leaves -1, which also fails here. The message tests for it first, since
    // cast to a mask it would list every register.
    EXPECT_EQ(changed, 0) << "registers that the routine must keep and changed: "
                          << (changed < 0 ? "no KEPT line" : register_list(static_cast<std::uint32_t>(changed)));
    EXPECT_EQ(kept, calls) << "calls that changed a register they must keep or wrote below their return address";
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    return target_name(std::get<0>(info.param)) + "_" + testsupport::pair_name({std::get<1>(info.param), info.index});
}

std::string name_of_target(const testing::TestParamInfo<Target>& info) { return target_name(info.param); }

std::vector<double> readme_cost_cell(const Chip& chip, const std::string& routine, const std::string& label) {
    const std::string text = readme("firmware/avr/README.md");
    const std::vector<std::string> head = table_row(text, routine + " cost", "");
    const std::vector<std::string> row = table_row(text, routine + " cost", label);
    // Column 0 is passed over as the row's label. Bounding by both rows lets a missing or short
    // row fall through to the failure below.
    for (std::size_t c = 1; c < head.size() && c < row.size(); ++c) {
        // A prefix match, so the heading may carry more text after the part's name.
        if (head[c].rfind(chip.name, 0) == 0) {
            return numbers_in(row[c]);
        }
    }
    ADD_FAILURE() << "no cell for " << chip.name << " in the row \"" << label << "\" of " << routine << "'s cost";
    // The failure above is not fatal, so the caller goes on and must not index this empty result.
    return {};
}

std::vector<PairCall> pair_calls(const std::vector<std::string>& lines) {
    const auto signed16 = [](int v) { return v >= 0x8000 ? v - 0x10000 : v; };
    std::vector<PairCall> calls;
    for (const std::string& line : lines) {
        if (line.size() == 17 && line[4] == ' ' && line[9] == ' ' && line[14] == ' ') {
            const int a = hex_field(line, 0, 4);
            const int b = hex_field(line, 5, 4);
            const int r = hex_field(line, 10, 4);
            const int c = hex_field(line, 15, 2);
            // Checked before the sign conversion, because afterwards a valid FFFF is also -1.
            if (a >= 0 && b >= 0 && r >= 0 && c >= 0) {
                calls.push_back({signed16(a), signed16(b), signed16(r), c});
            }
        }
    }
    return calls;
}

}  // namespace avrtest
