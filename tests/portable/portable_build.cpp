// SPDX-License-Identifier: MIT
#include "portable_build.hpp"

#include <filesystem>
#include <iterator>
#include <sstream>

#include "process.hpp"

namespace portable {

// Builds argument vectors, program first, for the host compilers, for cross compiling against
// picolibc and for running programs under qemu. The host lines share one helper that puts the
// language standard and the project's warnings ahead of the caller's arguments. For picolibc, the
// cross compiler itself is asked for its target and library directory, and the answers become
// paths. The core list is fixed data whose compiler options can be handed to that query.
std::vector<std::string> project_warnings() {
    std::istringstream words(LOGTABLE_WARNINGS_LINE);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

namespace {

// args come last, so an option in them such as -Wno-unused can override a project warning.
std::vector<std::string> command(const std::string& compiler, const std::string& standard,
                                 const std::vector<std::string>& args) {
    std::vector<std::string> argv{compiler, standard};
    const std::vector<std::string> warnings = project_warnings();
    argv.insert(argv.end(), warnings.begin(), warnings.end());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

bool host_c_compiler_present() { return testsupport::on_path(LOGTABLE_HOST_CC); }

std::vector<std::string> host_c(const std::vector<std::string>& args) {
    return command(LOGTABLE_HOST_CC, "-std=c99", args);
}

std::vector<std::string> host_cxx(const std::vector<std::string>& args) {
    return command(LOGTABLE_HOST_CXX, "-std=c++17", args);
}

namespace {

// The first line that the compiler prints for these options.
std::string first_line(std::vector<std::string> argv) {
    const testsupport::ProcessResult r = testsupport::run_process(argv, ".");
    // Without a newline find gives npos, so the whole output is kept. A failed run gives "", which
    // picolibc takes as not installed.
    return r.exit_status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

}  // namespace

// Both queries carry the target options, because the multilib depends on them. The option lists
// are filled in even when the library is absent, so check installed before using them.
CrossLibc picolibc(const std::vector<std::string>& compiler) {
    std::vector<std::string> ask = compiler;
    ask.emplace_back("-dumpmachine");
    const std::string triple = first_line(ask);
    ask.back() = "-print-multi-directory";
    const std::string multilib = first_line(ask);
    const std::filesystem::path root = std::filesystem::path("/usr/lib/picolibc") / triple;
    const std::filesystem::path libs = root / "lib" / multilib;
    CrossLibc libc;
    // The empty checks matter because joining an empty name to a path still gives a directory that
    // may exist.
    libc.installed = !triple.empty() && !multilib.empty() && std::filesystem::exists(libs / "crt0-semihost.o") &&
                     std::filesystem::exists(root / "include" / "stdio.h");
    libc.compile = {"-isystem", (root / "include").string(), "-ftls-model=local-exec"};
    // -nostdlib drops the default start files and libraries, so crt0 and libgcc are named here.
    // The group makes the linker rescan the archives, which may need symbols from each other.
    libc.link = {"-nostdlib", (libs / "crt0-semihost.o").string(), "-L", libs.string(), "-L", (root / "lib").string(),
                 "-Tpicolibc.ld", "-Wl,--gc-sections", "-Wl,--start-group", "-lc", "-lm", "-lsemihost", "-lgcc",
                 "-Wl,--end-group"};
    return libc;
}

namespace {

// -kernel must stay last, since the program's path is appended as its value; extra therefore goes
// before it.
std::vector<std::string> qemu(const char* program, const char* machine, std::vector<std::string> extra = {}) {
    std::vector<std::string> line = {program, "-M", machine};
    line.insert(line.end(), extra.begin(), extra.end());
    line.insert(line.end(), {"-nographic", "-monitor", "none", "-serial", "none", "-semihosting-config",
                             "enable=on,target=native", "-icount", "shift=0", "-kernel"});
    return line;
}

}  // namespace

const std::vector<CrossCore>& cross_cores() {
    // Built once, on the first call, so the returned reference stays valid. The memory regions
    // must not overlap: for rv32imac, flash at 0x80000000 plus 0x200000 ends at 0x80200000, where
    // RAM starts.
    static const std::vector<CrossCore> cores = {
        {"cortex_m0",
         "Cortex-M0 (ARMv6-M, no FPU)",
         false,
         {"arm-none-eabi-gcc", "-mcpu=cortex-m0plus", "-mthumb", "-masm-syntax-unified"},
         {"-Wl,--defsym=__flash=0", "-Wl,--defsym=__flash_size=0x40000", "-Wl,--defsym=__ram=0x20000000",
          "-Wl,--defsym=__ram_size=0x4000"},
         qemu("qemu-system-arm", "microbit")},
        {"cortex_m4",
         "Cortex-M4 (FPU on)",
         true,
         {"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-mfloat-abi=hard", "-mfpu=fpv4-sp-d16",
          "-masm-syntax-unified"},
         {"-Wl,--defsym=__flash=0", "-Wl,--defsym=__flash_size=0x400000", "-Wl,--defsym=__ram=0x20000000",
          "-Wl,--defsym=__ram_size=0x400000"},
         qemu("qemu-system-arm", "mps2-an386")},
        {"rv32imac",
         "RV32IMAC (no FPU)",
         false,
         {"riscv64-unknown-elf-gcc", "-march=rv32imac", "-mabi=ilp32"},
         {"-Wl,--defsym=__flash=0x80000000", "-Wl,--defsym=__flash_size=0x200000", "-Wl,--defsym=__ram=0x80200000",
          "-Wl,--defsym=__ram_size=0x200000"},
         qemu("qemu-system-riscv32", "virt", {"-bios", "none"})},
    };
    return cores;
}

// GoogleTest finds this by argument-dependent lookup when it prints a test parameter.
void PrintTo(const CrossCore& core, std::ostream* out) { *out << core.name; }

}  // namespace portable
