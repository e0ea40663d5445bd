// SPDX-License-Identifier: MIT
// The code of the READMEs, built as written. Every fenced block with a
// language (sh, asm, c, cpp) is one of:
// - a block between markers whose lines a test runs: "way in" (below),
//   "meter" (tests/avr's meter examples), "scale code" (tests/avr's
//   scales), "meter_snapshot program" (tests/avr's snapshot test),
//   "quick-start" and "install" (.ci/fresh-machine.sh, which needs a
//   machine of its own);
// - after "<!-- fragment: PATH -->": lines of PATH, a whole program here
//   that the suite builds, standing there in the block's order (blank lines
//   and "..." left out, runs of blanks read as one);
// - after "<!-- build lines: PATH -->": shell lines run with PATH as app.c
//   beside the avr-gcc routines and logarithm.h, for PART each part of the
//   tests and DIR the folder;
// - after "<!-- library lines -->": shell lines run in a home whose
//   sketchbook holds the Arduino library from the build's zip;
// - after "<!-- tree lines -->": shell lines run at the top of a copy of
//   the source tree.
// The top README's three ways in are built by their own lines (the ones
// the fresh-machine check runs against the package, extracted by the same
// tools/readme_ways_in.awk), here against the build tree: the routines of
// firmware/, the build's programs first on PATH, and for the sketch the
// library that the build made in place of the installed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::run_process;
using testsupport::ScratchDir;

const std::string source_dir = LOGTABLE_SOURCE_DIR;

const char* const readmes[] = {"README.md",
                               "firmware/avr/README.md",
                               "firmware/avr-gcc/README.md",
                               "firmware/arduino/README.md",
                               "examples/avr/README.md",
                               "examples/avr-gcc/README.md",
                               "examples/arduino/README.md"};

// The kinds of marked regions whose blocks other tests or the
// fresh-machine check run.
const char* const run_kinds[] = {"way in", "meter", "scale code", "quick-start", "install",
                                 "meter_snapshot program"};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string describe(const ProcessResult& r) {
    return "exit " + std::to_string(r.exit_status) + "\n" + r.out + r.err;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A line as the comparison reads it: trimmed, each run of blanks one space.
std::string normalised(const std::string& line) {
    std::string out;
    for (const char c : line) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

struct Block {
    int line;               // of the opening fence
    std::string language;   // after the fence
    std::string region;     // the kind of marked region it lies in, or ""
    std::string mark;       // the marker line just before it, or ""
    std::vector<std::string> lines;
};

std::vector<Block> blocks_of(const std::string& text) {
    std::vector<Block> blocks;
    std::string region;
    std::string last;  // the last line before a fence that is not blank
    bool inside = false;
    int number = 0;
    for (const std::string& line : lines_of(text)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                blocks.push_back({number, line.substr(3), region, last.rfind("<!--", 0) == 0 ? last : "", {}});
            }
            inside = !inside;
            last = line;
            continue;
        }
        if (inside) {
            blocks.back().lines.push_back(line);
            continue;
        }
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(<!-- end ([a-z_ -]+) -->)"))) {
            region.clear();
        } else if (std::regex_match(line, m, std::regex(R"(<!-- ([a-z_ -]+)(: .*)? -->)"))) {
            const std::string kind = m[1];
            if (std::find(std::begin(run_kinds), std::end(run_kinds), kind) != std::end(run_kinds)) {
                region = kind;
            }
        }
        if (!line.empty()) {
            last = line;
        }
    }
    return blocks;
}

std::string marked_path(const Block& block, const std::string& kind) {
    const std::string head = "<!-- " + kind + ": ";
    if (block.mark.rfind(head, 0) != 0) {
        return "";
    }
    return block.mark.substr(head.size(), block.mark.size() - head.size() - 4);
}

// The lines of a fragment, less blank lines and "...", each found in the
// program after the one before it.
std::string missing_line(const std::vector<std::string>& fragment, const std::string& program) {
    const std::vector<std::string> whole = lines_of(program);
    std::size_t at = 0;
    for (const std::string& line : fragment) {
        const std::string wanted = normalised(line);
        if (wanted.empty() || wanted == "...") {
            continue;
        }
        while (at < whole.size() && normalised(whole[at]) != wanted) {
            ++at;
        }
        if (at == whole.size()) {
            return line;
        }
        ++at;
    }
    return "";
}

