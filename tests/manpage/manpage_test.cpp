// SPDX-License-Identifier: MIT
// Each manual page against its program (logtable, logtable-c): it renders
// without warnings, it names this version, its EXIT STATUS section lists
// statuses 0 to 6 with exactly the lines the program prints for them, and
// the rules it states are the program's: the range of the arguments, each
// example of how an argument is read, the file's line ends and layout.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstddef>
#include <regex>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// The text of a section as a reader sees it, near enough to find the
// page's sentences in: the words of the font macros (.B, .BR, .RB, ...)
// joined as roff joins them, escapes undone, the lines joined by spaces.
std::string section_text(const Page& page, const std::string& section) {
    std::string text;
    bool in_section = false;
    for (const std::string& line : page_lines(page)) {
        if (line.rfind(".SH", 0) == 0) {
            in_section = line == ".SH " + section || line == ".SH \"" + section + "\"";
            continue;
        }
        if (!in_section || line.rfind(".\\\"", 0) == 0) {
            continue;
        }
        std::string words = line;
        if (line.rfind('.', 0) == 0) {
            const std::size_t space = line.find(' ');
            const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
            words = space == std::string::npos ? "" : line.substr(space + 1);
            if (macro.size() == 2 && macro.find_first_not_of("BIR") == std::string::npos) {
                // Alternating fonts: the arguments run together.
                std::string joined;
                bool quoted = false;
                for (const char c : words) {
                    if (c == '"') {
                        quoted = !quoted;
                    } else if (c != ' ' || quoted) {
                        joined += c;
                    }
                }
                words = joined;
            } else if (macro != "B" && macro != "I") {
                words = "";
            }
        }
        words = std::regex_replace(words, std::regex(R"(\\f[BIRP])"), "");
        words = std::regex_replace(words, std::regex(R"(\\ )"), " ");
        words = std::regex_replace(words, std::regex(R"(\\\(pc)"), "*");
        if (!words.empty()) {
            text += (text.empty() ? "" : " ") + unescape(words);
        }
    }
    return text;
}

const Page& logtable_page() { return kPages[0]; }

ProcessResult run_in(const Page& page, const fs::path& dir, const std::string& db0, const std::string& dbmax) {
    return testsupport::run_process({page.program, db0, dbmax}, dir);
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

// The range that the pages give, in ARGUMENTS ("from LO to HI", logtable's
// page, which logtable-c's follows) and for statuses 3 and 5 ("outside
// LO..HI"): both ends and their neighbours, as db0 and as dbmax.
TEST_P(ManPage, AcceptsExactlyTheRangeItStates) {
    const std::string arguments = section_text(logtable_page(), "ARGUMENTS");
    std::smatch range;
    ASSERT_TRUE(std::regex_search(arguments, range, std::regex(R"(decimal integer from (\d+) to (\d+))"))) << arguments;
    const std::string statuses = section_text(GetParam(), "EXIT STATUS");
    const std::string outside = "outside " + range[1].str() + ".." + range[2].str();
    const std::regex any_outside(R"(outside (\d+)\.\.(\d+))");
    const auto stated = std::distance(std::sregex_iterator(statuses.begin(), statuses.end(), any_outside),
                                      std::sregex_iterator());
    EXPECT_EQ(stated, 2) << "statuses 3 and 5 each give the range: " << statuses;
    for (auto it = std::sregex_iterator(statuses.begin(), statuses.end(), any_outside); it != std::sregex_iterator();
         ++it) {
        EXPECT_EQ(it->str(), outside) << "EXIT STATUS and ARGUMENTS give other ranges";
    }
    const long lo = std::stol(range[1]);
    const long hi = std::stol(range[2]);
    const ScratchDir dir;
    for (const long value : {lo - 1, lo, hi, hi + 1}) {
        const bool inside = value >= lo && value <= hi;
        SCOPED_TRACE(value);
        EXPECT_EQ(run_in(GetParam(), dir.path(), std::to_string(value), "65535").exit_status, inside ? 0 : 3);
        EXPECT_EQ(run_in(GetParam(), dir.path(), "2048", std::to_string(value)).exit_status, inside ? 0 : 5);
    }
}

// Each example that logtable's page gives of how an argument is read ("A,
// B and C all mean N", "X means N", "(out of range)"), for both programs
// (logtable-c's page says they read them as logtable does): the example
// gives the status, the line and the file that N gives, as db0 and as dbmax.
TEST_P(ManPage, ReadsEachExampleArgumentAsThePageSays) {
    const std::string arguments = section_text(logtable_page(), "ARGUMENTS");
    if (std::string(GetParam().name) != logtable_page().name) {
        EXPECT_NE(section_text(GetParam(), "DESCRIPTION").find("read, and a run fails on them, exactly as for logtable(1)"),
                  std::string::npos);
    }
    struct Example {
        std::string argument;
        std::string meaning;
        bool out_of_range;
    };
    std::vector<Example> examples;
    std::smatch m;
    const std::regex all_mean(R"(So (.+?) all mean (\d+))");
    ASSERT_TRUE(std::regex_search(arguments, m, all_mean)) << arguments;
    const std::string meaning = m[2];
    const std::string listed = std::regex_replace(m[1].str(), std::regex(R"(,? and |, )"), " ");
    std::istringstream words(listed);
    for (std::string word; words >> word;) {
        examples.push_back({word, meaning, false});
    }
    const std::regex means(R"((\S+) means (\d+)( \(out of range\))?)");
    for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), means); it != std::sregex_iterator(); ++it) {
        examples.push_back({(*it)[1], (*it)[2], (*it)[3].matched});
    }
    ASSERT_GE(examples.size(), 4U) << arguments;
    const std::string in_range = "2048";
    for (const Example& e : examples) {
        SCOPED_TRACE(e.argument + " means " + e.meaning);
        for (const bool as_db0 : {true, false}) {
            const ScratchDir given;
            const ScratchDir meant;
            const ProcessResult a = as_db0 ? run_in(GetParam(), given.path(), e.argument, "65535")
                                           : run_in(GetParam(), given.path(), in_range, e.argument);
            const ProcessResult b = as_db0 ? run_in(GetParam(), meant.path(), e.meaning, "65535")
                                           : run_in(GetParam(), meant.path(), in_range, e.meaning);
            EXPECT_EQ(a.exit_status, b.exit_status);
            EXPECT_EQ(a.out, b.out);
            if (e.out_of_range) {
                EXPECT_EQ(a.exit_status, as_db0 ? 3 : 5) << "out of range";
            }
            if (a.exit_status == 0 && b.exit_status == 0) {
                EXPECT_EQ(testsupport::read_file(given.path() / GetParam().output),
                          testsupport::read_file(meant.path() / GetParam().output));
            }
        }
    }
}

