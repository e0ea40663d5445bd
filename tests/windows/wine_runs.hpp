// SPDX-License-Identifier: MIT
// Test support for the Windows programs under Wine: which programs there
// are, and runs of them in the suite's Wine prefix. Needs the test's
// LOGTABLE_EXE, LOGTABLE_C_EXE, LOGTABLE_WINDOWS_EXE, LOGTABLE_WINDOWS_C_EXE
// and LOGTABLE_WINE_PREFIX.
#ifndef LOGTABLE_TESTS_WINE_RUNS_HPP
#define LOGTABLE_TESTS_WINE_RUNS_HPP

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"

namespace winetest {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;

// A program built for both systems, the file it writes, and whether that
// file's lines end in CR LF (the include file) or LF (the header).
struct Program {
    const char* name;
    const char* native;
    const char* windows;
    const char* output;
    bool crlf;
};

const Program kPrograms[] = {{"logtable", LOGTABLE_EXE, LOGTABLE_WINDOWS_EXE, "logarithm.txt", true},
                             {"logtable_c", LOGTABLE_C_EXE, LOGTABLE_WINDOWS_C_EXE, "logarithm.h", false}};

// Why the Windows programs can't be run here, or empty when they can.
inline std::string missing_windows_build() {
    if (!fs::exists(LOGTABLE_WINDOWS_EXE) || !fs::exists(LOGTABLE_WINDOWS_C_EXE)) {
        return "no Windows build (MinGW-w64 cross compiler not installed)";
    }
    if (!testsupport::on_path("wine")) {
        return "Wine is not installed";
    }
    return "";
}

inline ProcessResult run_native(const Program& program, const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), program.native);
    return testsupport::run_process(args, dir);
}

inline std::vector<std::string> wine_env(const fs::path& prefix) {
    return {"WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8"};
}

// Wine, started with the address space laid out the same every time. With
// the kernel's randomisation some starts fail where something else took
// the addresses that Wine reserves: before the program runs ("failed to
// map the shared user data", status 1) or in ld.so on the way out (seen
// here in 5 of about 16,000 runs of the concurrent test; with setarch -R,
// in none of 48,000).
const std::vector<std::string> kWine = {"setarch", "-R", "wine"};

// The first Wine program of a prefix starts the Wine server and its
// services, which keep the standard streams they were given until the
// server goes: a run that started them would wait that long for the end of
// its output. For the shared prefix the test fixture has started them and
// keeps them up (start_wine.cmake says why); for a prefix of a case's own,
// or where this program runs outside ctest, the first run in each prefix
// has them started with nothing of ours, and the runs after it find them
// running.
inline void start_wine_server(const fs::path& prefix) {
    static std::mutex lock;
    static std::set<fs::path> started;
    const std::lock_guard<std::mutex> guard(lock);
    if (started.insert(prefix).second) {
        ScratchDir dir;
        testsupport::run_process({"sh", "-c", "exec setarch -R wine \"$0\" >/dev/null 2>&1 </dev/null",
                                  LOGTABLE_WINDOWS_EXE},
                                 dir.path(), wine_env(prefix));
    }
}

// Wine hands the program its arguments as wide strings decoded from
// UTF-8, whatever the caller's locale.
inline ProcessResult run_windows(const Program& program, const fs::path& dir, std::vector<std::string> args,
                          const fs::path& prefix = LOGTABLE_WINE_PREFIX) {
    start_wine_server(prefix);
    args.insert(args.begin(), program.windows);
    args.insert(args.begin(), kWine.begin(), kWine.end());
    return testsupport::run_process(args, dir, wine_env(prefix));
}

// The console turns "\n" into CR LF on Windows.
inline std::string without_cr(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// The temporary files a run may leave: ".logarithm.txt." and a suffix.
inline std::vector<std::string> temp_files(const Program& program, const fs::path& dir) {
    return testsupport::names_starting_with(dir, std::string(".") + program.output + ".");
}

}  // namespace winetest

#endif
