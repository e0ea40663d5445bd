// SPDX-License-Identifier: MIT
#include "simulation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace avrtest {
namespace {

using testsupport::run_process;

const std::string firmware_dir = AVR_FIRMWARE_DIR;
const std::string gcc_firmware_dir = AVR_GCC_FIRMWARE_DIR;
const std::string test_dir = AVR_TEST_DIR;
// Limits avr-gcc's builds of whole programs as well as avra's.
constexpr int assembler_timeout_s = 60;
// The programs run for a few seconds at most on a quiet machine; with the
// suite at -j8 beside other builds (a load of 80 on 15 cores) the longest,
// meter_rms_tc on the ATtiny4313, took 60 s.
constexpr int simulator_timeout_s = 300;

// Removes the escape sequences that set colours: ESC, a bracket, digits and semicolons, then m.
// Anything else, or a sequence cut off before its m, is kept as it is. uart_lines depends on this,
// because a colour reset after a line's final dot would hide the dot.
std::string without_colour(const std::string& log) {
    std::string plain;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\x1b' && i + 1 < log.size() && log[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < log.size() && ((log[end] >= '0' && log[end] <= '9') || log[end] == ';')) {
                ++end;
            }
            if (end < log.size() && log[end] == 'm') {
                i = end;
                continue;
            }
        }
        plain += log[i];
    }
    return plain;
}

}  // namespace

const std::array<Part, 2> parts{{{"ATmega328P", "atmega328p", 1}, {"ATtiny4313", "attiny4313", 2}}};

void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

std::string part_name(const testing::TestParamInfo<Part>& info) { return info.param.name; }

// Standard error is cut to 4000 characters, as simavr's log, which carries the UART output, can be
// long; standard output is given whole.
std::string describe(const testsupport::ProcessResult& r) {
    return "exit " + std::to_string(r.exit_status) + (r.timed_out ? " (timed out)" : "") + "\nstdout:\n" + r.out +
           "\nstderr:\n" + r.err.substr(0, 4000);
}

// Splits the build's list at white space, so one option cannot itself contain a space.
std::vector<std::string> project_warnings() {
    std::istringstream words(AVR_GCC_WARNINGS);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

bool avra_and_simavr_present() { return testsupport::on_path("avra") && testsupport::on_path("simavr"); }

bool avr_gcc_and_simavr_present() { return testsupport::on_path("avr-gcc") && testsupport::on_path("simavr"); }

namespace {

// Runs in the scratch directory, where the later build looks for the generated file. ASSERT needs
// a function returning void, so failure is reported through GoogleTest and a caller has to wrap
// the call to stop on it.
void run_generator(const char* program, const logtable::TableParams& params, const testsupport::ScratchDir& dir) {
    const auto generated =
        run_process({program, std::to_string(params.db0), std::to_string(params.dbmax)}, dir.path());
    ASSERT_EQ(generated.exit_status, 0) << describe(generated);
}

}  // namespace

// Finds the first line of the form "Code : 123 words", its fields separated by spaces, and gives
// 123; -1 when there is none.
long code_words(const std::string& avra_output) {
    std::istringstream in(avra_output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, colon, unit;
        long words = 0;
        if (fields >> name >> colon >> words >> unit && name == "Code" && colon == ":" && unit == "words") {
            return words;
        }
    }
    return -1;
}

// Keeps major and minor only: "7.3.0" gives "7.3", and "12" with its line end gives "12". When
// avr-gcc fails the search finds no digit, npos + 1 is 0, and the result is empty.
std::string avr_gcc_version() {
    const auto printed = run_process({"avr-gcc", "-dumpversion"}, std::filesystem::current_path());
    std::string version = printed.exit_status == 0 ? printed.out : "";
    const std::size_t dot = version.find('.');
    const std::size_t second = dot == std::string::npos ? dot : version.find_first_not_of("0123456789", dot + 1);
    return version.substr(0, second == std::string::npos ? version.find_last_of("0123456789") + 1 : second);
}

// Compiles the one source without linking and reads the first number under avr-size's header, the
// text column; -1 stays when no such line is printed. It writes firmware.o, so a program.elf in
// the same directory is left alone. EXPECT is used because ASSERT cannot return a value.
long firmware_bytes(const std::string& core, const std::string& source, const testsupport::ScratchDir& dir) {
    const auto compiled = run_process(
        {"avr-gcc", "-mmcu=" + core, "-Os", "-c", "-o", "firmware.o", std::string(AVR_GCC_FIRMWARE_DIR) + "/" + source},
        dir.path());
    EXPECT_EQ(compiled.exit_status, 0) << describe(compiled);
    const auto sized = run_process({"avr-size", "firmware.o"}, dir.path());
    EXPECT_EQ(sized.exit_status, 0) << describe(sized);
    std::istringstream table(sized.out);
    std::string header;
    std::getline(table, header);  // text data bss dec hex filename
    long text = -1;
    table >> text;
    return text;
}

// Adds up the sizes of the named symbols in program.elf, which has to be built first. A symbol
// without a size has only three fields, so the read fails and the line is passed over; a name not
// found adds nothing.
long symbol_bytes(const testsupport::ScratchDir& dir, const std::vector<std::string>& names) {
    const auto listed = run_process({"avr-nm", "-S", "program.elf"}, dir.path());
    std::istringstream in(listed.out);
    long bytes = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (fields >> address >> size >> type >> name &&
            std::find(names.begin(), names.end(), name) != names.end()) {
            // avr-nm prints sizes in hex: 0000001a is 26 bytes.
            bytes += std::strtol(size.c_str(), nullptr, 16);
        }
    }
    return bytes;
}