// The other rules of logtable's ARGUMENTS, each a sentence of the page
// with the runs that hold both programs to it.
struct ArgumentRule {
    const char* sentence;
    std::vector<std::pair<std::vector<std::string>, int>> runs;  // arguments, status
};

const ArgumentRule argument_rules[] = {
    {"There must be exactly two arguments.", {{{}, 1}, {{"2048"}, 1}, {{"2048", "65535", "1"}, 1}}},
    {"leading white space and a sign are allowed",
     {{{" 2048", "65535"}, 0}, {{"+2048", "\t4000"}, 0}, {{"-2048", "65535"}, 3}, {{"2048", "-4000"}, 5}}},
    {"An argument with no digits is not a number", {{{"", "65535"}, 2}, {{"+", "65535"}, 2}, {{"2048", "x"}, 4}}},
    // 2^32 + 2048 would be 2048 if the digits wrapped.
    {"one whose digits go beyond 32 bits is out of range",
     {{{"4294969344", "65535"}, 3}, {{"2048", "4294969344"}, 5}, {{"99999999999999999999", "65535"}, 3}}},
    {"when both are wrong only db0 is reported", {{{"x", "y"}, 2}, {{"1279", "y"}, 3}, {{"x", "65536"}, 2}}},
    {"dbmax may be below, equal to or above db0", {{{"4000", "2000"}, 0}, {{"2000", "2000"}, 0}, {{"2000", "4000"}, 0}}},
};

TEST_P(ManPage, HoldsToEachRuleOfTheArguments) {
    const std::string arguments = section_text(logtable_page(), "ARGUMENTS");
    for (const ArgumentRule& rule : argument_rules) {
        SCOPED_TRACE(rule.sentence);
        EXPECT_NE(arguments.find(rule.sentence), std::string::npos) << "the page no longer says so";
        for (const auto& [args, status] : rule.runs) {
            const ScratchDir dir;
            std::vector<std::string> argv = {GetParam().program};
            argv.insert(argv.end(), args.begin(), args.end());
            EXPECT_EQ(testsupport::run_process(argv, dir.path()).exit_status, status)
                << testing::PrintToString(args);
        }
    }
}

