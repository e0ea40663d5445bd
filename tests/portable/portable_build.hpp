// SPDX-License-Identifier: MIT
// Test support: the command lines that build the portable C and
// logarithm.h with the host's compilers, under the project's warnings.
#ifndef LOGTABLE_TESTS_PORTABLE_BUILD_HPP
#define LOGTABLE_TESTS_PORTABLE_BUILD_HPP

#include <ostream>
#include <string>
#include <vector>

namespace portable {

bool host_c_compiler_present();

// The host C compiler as C99 (no extensions), then args.
std::vector<std::string> host_c(const std::vector<std::string>& args);

// The host C++ compiler as C++17, then args.
std::vector<std::string> host_cxx(const std::vector<std::string>& args);

// The project's warnings, as the C++ code is built with them.
std::vector<std::string> project_warnings();

// picolibc under a cross compiler, as Debian installs it in
// /usr/lib/picolibc/TRIPLE: what compiling for it adds (its headers) and
// what linking a program adds (the start file and libraries of the
// compiler's multilib, and its linker script), with the semihosting
// system layer. `compiler` is the compiler and its target options.
struct CrossLibc {
    bool installed = false;
    std::vector<std::string> compile;
    std::vector<std::string> link;
};
CrossLibc picolibc(const std::vector<std::string>& compiler);

// A 32-bit core under qemu: the compiler with its target options, what
// linking for it adds before picolibc (its memory map), and the qemu line
// that runs a program on it (counting instructions, -icount shift=0: one
// nanosecond each; the program's output on semihosting, no other device),
// to which the program's path is added. The title names its rows in
// firmware/c/README.md.
struct CrossCore {
    const char* name;
    const char* title;
    bool fpu;
    std::vector<std::string> compiler;
    std::vector<std::string> memory;
    std::vector<std::string> run;
};
const std::vector<CrossCore>& cross_cores();
void PrintTo(const CrossCore& core, std::ostream* out);

}  // namespace portable

#endif