std::string shell_of(const std::vector<std::string>& lines) {
    std::string shell = "PATH='" + fs::path(LOGTABLE_EXE).parent_path().string() + ":" +
                        fs::path(LOGTABLE_C_EXE).parent_path().string() + "':\"$PATH\"\n";
    for (const std::string& line : lines) {
        shell += line + "\n";
    }
    return shell;
}

const char* const parts[] = {"atmega328p", "attiny4313"};

class ReadmeBlocks : public testing::TestWithParam<const char*> {};

// Every block with a language is run by a test, or marked as above, and a
// fragment's lines are its program's.
TEST_P(ReadmeBlocks, EachIsRunOrAFragmentOfAProgramThatIsBuilt) {
    const std::string readme = GetParam();
    const std::vector<Block> blocks = blocks_of(testsupport::read_file(source_dir + "/" + readme));
    ASSERT_FALSE(blocks.empty());
    for (const Block& block : blocks) {
        SCOPED_TRACE(readme + ":" + std::to_string(block.line));
        if (block.language.empty() || !block.region.empty()) {
            continue;
        }
        const std::string fragment = marked_path(block, "fragment");
        const std::string built = marked_path(block, "build lines");
        if (!fragment.empty()) {
            ASSERT_TRUE(fs::exists(source_dir + "/" + fragment)) << fragment;
            EXPECT_EQ(fragment.rfind("tests/readme/", 0), 0U) << "a program that this test builds";
            EXPECT_EQ(missing_line(block.lines, testsupport::read_file(source_dir + "/" + fragment)), "")
                << "the fragment's line that " << fragment << " does not hold in its order";
        } else if (!built.empty()) {
            EXPECT_EQ(block.language, "sh");
            EXPECT_TRUE(fs::exists(source_dir + "/" + built)) << built;
        } else {
            EXPECT_TRUE(block.mark == "<!-- library lines -->" || block.mark == "<!-- tree lines -->")
                << "a ```" << block.language << " block that no test runs and no marker names a fragment of";
        }
    }
}

std::string readme_name(const testing::TestParamInfo<const char*>& info) {
    return replace_all(replace_all(replace_all(info.param, "/", "_"), ".md", ""), "-", "_");
}

INSTANTIATE_TEST_SUITE_P(Readmes, ReadmeBlocks, testing::ValuesIn(readmes), readme_name);

// The blocks of one kind of marker, over every README, with the README's name.
struct Marked {
    std::string readme;
    Block block;
};

std::vector<Marked> marked_blocks(const std::string& kind) {
    std::vector<Marked> found;
    for (const char* readme : readmes) {
        for (const Block& block : blocks_of(testsupport::read_file(source_dir + "/" + readme))) {
            if (block.region.empty() &&
                (block.mark == "<!-- " + kind + " -->" || block.mark.rfind("<!-- " + kind + ": ", 0) == 0)) {
                found.push_back({readme, block});
            }
        }
    }
    return found;
}