// The file as FILES describes it: its line ends ("with CR LF line ends",
// "with LF line ends"), each symbol and table it names, and for the header
// its include guard.
TEST_P(ManPage, FileHasTheLineEndsAndTheNamesItStates) {
    const std::string files = section_text(GetParam(), "FILES");
    std::smatch ends;
    ASSERT_TRUE(std::regex_search(files, ends, std::regex(R"(with (CR LF|LF) line ends)"))) << files;
    const ScratchDir dir;
    ASSERT_EQ(run_in(GetParam(), dir.path(), "2048", "65535").exit_status, 0);
    const std::string bytes = testsupport::read_file(dir.path() / GetParam().output);
    const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const std::size_t crs = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    std::size_t crlfs = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
        ++crlfs;
    }
    if (ends[1] == "CR LF") {
        EXPECT_EQ(crlfs, lines) << "a line that ends in LF alone";
        EXPECT_EQ(crs, crlfs) << "a CR that ends no line";
    } else {
        EXPECT_EQ(crs, 0U) << "a CR in a file of LF line ends";
    }
    ASSERT_GT(lines, 0U);
    const bool header = GetParam().output == std::string("logarithm.h");
    for (const char* name : {"log10rm", "log10rs0", "log10rr0", "log10rs1", "log10rr1", "log10rr2"}) {
        EXPECT_NE(files.find(name), std::string::npos) << "FILES does not name " << name;
        const std::string defined = header ? std::string("#define ") + name + " " : std::string(".equ\t") + name + "=";
        EXPECT_NE(bytes.find(defined), std::string::npos) << defined;
    }
    for (const char* table : {"TLog10p1", "TLog10p2", "TLog10p3"}) {
        EXPECT_NE(files.find(table), std::string::npos) << "FILES does not name " << table;
        const std::string declared =
            header ? std::string("extern const int16_t ") + table + "[" : std::string(table) + ":\t.dw\t";
        EXPECT_NE(bytes.find(declared), std::string::npos) << declared;
    }
    if (files.find("an include guard") != std::string::npos) {
        std::smatch guard;
        ASSERT_TRUE(std::regex_search(bytes, guard, std::regex(R"(\n#ifndef (\w+)\n#define (\w+)\n)"))) << bytes.substr(0, 400);
        EXPECT_EQ(guard[1], guard[2]);
        // The guard closes the file: its #endif is the last line.
        EXPECT_TRUE(std::regex_search(bytes, std::regex(R"(\n#endif[^\n]*\n$)"))) << bytes.substr(bytes.size() - 80);
    }
}

// The entries FILES gives as examples of its two exceptions ("db0 = 4096
// gives -20036", "db0 = 1599, x = 22 gives -9530"): each is the first
// table's entry at x (x = 0 where none is named) in that program's file.
TEST_P(ManPage, FirstTableHoldsTheEntriesItGives) {
    const std::string files = section_text(logtable_page(), "FILES");
    const std::regex gives(R"(db0 = (\d+)(, x = (\d+))? gives -(\d+))");
    int examples = 0;
    for (auto it = std::sregex_iterator(files.begin(), files.end(), gives); it != std::sregex_iterator(); ++it) {
        const std::string db0 = (*it)[1];
        const int x = (*it)[3].matched ? std::stoi((*it)[3]) : 0;
        const std::string entry = "-" + (*it)[4].str();
        SCOPED_TRACE("db0 " + db0 + ", x " + std::to_string(x));
        const ScratchDir dir;
        ASSERT_EQ(run_in(GetParam(), dir.path(), db0, "65535").exit_status, 0);
        const std::string bytes = testsupport::read_file(dir.path() / GetParam().output);
        // The words of table 0 in order: the numbers after its label (both
        // files assemble it, as .dw or .word lines).
        const std::size_t start = bytes.find("TLog10p1:");
        ASSERT_NE(start, std::string::npos);
        const std::string rest = bytes.substr(start + std::string("TLog10p1:").size());
        std::vector<std::string> numbers;
        const std::regex number(R"(-?\d+)");
        for (auto n = std::sregex_iterator(rest.begin(), rest.end(), number);
             n != std::sregex_iterator() && numbers.size() <= static_cast<std::size_t>(x / 2); ++n) {
            numbers.push_back(n->str());
        }
        ASSERT_GT(numbers.size(), static_cast<std::size_t>(x / 2));
        EXPECT_EQ(numbers[static_cast<std::size_t>(x / 2)], entry);
        ++examples;
    }
    EXPECT_EQ(examples, 2) << files;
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
