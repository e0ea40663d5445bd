// SPDX-License-Identifier: MIT
#include "uno_sketch.hpp"

#include <gtest/gtest.h>

#include "process.hpp"
#include "simulation.hpp"

namespace avrtest {

namespace {

// Root of both the core that uno_sketch_missing looks for and the -hardware and -tools folders
// that build_for_uno passes, so the check and the build can't disagree on the place.
const std::filesystem::path arduino_hardware = "/usr/share/arduino/hardware";

}  // namespace

// Stops at the first thing missing, so the text names one item even where several are absent.
std::string uno_sketch_missing(bool fed) {
    for (const char* need : {"unzip", "arduino-builder", "simavr"}) {
        if (!testsupport::on_path(need)) {
            return std::string(need) + " is not installed";
        }
    }
    if (!std::filesystem::exists(arduino_hardware / "arduino" / "avr" / "cores" / "arduino")) {
        return "the Arduino core is not installed (arduino-core-avr)";
    }
    if (fed && std::string(ADC_FEED_EXE).empty()) {
        return "adc_feed was not built: simavr's library is not installed (libsimavr-dev)";
    }
    return "";
}

std::filesystem::path unpack_library(const testsupport::ScratchDir& home) {
    const std::filesystem::path libraries = home.path() / "Arduino" / "libraries";
    std::filesystem::create_directories(libraries);
    const auto unzipped =
        testsupport::run_process({"unzip", "-q", LOGTABLE_ARDUINO_ZIP, "-d", libraries.string()}, home.path());
    // EXPECT, not ASSERT: a fatal assertion needs a void function. After a failed unzip the path
    // is still returned.
    EXPECT_EQ(unzipped.exit_status, 0) << describe(unzipped);
    return libraries;
}

// Call unpack_library on the same home first, as -libraries names the folder it fills. On a failed
// build elf keeps its old value, so check for a fatal failure before using it.
void build_for_uno(const testsupport::ScratchDir& home, const std::filesystem::path& sketch_dir, std::string& elf) {
    const std::string name = sketch_dir.filename().string();
    const std::filesystem::path copy = home.path() / "sketches" / name;
    std::filesystem::create_directories(copy.parent_path());
    // Existing files aren't overwritten: building the same sketch twice in one home throws here.
    std::filesystem::copy(sketch_dir, copy, std::filesystem::copy_options::recursive);
    const std::string build = (home.path() / "build").string();
    std::filesystem::create_directories(build);
    const auto built = testsupport::run_process(
        {"arduino-builder", "-compile", "-hardware", arduino_hardware.string(), "-tools",
         (arduino_hardware / "tools" / "avr").string(), "-libraries", (home.path() / "Arduino" / "libraries").string(),
         "-fqbn", "arduino:avr:uno", "-prefs", "compiler.cpp.extra_flags=-DDECIMAL_DIG=9", "-build-path", build,
         (copy / (name + ".ino")).string()},
        home.path(), {"HOME=" + home.path().string()}, 180);
    ASSERT_EQ(built.exit_status, 0) << describe(built);
    // The output is named after the whole source file name: Blink/Blink.ino gives
    // build/Blink.ino.elf.
    elf = build + "/" + name + ".ino.elf";
}

}  // namespace avrtest
