// SPDX-License-Identifier: MIT
// Both syntaxes give the same program: for a pair, the tables and a
// routine assembled by avra (logarithm.txt and the routine's .asm of
// firmware/avr) and by avr-gcc (logarithm.h and its .S of
// firmware/avr-gcc, linked alone) must be the same bytes at the same
// addresses, for every routine in both its forms. log10precise is built
// for every dbmax / 256, which decides the parts of it that are
// assembled; the others for pairs at the ends of the ranges and between
// (log10inverse's table is worked out from db0 by each assembler).
// Skipped where avra, avr-gcc or avr-objcopy is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.hpp"
#include "intel_hex.hpp"
#include "process.hpp"

namespace {

using testsupport::run_process;

struct Case {
    std::string routine;
    int db0;
    int dbmax;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.routine << " " << c.db0 << " " << c.dbmax; }

// A part of each kind: with the multiplier and without.
struct Form {
    const char* device;  // avra's .device
    const char* mmcu;    // avr-gcc's -mmcu
    const char* suffix;  // of the avra file
};

const Form forms[] = {{"ATmega328P", "atmega328p", ""}, {"ATtiny4313", "attiny4313", "_tiny"}};

std::string describe(const testsupport::ProcessResult& r) {
    return "exit " + std::to_string(r.exit_status) + "\n" + r.out + r.err;
}

bool tools_present() {
    return testsupport::on_path("avra") && testsupport::on_path("avr-gcc") && testsupport::on_path("avr-objcopy");
}

class SameProgram : public testing::TestWithParam<Case> {};

TEST_P(SameProgram, FromAvraAndFromAvrGcc) {
    if (!tools_present()) {
        GTEST_SKIP() << "needs avra, avr-gcc and avr-objcopy";
    }
    const Case& c = GetParam();
    const testsupport::ScratchDir dir;
    for (const char* program : {LOGTABLE_EXE, LOGTABLE_C_EXE}) {
        const auto generated =
            run_process({program, std::to_string(c.db0), std::to_string(c.dbmax)}, dir.path());
        ASSERT_EQ(generated.exit_status, 0) << describe(generated);
    }
    for (const Form& form : forms) {
        SCOPED_TRACE(form.device);
        // log10sum and log10diff read no table of the file, and their .S
        // include no header.
        const bool own_tables = c.routine == "log10sum" || c.routine == "log10diff";
        const std::string tables = own_tables ? "" : ".include \"logarithm.txt\"\n";
        testsupport::write_file(dir.path() / "program.asm", std::string(".device ") + form.device + "\n" + tables +
                                                                 ".include \"" + c.routine + form.suffix + ".asm\"\n");
        const auto assembled = run_process({"avra", "-I", AVRA_ROUTINES_DIR, "-o", "avra.hex", "-e", "avra.eep.hex",
                                            "-d", "avra.obj", "program.asm"},
                                           dir.path());
        ASSERT_EQ(assembled.exit_status, 0) << describe(assembled);
        ASSERT_EQ((assembled.out + assembled.err).find("Warning"), std::string::npos) << describe(assembled);

        const auto built = run_process({"avr-gcc", std::string("-mmcu=") + form.mmcu, "-nostartfiles", "-nostdlib",
                                        "-I.", "-o", "gcc.elf", std::string(AVR_GCC_ROUTINES_DIR) + "/" + c.routine + ".S"},
                                       dir.path());
        ASSERT_EQ(built.exit_status, 0) << describe(built);
        const auto copied = run_process({"avr-objcopy", "-O", "ihex", "-j", ".text", "gcc.elf", "gcc.hex"}, dir.path());
        ASSERT_EQ(copied.exit_status, 0) << describe(copied);

        const testsupport::MemoryImage avra = testsupport::parse_intel_hex(testsupport::read_file(dir.path() / "avra.hex"));
        const testsupport::MemoryImage gcc = testsupport::parse_intel_hex(testsupport::read_file(dir.path() / "gcc.hex"));
        ASSERT_FALSE(avra.empty());
        // The first address where they part, for the message.
        const auto parted = std::mismatch(avra.begin(), avra.end(), gcc.begin(), gcc.end());
        EXPECT_TRUE(avra == gcc) << avra.size() << " bytes from avra, " << gcc.size() << " from avr-gcc; first apart "
                                 << (parted.first != avra.end() ? "at avra's byte 0x" : "past avra's end")
                                 << std::hex << (parted.first != avra.end() ? parted.first->first : 0U);
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // dbmax / 256 from 5 (dbmax 1280) to 255, with db0 and the low byte of
    // dbmax varied along.
    for (int h = 5; h <= 255; ++h) {
        const int dbmax = std::max(1280, std::min(65535, 256 * h + (h * 37) % 256));
        all.push_back({"log10precise", 1280 + (h * 251) % 64256, dbmax});
    }
    const int pairs[][2] = {{1280, 1280},  {1280, 65535}, {65535, 1280}, {65535, 65535}, {2048, 65535},
                            {32768, 65535}, {4321, 30000}, {3336, 32300}, {42663, 1535},  {5000, 12000}};
    for (const char* routine : {"log10lookup", "log10power", "log10inverse", "log10sum"}) {
        for (const auto& pair : pairs) {
            all.push_back({routine, pair[0], pair[1]});
        }
    }
    // The same whatever the pair: it reads only its own tables.
    all.push_back({"log10diff", 32768, 65535});
    return all;
}

std::string case_name(const testing::TestParamInfo<Case>& c) {
    return c.param.routine + "_" + std::to_string(c.param.db0) + "_" + std::to_string(c.param.dbmax);
}

INSTANTIATE_TEST_SUITE_P(Routines, SameProgram, testing::ValuesIn(cases()), case_name);

}  // namespace
