// SPDX-License-Identifier: MIT
// Each manual page against its program (logtable, logtable-c): it renders
// without warnings, it names this version, and its EXIT STATUS section
// lists statuses 0 to 6 with exactly the lines the program prints for them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;

const std::vector<std::string> kRenderEnv = {"LC_ALL=C.UTF-8", "MANWIDTH=80"};

// A program, its page and the file it writes.
struct Page {
    const char* name;
    const char* path;
    const char* program;
    const char* output;
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

const Page kPages[] = {
    {"logtable", LOGTABLE_MANPAGE, LOGTABLE_EXE, "logarithm.txt"},
    {"logtable_c", LOGTABLE_C_MANPAGE, LOGTABLE_C_EXE, "logarithm.h"},
};

std::vector<std::string> page_lines(const Page& page) {
    std::istringstream in(testsupport::read_file(page.path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A printed line as the page writes it in roff: "\-" for the hyphen, "\&"
// as a zero-width guard, "\e" for a backslash. Any other escape would
// change what the reader sees, so it is kept and the comparison fails.
std::string unescape(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size()) {
            const char next = roff[i + 1];
            if (next == '-' || next == 'e' || next == '&') {
                if (next != '&') {
                    text += next == 'e' ? '\\' : '-';
                }
                ++i;
                continue;
            }
        }
        text += roff[i];
    }
    return text;
}

struct PageStatus {
    int status;
    std::vector<std::string> lines;  // as printed, without the line end
};

// The EXIT STATUS section: each status is a ".TP" paragraph tagged ".B N";
// each line it prints stands alone in a ".nf" ... ".fi" block below it.
std::vector<PageStatus> page_statuses(const Page& page) {
    std::vector<PageStatus> statuses;
    bool in_section = false;
    bool after_tp = false;
    bool in_nofill = false;
    for (const std::string& line : page_lines(page)) {
        if (line.rfind(".SH", 0) == 0) {
            in_section = line == ".SH \"EXIT STATUS\"";
            continue;
        }
        if (!in_section) {
            continue;
        }
        if (after_tp && line.rfind(".B ", 0) == 0) {
            statuses.push_back({std::stoi(line.substr(3)), {}});
        } else if (line == ".nf") {
            in_nofill = true;
        } else if (line == ".fi") {
            in_nofill = false;
        } else if (in_nofill && !statuses.empty()) {
            statuses.back().lines.push_back(unescape(line));
        }
        after_tp = line == ".TP";
    }
    return statuses;
}

struct StatusRun {
    const char* what;
    std::vector<std::string> args;
    bool directory_in_the_way;  // a directory named as the output file
    bool size_limit;            // a file-size limit of one block
    const char* inject;         // a fault strace injects (-e), or null
    int status;
};

const StatusRun kRuns[] = {
    {"a table written", {"2048", "65535"}, false, false, nullptr, 0},
    {"one argument", {"2048"}, false, false, nullptr, 1},
    {"db0 not a number", {"dB", "65535"}, false, false, nullptr, 2},
    {"db0 out of range", {"1279", "65535"}, false, false, nullptr, 3},
    {"dbmax not a number", {"2048", "-"}, false, false, nullptr, 4},
    {"dbmax out of range", {"2048", "65536"}, false, false, nullptr, 5},
    {"a directory in the way", {"2048", "65535"}, true, false, nullptr, 6},
    {"a file-size limit", {"2048", "65535"}, false, true, nullptr, 6},
    // The second fsync is the directory's, after the rename.
    {"the directory's sync fails", {"2048", "65535"}, false, false, "inject=fsync:error=EIO:when=2", 6},
};

ProcessResult run_case(const StatusRun& run, const Page& page, const fs::path& dir) {
    if (run.directory_in_the_way) {
        fs::create_directory(dir / page.output);
    }
    std::vector<std::string> argv = {page.program};
    if (run.size_limit) {
        // The file (3,322 or 4,669 bytes) outgrows the limit in any shell's units.
        argv = {"sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", page.program};
    }
    if (run.inject != nullptr) {
        // LeakSanitizer can't work under ptrace.
        argv = {"strace", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", run.inject, page.program};
    }
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    return testsupport::run_process(argv, dir);
}

class ManPage : public testing::TestWithParam<Page> {};

TEST_P(ManPage, ListsStatusesZeroToSixInOrder) {
    std::vector<int> listed;
    for (const PageStatus& s : page_statuses(GetParam())) {
        listed.push_back(s.status);
        EXPECT_FALSE(s.lines.empty()) << "status " << s.status << " shows no line";
    }
    EXPECT_EQ(listed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_P(ManPage, EveryStatusPrintsALineThePageShowsForIt) {
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed: it fails the directory's sync";
    }
    const std::vector<PageStatus> statuses = page_statuses(GetParam());
    std::set<std::string> printed;  // "status|line"
    for (const StatusRun& run : kRuns) {
        SCOPED_TRACE(run.what);
        const ScratchDir dir;
        const ProcessResult r = run_case(run, GetParam(), dir.path());
        ASSERT_EQ(r.exit_status, run.status);
        ASSERT_FALSE(r.out.empty());
        ASSERT_EQ(r.out.back(), '\n');
        const std::string line = r.out.substr(0, r.out.size() - 1);
        printed.insert(std::to_string(run.status) + "|" + line);
        bool shown = false;
        for (const PageStatus& s : statuses) {
            for (const std::string& l : s.lines) {
                shown = shown || (s.status == run.status && l == line);
            }
        }
        EXPECT_TRUE(shown) << "status " << run.status << " prints \"" << line
                           << "\", which the page does not show for it";
    }
    // And no line on the page that the program never prints.
    for (const PageStatus& s : statuses) {
        for (const std::string& l : s.lines) {
            EXPECT_EQ(printed.count(std::to_string(s.status) + "|" + l), 1U)
                << "the page shows \"" << l << "\" for status " << s.status << "; no run printed it";
        }
    }
}

TEST_P(ManPage, NamesThisVersion) {
    // The title line, after any comment lines above it.
    const std::vector<std::string> lines = page_lines(GetParam());
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind(".TH ", 0) == 0; });
    ASSERT_NE(title, lines.end());
    EXPECT_NE(title->find("\"logtable " LOGTABLE_VERSION "\""), std::string::npos) << *title;
}

TEST_P(ManPage, RendersWithoutWarningsInMan) {
    if (!testsupport::on_path("man")) {
        GTEST_SKIP() << "man (man-db) is not installed";
    }
    const ScratchDir dir;
    const ProcessResult r = testsupport::run_process({"man", "--warnings", "-l", GetParam().path}, dir.path(), kRenderEnv);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("EXIT STATUS"), std::string::npos);
}

TEST_P(ManPage, PassesMandocLint) {
    if (!testsupport::on_path("mandoc")) {
        GTEST_SKIP() << "mandoc is not installed";
    }
    const ScratchDir dir;
    const ProcessResult r = testsupport::run_process({"mandoc", "-Tlint", GetParam().path}, dir.path(), kRenderEnv);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

std::string page_name(const testing::TestParamInfo<Page>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(kPages), page_name);

}  // namespace
