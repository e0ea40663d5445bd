// SPDX-License-Identifier: MIT
// The Arduino library as the build makes it, for boards that are not AVR
// ones: every source of its src/ compiled as an Arduino core compiles a
// library (each .c, .cpp and .S file, with the core's compiler, the
// warnings on), with no error and no warning, giving each routine whose
// portable C the library holds; the AVR assembler routines come to nothing
// there. Skipped where the cross compiler is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "portable_build.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::run_process;

struct Board {
    const char* name;
    std::vector<std::string> compiler;  // with the core's target options
    const char* nm;
};

void PrintTo(const Board& b, std::ostream* out) { *out << b.name; }

const Board boards[] = {
    {"cortex_m0plus", {"arm-none-eabi-gcc", "-mcpu=cortex-m0plus", "-mthumb"}, "arm-none-eabi-nm"},
    {"cortex_m4", {"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16"},
     "arm-none-eabi-nm"},
    {"rv32imc", {"riscv64-unknown-elf-gcc", "-march=rv32imc", "-mabi=ilp32"}, "riscv64-unknown-elf-nm"},
};

class ArduinoLibraryOnABoard : public testing::TestWithParam<Board> {};

TEST_P(ArduinoLibraryOnABoard, CompilesEverySourceOfSrc) {
    const Board& board = GetParam();
    if (!testsupport::on_path(board.compiler[0])) {
        GTEST_SKIP() << board.compiler[0] << " is not installed";
    }
    // The C library's headers: picolibc here, a core's own C library there.
    const portable::CrossLibc libc = portable::picolibc(board.compiler);
    if (!libc.installed) {
        GTEST_SKIP() << "picolibc for " << board.compiler[0] << " is not installed";
    }
    const fs::path src = fs::path(LOGTABLE_ARDUINO_LIBRARY) / "src";
    const testsupport::ScratchDir dir;
    std::vector<std::string> objects;
    for (const auto& entry : fs::directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".c" && ext != ".cpp" && ext != ".S") {
            continue;
        }
        // As the Arduino tools build a library: -Os, sections, the
        // warnings of "all", the folder on the include path.
        std::vector<std::string> argv = board.compiler;
        argv.insert(argv.end(), libc.compile.begin(), libc.compile.end());
        const std::string object = (dir.path() / (entry.path().filename().string() + ".o")).string();
        argv.insert(argv.end(), {"-c", "-Os", "-g", "-Wall", "-Wextra", "-ffunction-sections", "-fdata-sections",
                                 ext == ".c" ? "-std=gnu11" : ext == ".cpp" ? "-std=gnu++17" : "-xassembler-with-cpp",
                                 "-I", src.string(), entry.path().string(), "-o", object});
        const auto compiled = run_process(argv, dir.path());
        EXPECT_EQ(compiled.exit_status, 0) << entry.path() << "\n" << compiled.err;
        EXPECT_EQ(compiled.out + compiled.err, "") << entry.path();
        objects.push_back(object);
    }
    std::vector<std::string> nm = {board.nm, "--defined-only", "-g"};
    nm.insert(nm.end(), objects.begin(), objects.end());
    const auto symbols = run_process(nm, dir.path());
    ASSERT_EQ(symbols.exit_status, 0) << symbols.err;
    for (const char* routine : {"log10precise", "log10lookup", "log10power", "log10text", "TLog10p1", "TLog10p2",
                                "TLog10p3", "meter_peak_update", "meter_rms_update", "meter_smooth_update",
                                "log10inverse", "log10sum", "log10diff", "meter_rms_step", "meter_rms_tc_step",
                                "meter_weighting_step", "meter_time_weighting_step", "meter_snapshot"}) {
        EXPECT_NE(symbols.out.find(std::string(" ") + routine + "\n"), std::string::npos) << routine;
    }
}

std::string board_name(const testing::TestParamInfo<Board>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Boards, ArduinoLibraryOnABoard, testing::ValuesIn(boards), board_name);

}  // namespace