void generate(const logtable::TableParams& params, const testsupport::ScratchDir& dir) {
    run_generator(LOGTABLE_EXE, params, dir);
}

void generate_c_header(const logtable::TableParams& params, const testsupport::ScratchDir& dir) {
    run_generator(LOGTABLE_C_EXE, params, dir);
}

// Leaves program.elf in the scratch directory for simulate and symbol_bytes. As the compiler runs
// there, -I. finds a header that generate_c_header has written, which must therefore come first
// when a source includes it.
void build_with_avr_gcc(const std::string& core, const std::vector<std::string>& sources,
                        const testsupport::ScratchDir& dir, const std::vector<std::string>& defines,
                        const std::vector<std::string>& options) {
    std::vector<std::string> argv{"avr-gcc", "-mmcu=" + core, "-Os"};
    const std::vector<std::string> warnings = project_warnings();
    argv.insert(argv.end(), warnings.begin(), warnings.end());
    argv.insert(argv.end(), {"-I.", "-I", gcc_firmware_dir, "-I", test_dir});
    for (const std::string& name : defines) {
        argv.push_back("-D" + name);
    }
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-o", "program.elf"});
    argv.insert(argv.end(), sources.begin(), sources.end());
    const auto built = run_process(argv, dir.path(), {}, assembler_timeout_s);
    ASSERT_EQ(built.exit_status, 0) << describe(built);
    // Any output at all fails the build, so a warning stops the test even though avr-gcc exits
    // with 0.
    ASSERT_EQ(built.out + built.err, "") << "avr-gcc warns";
}

// Returns the result unjudged, so a caller can also examine a run that fails; assemble is the one
// that insists on success.
testsupport::ProcessResult run_avra(const std::string& source, const testsupport::ScratchDir& dir,
                                    const std::vector<std::string>& defines) {
    std::vector<std::string> argv{"avra", "-I", firmware_dir, "-I", test_dir};
    for (const std::string& name : defines) {
        argv.insert(argv.end(), {"-D", name});
    }
    // Without -e and -d, avra writes two more files beside the source.
    argv.insert(argv.end(), {"-o", "program.hex", "-e", "program.eep.hex", "-d", "program.obj", source});
    return run_process(argv, dir.path(), {}, assembler_timeout_s);
}

void assemble(const std::string& source, const testsupport::ScratchDir& dir,
              const std::vector<std::string>& defines) {
    const auto assembled = run_avra(source, dir, defines);
    const std::string assembler_log = assembled.out + assembled.err;
    ASSERT_EQ(assembled.exit_status, 0) << describe(assembled);
    // The exit status is not relied on alone: the log must also state success and contain no
    // warning.
    ASSERT_NE(assembler_log.find("Assembly complete with no errors"), std::string::npos) << assembler_log;
    ASSERT_EQ(assembler_log.find("Warning"), std::string::npos) << assembler_log;
}

// Runs the program at 16 MHz. The lines are replaced only after a clean exit in time; on failure
// the caller's vector keeps what it had.
void simulate(const std::string& core, const testsupport::ScratchDir& dir, std::vector<std::string>& lines,
              const std::string& program) {
    // simavr quits when the program sleeps with interrupts off; a program
    // that runs away is stopped by the timeout.
    const auto simulated =
        run_process({"simavr", "-m", core, "-f", "16000000", program}, dir.path(), {}, simulator_timeout_s);
    ASSERT_FALSE(simulated.timed_out) << describe(simulated);
    ASSERT_EQ(simulated.exit_status, 0) << describe(simulated);
    lines = uart_lines(simulated.err);
}

// Keeps the log lines that end in a dot, which is how simavr shows the control character ending a
// UART line, and drops the dot: "CASE 01." becomes "CASE 01". Other lines of the log are left out
// unless they too end in a dot.
std::vector<std::string> uart_lines(const std::string& log) {
    const std::string plain = without_colour(log);
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < plain.size()) {
        std::size_t end = plain.find('\n', begin);
        // The last line may lack its line end; it is then taken up to the end of the log, and
        // begin passes the size and ends the loop.
        if (end == std::string::npos) {
            end = plain.size();
        }
        // The first test keeps an empty line from reading the character before its beginning.
        if (end > begin && plain[end - 1] == '.') {
            lines.push_back(plain.substr(begin, end - 1 - begin));
        }
        begin = end + 1;
    }
    return lines;
}

}  // namespace avrtest
