// SPDX-License-Identifier: MIT
// The generated file assembled by avra into AVR program memory: it must
// assemble without error or warning, and the image must hold exactly the
// table entries and symbol values the generator stands for.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "intel_hex.hpp"
#include "logtable/segment_plan.hpp"
#include "process.hpp"
#include "table_tests.hpp"

namespace {

namespace fs = std::filesystem;
using logtable::TableParams;
using testsupport::ProcessResult;

// A firmware source that takes the file in and places every symbol and
// label it defines, so that a missing or misspelt one fails to assemble.
const char* const kProgram =
    ".device ATmega328P\n"
    ".include \"logarithm.txt\"\n"
    ".dw log10rm, log10rs0, log10rr0, log10rs1, log10rr1, log10rr2\n"
    ".dw TLog10p1, TLog10p2, TLog10p3\n";

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Program memory from byte address 0 on, as little-endian signed words.
// Fails the test on a gap or an odd byte count.
std::vector<std::int16_t> program_words(const testsupport::MemoryImage& image) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [address, byte] : image) {
        if (address != bytes.size()) {
            ADD_FAILURE() << "program memory has a gap before byte address " << address;
            return {};
        }
        bytes.push_back(byte);
    }
    EXPECT_EQ(bytes.size() % 2, 0U) << "program memory ends in half a word";
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return words;
}

class AssembledFile : public testing::TestWithParam<TableParams> {};

TEST_P(AssembledFile, ProgramMemoryHoldsTheTablesAndSymbols) {
    if (!testsupport::on_path("avra")) {
        GTEST_SKIP() << "avra is not installed";
    }
    const TableParams p = GetParam();
    testsupport::ScratchDir dir;
    const ProcessResult gen =
        testsupport::run_process({LOGTABLE_EXE, std::to_string(p.db0), std::to_string(p.dbmax)}, dir.path());
    ASSERT_EQ(gen.exit_status, 0) << gen.out;
    testsupport::write_file(dir.path() / "program.asm", kProgram);

    const ProcessResult as = testsupport::run_process({"avra", "program.asm"}, dir.path());
    const std::string report = as.out + as.err;
    ASSERT_EQ(as.exit_status, 0) << report;
    EXPECT_FALSE(contains(report, "Error")) << report;
    EXPECT_FALSE(contains(report, "Warning")) << report;
    EXPECT_TRUE(contains(as.out, "Assembly complete with no errors.\n")) << report;

    const std::vector<std::int16_t> words =
        program_words(testsupport::parse_intel_hex(testsupport::read_file(dir.path() / "program.hex")));

    // The three tables in order, entry by entry; then the six symbols and
    // the word addresses of the three labels.
    std::vector<std::int16_t> expected;
    std::vector<int> label_address;
    for (const logtable::TableSegment& s : logtable::make_segments(p)) {
        label_address.push_back(static_cast<int>(expected.size()));
        for (int i = 0; i < logtable::entry_count(s); ++i) {
            expected.push_back(static_cast<std::int16_t>(logtable::entry_value(s, logtable::entry_x(s, i), p)));
        }
    }
    const int table2_entries = p.dbmax / 256 - 3;
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(33 + 77 + table2_entries));
    ASSERT_EQ(label_address, (std::vector<int>{0, 33, 33 + 77}));
    for (const int symbol : {static_cast<int>(p.db0), 2, 64, 16, 1280, static_cast<int>(p.dbmax)}) {
        expected.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(symbol)));
    }
    for (const int address : label_address) {
        expected.push_back(static_cast<std::int16_t>(address));
    }

    ASSERT_EQ(words.size(), expected.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(words[i], expected[i]) << "program word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, AssembledFile, testing::ValuesIn(testsupport::table_pairs()), testsupport::pair_name);

}  // namespace