// Each program of tests/readme that fragments name, built: the C with
// avr-gcc for both parts under the project's warnings, every routine and
// helper beside it; the assembler with avra for the ATmega328P; the sketch
// with arduino-builder against the build's library.
TEST(ReadmeFragmentPrograms, Build) {
    if (!testsupport::on_path("avr-gcc") || !testsupport::on_path("avra")) {
        GTEST_SKIP() << "needs avr-gcc and avra";
    }
    const std::string firmware = source_dir + "/firmware/avr-gcc";
    std::vector<std::string> routines;
    for (const auto& entry : fs::directory_iterator(firmware)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".c" || ext == ".S") {
            routines.push_back(entry.path().string());
        }
    }
    std::vector<std::string> programs;
    for (const Marked& m : marked_blocks("fragment")) {
        programs.push_back(marked_path(m.block, "fragment"));
    }
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    ASSERT_FALSE(programs.empty());
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const std::string path = source_dir + "/" + program;
        const ScratchDir dir;
        const std::string ext = fs::path(program).extension().string();
        if (ext == ".c") {
            ASSERT_EQ(run_process({LOGTABLE_C_EXE, "2048", "65535"}, dir.path()).exit_status, 0);
            for (const char* part : parts) {
                std::vector<std::string> argv = {"sh", "-c", std::string("exec avr-gcc -mmcu=") + part +
                                                                 " -Os " AVR_GCC_WARNINGS " -Werror -ffunction-sections"
                                                                 " -Wl,--gc-sections -I. -I\"$0\" -o app.elf \"$@\"",
                                                 firmware, path};
                argv.insert(argv.end(), routines.begin(), routines.end());
                const ProcessResult r = run_process(argv, dir.path());
                EXPECT_EQ(r.exit_status, 0) << part << "\n" << describe(r);
            }
        } else if (ext == ".asm") {
            ASSERT_EQ(run_process({LOGTABLE_EXE, "2048", "65535"}, dir.path()).exit_status, 0);
            fs::copy_file(path, dir.path() / "program.asm");
            const ProcessResult r = run_process({"avra", "-I", source_dir + "/firmware/avr", "program.asm"}, dir.path());
            EXPECT_EQ(r.exit_status, 0) << describe(r);
            EXPECT_TRUE(fs::exists(dir.path() / "program.hex"));
        } else if (ext == ".ino") {
            if (!testsupport::on_path("arduino-builder") || std::string(LOGTABLE_ARDUINO_LIBRARY).empty()) {
                std::printf("%s: not built, needs arduino-builder and the build's Arduino library\n", program.c_str());
                continue;
            }
            const fs::path sketch = dir.path() / fs::path(program).stem();
            fs::create_directories(sketch);
            fs::copy_file(path, sketch / fs::path(program).filename());
            fs::create_directories(dir.path() / "libraries");
            fs::create_directories(dir.path() / "built");
            fs::create_directory_symlink(LOGTABLE_ARDUINO_LIBRARY, dir.path() / "libraries" / "logtable");
            const ProcessResult r = run_process(
                {"arduino-builder", "-compile", "-hardware", "/usr/share/arduino/hardware", "-tools",
                 "/usr/share/arduino/hardware/tools/avr", "-libraries", (dir.path() / "libraries").string(), "-fqbn",
                 "arduino:avr:uno", "-prefs", "compiler.cpp.extra_flags=-DDECIMAL_DIG=9", "-build-path",
                 (dir.path() / "built").string(), (sketch / fs::path(program).filename()).string()},
                dir.path(), {}, 180);
            EXPECT_EQ(r.exit_status, 0) << describe(r);
        } else {
            ADD_FAILURE() << "no way to build " << program;
        }
    }
}

// Each "build lines" block as written, with PART each part, DIR the
// folder, app.c the program it names, beside the avr-gcc routines and
// logarithm.h.
TEST(ReadmeBuildLines, RunAsWritten) {
    if (!testsupport::on_path("avr-gcc")) {
        GTEST_SKIP() << "needs avr-gcc";
    }
    const std::vector<Marked> blocks = marked_blocks("build lines");
    ASSERT_FALSE(blocks.empty());
    for (const Marked& m : blocks) {
        for (const char* part : parts) {
            SCOPED_TRACE(m.readme + ":" + std::to_string(m.block.line) + ", " + part);
            const ScratchDir dir;
            for (const auto& entry : fs::directory_iterator(source_dir + "/firmware/avr-gcc")) {
                fs::copy_file(entry.path(), dir.path() / entry.path().filename());
            }
            fs::copy_file(source_dir + "/" + marked_path(m.block, "build lines"), dir.path() / "app.c");
            ASSERT_EQ(run_process({LOGTABLE_C_EXE, "2048", "65535"}, dir.path()).exit_status, 0);
            std::vector<std::string> lines;
            for (const std::string& line : m.block.lines) {
                lines.push_back(replace_all(replace_all(line, "PART", part), "DIR", "."));
            }
            const ProcessResult r = run_process({"sh", "-e", "-c", shell_of(lines)}, dir.path());
            EXPECT_EQ(r.exit_status, 0) << describe(r);
            EXPECT_TRUE(fs::exists(dir.path() / "a.out"));
        }
    }
}

