// SPDX-License-Identifier: MIT
// Test support: a sketch built for the Uno as the Arduino IDE of Debian
// builds it (arduino-builder, Debian's Arduino core), with the library
// unpacked from its zip into a scratch sketchbook.
#ifndef LOGTABLE_TESTS_AVR_UNO_SKETCH_HPP
#define LOGTABLE_TESTS_AVR_UNO_SKETCH_HPP

#include <filesystem>
#include <string>

#include "process.hpp"

namespace avrtest {

// What building and running a sketch needs that is not here (unzip,
// arduino-builder, simavr, the Arduino core; adc_feed where the run is
// fed), or "" where all is.
std::string uno_sketch_missing(bool fed);

// The library's zip unpacked into home's sketchbook: the libraries folder.
std::filesystem::path unpack_library(const testsupport::ScratchDir& home);

// sketch_dir (a folder NAME holding NAME.ino) copied into home's sketchbook
// and built for the Uno with the libraries of home's sketchbook: the ELF
// file's path in elf (a fatal failure where the build fails).
void build_for_uno(const testsupport::ScratchDir& home, const std::filesystem::path& sketch_dir, std::string& elf);

}  // namespace avrtest

#endif
