// SPDX-License-Identifier: MIT
// The Arduino library as the build makes it, for boards that are not AVR
// ones: every source of its src/ compiled as an Arduino core compiles a
// library (each .c, .cpp and .S file, with the core's compiler, the
// warnings on), with no error and no warning, giving each routine whose
// portable C the library holds; the AVR assembler routines come to nothing
// there. The Levels example, built from the library so for a 32-bit core
// under qemu over a stand-in of a core (arduino_api/), prints the lines
// that its README shows for the Uno, each the host library's level. Skipped
// where the cross compiler, picolibc or qemu is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "logtable/level_text.hpp"
#include "logtable/segment_plan.hpp"
#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"
#include "portable_build.hpp"
#include "process.hpp"
#include "readme_figures.hpp"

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

const fs::path library = LOGTABLE_ARDUINO_LIBRARY;

// Every source of the library's src/ compiled as the Arduino tools build a
// library (-Os, sections, the warnings of "all", the folder on the include
// path), with no error and no warning: the objects, in dir.
std::vector<std::string> library_objects(const std::vector<std::string>& compiler, const portable::CrossLibc& libc,
                                         const fs::path& dir) {
    std::vector<std::string> objects;
    for (const auto& entry : fs::directory_iterator(library / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".c" && ext != ".cpp" && ext != ".S") {
            continue;
        }
        std::vector<std::string> argv = compiler;
        argv.insert(argv.end(), libc.compile.begin(), libc.compile.end());
        const std::string object = (dir / (entry.path().filename().string() + ".o")).string();
        argv.insert(argv.end(), {"-c", "-Os", "-g", "-Wall", "-Wextra", "-ffunction-sections", "-fdata-sections",
                                 ext == ".c" ? "-std=gnu11" : ext == ".cpp" ? "-std=gnu++17" : "-xassembler-with-cpp",
                                 "-I", (library / "src").string(), entry.path().string(), "-o", object});
        const auto compiled = run_process(argv, dir);
        EXPECT_EQ(compiled.exit_status, 0) << entry.path() << "\n" << compiled.err;
        EXPECT_EQ(compiled.out + compiled.err, "") << entry.path();
        objects.push_back(object);
    }
    return objects;
}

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
    const testsupport::ScratchDir dir;
    const std::vector<std::string> objects = library_objects(board.compiler, libc, dir.path());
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

class ArduinoSketchOnACore : public testing::TestWithParam<portable::CrossCore> {};

TEST_P(ArduinoSketchOnACore, LevelsPrintsTheLinesOfTheUno) {
    const portable::CrossCore& core = GetParam();
    std::vector<std::string> cxx = core.compiler;
    cxx[0].replace(cxx[0].size() - 3, 3, "g++");
    for (const std::string& tool : {core.compiler[0], cxx[0], core.run[0]}) {
        if (!testsupport::on_path(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    const portable::CrossLibc libc = portable::picolibc(core.compiler);
    if (!libc.installed) {
        GTEST_SKIP() << "picolibc for " << core.compiler[0] << " is not installed";
    }
    const testsupport::ScratchDir dir;
    std::vector<std::string> objects = library_objects(core.compiler, libc, dir.path());

    // The sketch as the Arduino tools make it a C++ file: Arduino.h first,
    // then the sketch's own lines, named as they are.
    const fs::path ino = library / "examples" / "Levels" / "Levels.ino";
    testsupport::write_file(dir.path() / "Levels.ino.cpp",
                            "#include <Arduino.h>\n#line 1 \"" + ino.string() + "\"\n" + testsupport::read_file(ino));
    const std::string api = std::string(PORTABLE_TEST_DIR) + "/arduino_api";
    for (const std::string& source : {(dir.path() / "Levels.ino.cpp").string(), api + "/core.cpp"}) {
        std::vector<std::string> argv = cxx;
        argv.insert(argv.end(), libc.compile.begin(), libc.compile.end());
        const std::string object = (dir.path() / (fs::path(source).filename().string() + ".o")).string();
        argv.insert(argv.end(), {"-c", "-Os", "-std=gnu++17", "-fno-exceptions", "-fno-rtti", "-fno-threadsafe-statics",
                                 "-Wall", "-Wextra", "-ffunction-sections", "-fdata-sections", "-I", api, "-I",
                                 (library / "src").string(), source, "-o", object});
        const auto compiled = run_process(argv, dir.path());
        ASSERT_EQ(compiled.exit_status, 0) << source << "\n" << compiled.err;
        EXPECT_EQ(compiled.out + compiled.err, "") << source;
        objects.push_back(object);
    }
    std::vector<std::string> linking = core.compiler;
    linking.insert(linking.end(), core.memory.begin(), core.memory.end());
    linking.insert(linking.end(), {"-o", "Levels.elf"});
    linking.insert(linking.end(), objects.begin(), objects.end());
    linking.insert(linking.end(), libc.link.begin(), libc.link.end());
    const auto linked = run_process(linking, dir.path());
    ASSERT_EQ(linked.exit_status, 0) << linked.err;

    std::vector<std::string> running = core.run;
    running.push_back((dir.path() / "Levels.elf").string());
    const auto ran = run_process(running, dir.path(), {}, 120);
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    // qemu writes what the program sends through semihosting to its
    // standard error in some releases, standard output in others.
    std::vector<std::string> sent;
    std::istringstream in(ran.out + ran.err);
    for (std::string line; std::getline(in, line);) {
        sent.push_back(line);
    }

    const std::string readme = testsupport::read_file(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/arduino/README.md");
    const std::vector<std::string> shown = avrtest::marked_lines(readme, "<!-- meter output: arduino-package -->",
                                                                 "<!-- end meter output -->",
                                                                 avrtest::BlankLines::kept);
    ASSERT_FALSE(shown.empty()) << "no Levels lines in the Arduino README";
    EXPECT_EQ(sent, avrtest::sent_as_shown(shown)) << "the lines that the README shows for the Uno";

    const std::optional<logtable::TableParams> params =
        logtable::make_params(LOGTABLE_ARDUINO_DB0, LOGTABLE_ARDUINO_DBMAX);
    ASSERT_TRUE(params);
    const logtable::LookupTables tables = logtable::make_lookup_tables(*params);
    for (const std::string& line : sent) {
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const long x = std::strtol(line.substr(0, colon).c_str(), nullptr, 10);
        ASSERT_TRUE(x >= 0 && x <= 0xFFFF) << line;
        const std::int16_t level = logtable::log10precise(tables, static_cast<std::uint16_t>(x));
        EXPECT_EQ(line.substr(colon + 2), std::string(logtable::log10text(level).chars.data()) + " dB") << line;
    }
}

std::string core_name(const testing::TestParamInfo<portable::CrossCore>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cores, ArduinoSketchOnACore, testing::ValuesIn(portable::cross_cores()), core_name);

}  // namespace