// Each "library lines" block as written, in a home whose sketchbook holds
// the library from the build's zip.
TEST(ReadmeLibraryLines, RunAsWritten) {
    if (!testsupport::on_path("unzip") || std::string(LOGTABLE_ARDUINO_ZIP).empty()) {
        GTEST_SKIP() << "needs unzip and the build's Arduino library";
    }
    for (const Marked& m : marked_blocks("library lines")) {
        SCOPED_TRACE(m.readme + ":" + std::to_string(m.block.line));
        const ScratchDir home;
        const fs::path libraries = home.path() / "Arduino" / "libraries";
        fs::create_directories(libraries);
        ASSERT_EQ(run_process({"unzip", "-q", LOGTABLE_ARDUINO_ZIP, "-d", libraries.string()}, home.path()).exit_status,
                  0);
        const ProcessResult r = run_process({"sh", "-e", "-c", shell_of(m.block.lines)}, home.path(),
                                            {"HOME=" + home.path().string()});
        EXPECT_EQ(r.exit_status, 0) << describe(r);
    }
}

// Each "tree lines" block as written, at the top of a copy of the source
// tree (its files less the builds and the repository).
TEST(ReadmeTreeLines, RunAsWritten) {
    const std::vector<Marked> blocks = marked_blocks("tree lines");
    for (const Marked& m : blocks) {
        SCOPED_TRACE(m.readme + ":" + std::to_string(m.block.line));
        const ScratchDir dir;
        const fs::path tree = dir.path() / "logtable";
        fs::create_directory(tree);
        for (const auto& entry : fs::directory_iterator(source_dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "build" && name != ".git") {
                fs::copy(entry.path(), tree / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            }
        }
        const ProcessResult r = run_process({"sh", "-e", "-c", shell_of(m.block.lines)}, tree, {}, 600);
        EXPECT_EQ(r.exit_status, 0) << describe(r);
    }
}

struct Way {
    const char* name;   // WAY of its marker
    const char* built;  // what its lines make, in its folder
    std::vector<const char*> needs;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

const Way ways[] = {{"avra", "level.hex", {"avra"}},
                    {"avr-gcc", "a.out", {"avr-gcc"}},
                    {"arduino", "build/level.ino.hex", {"arduino-builder", "/usr/share/arduino/hardware"}}};

class ReadmeWayIn : public testing::TestWithParam<Way> {};

TEST_P(ReadmeWayIn, BuildsByItsLinesFromTheTree) {
    const Way& way = GetParam();
    for (const char* need : way.needs) {
        if (need[0] == '/' ? !fs::exists(need) : !testsupport::on_path(need)) {
            GTEST_SKIP() << need << " is not installed";
        }
    }
    if (std::string(way.name) == "arduino" && std::string(LOGTABLE_ARDUINO_LIBRARY).empty()) {
        GTEST_SKIP() << "the build made no Arduino library";
    }
    const ScratchDir dir;
    const ProcessResult extracted = run_process(
        {"awk", "-v", "dir=" + dir.path().string(), "-f", source_dir + "/tools/readme_ways_in.awk", source_dir + "/README.md"},
        dir.path());
    ASSERT_EQ(extracted.exit_status, 0) << describe(extracted);
    const fs::path folder = dir.path() / way.name;
    ASSERT_TRUE(fs::exists(folder / "lines.sh")) << "no way in " << way.name << " in README.md";
    // The library of the build where the package would put it: a folder
    // of built-in libraries that holds it alone.
    const fs::path libraries = dir.path() / "built-in-libraries";
    fs::create_directory(libraries);
    if (!std::string(LOGTABLE_ARDUINO_LIBRARY).empty()) {
        fs::create_directory_symlink(LOGTABLE_ARDUINO_LIBRARY, libraries / "logtable");
    }
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(testsupport::read_file(folder / "lines.sh"))) {
        lines.push_back(replace_all(
            replace_all(replace_all(line, "/usr/share/logtable/avr-gcc", source_dir + "/firmware/avr-gcc"),
                        "/usr/share/logtable/avr", source_dir + "/firmware/avr"),
            "-built-in-libraries /usr/share/arduino/libraries", "-built-in-libraries " + libraries.string()));
    }
    const ProcessResult r = run_process({"sh", "-e", "-c", shell_of(lines)}, folder, {}, 180);
    ASSERT_EQ(r.exit_status, 0) << describe(r);
    EXPECT_TRUE(fs::exists(folder / way.built)) << way.built;
}

std::string way_name(const testing::TestParamInfo<Way>& info) { return replace_all(info.param.name, "-", "_"); }

INSTANTIATE_TEST_SUITE_P(Ways, ReadmeWayIn, testing::ValuesIn(ways), way_name);

}  // namespace
