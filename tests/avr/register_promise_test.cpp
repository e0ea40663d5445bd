// SPDX-License-Identifier: MIT
// Reading a routine's register promise from the table of its README, which
// the simulated tests hold every call to; and the avr-gcc README's account
// of the same routines, which must allow what each form changes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

#include "readme_figures.hpp"
#include "register_promise.hpp"

namespace {

std::uint32_t bits(std::initializer_list<int> registers) {
    std::uint32_t mask = 0;
    for (const int k : registers) {
        mask |= std::uint32_t{1} << k;
    }
    return mask;
}

TEST(RegistersNamed, ListsRangesAndPairs) {
    struct Case {
        const char* cell;
        std::uint32_t registers;
    };
    const Case cases[] = {
        {"r0, r18, r20, r21, r30, r31 (Z), SREG", bits({0, 18, 20, 21, 30, 31})},
        {"r18 to r23, r30, r31 (Z), SREG", bits({18, 19, 20, 21, 22, 23, 30, 31})},
        {"r25:r24:r23:r22 = p, unsigned, r22 the lowest byte", bits({22, 23, 24, 25})},
        // A symbol that holds "r2" and a range of numbers are no registers.
        {"r25:r24 = x, unsigned, 0 to `dbmax` (`log10rr2`); a larger x is read as `dbmax`", bits({24, 25})},
        {"the text and a NUL in that RAM; r24 = its length, 4 to 7", bits({24})},
        {"all others, r0 and r1 included", bits({0, 1})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(avrtest::registers_named(c.cell), c.registers) << c.cell;
    }
}

TEST(RegisterPromise, KeepsAllOthersAndReadsTheSameAndR1) {
    const std::string readme =
        "Text before.\n\n"
        "| | `mul.asm` | `tiny.asm` |\n"
        "|---|---|---|\n"
        "| in | r25:r24 = x | the same |\n"
        "| out | r25:r24 = level | the same |\n"
        "| changed | r0, r18, r30, r31 (Z), SREG | r18 to r20, SREG |\n"
        "| kept | all others; r1 is zero on return | all others, r0 and r1 included |\n"
        "\n| changed | r2 |\n";
    const avrtest::RegisterPromise mul = avrtest::register_promise(readme, "mul.asm");
    ASSERT_TRUE(mul.found);
    EXPECT_EQ(mul.in, bits({24, 25}));
    EXPECT_EQ(mul.changed, bits({0, 18, 30, 31}));
    EXPECT_TRUE(mul.r1_zero);
    EXPECT_EQ(mul.keep, ~bits({0, 1, 18, 24, 25, 30, 31}));

    const avrtest::RegisterPromise tiny = avrtest::register_promise(readme, "tiny.asm");
    ASSERT_TRUE(tiny.found);
    EXPECT_EQ(tiny.out, bits({24, 25}));
    EXPECT_FALSE(tiny.r1_zero);
    EXPECT_EQ(tiny.keep, ~bits({18, 19, 20, 24, 25}));

    EXPECT_FALSE(avrtest::register_promise(readme, "other.asm").found);
    EXPECT_EQ(avrtest::promise_defines(tiny),
              (std::vector<std::string>{"LT_KEEP=0xFCE3FFFF", "LT_R1_ZERO=0"}));
}

// The registers that firmware/avr-gcc/README.md lets the routine of a
// section change: its sentence "It changes ... and SREG", across lines.
std::uint32_t gcc_readme_changes(const std::string& readme, const std::string& heading) {
    std::istringstream in(readme);
    std::string text;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            inside = line == heading;
        } else if (inside) {
            text += line + " ";
        }
    }
    const std::size_t from = text.find("It changes ");
    const std::size_t to = text.find(" and SREG", from);
    return from == std::string::npos || to == std::string::npos ? 0 : avrtest::registers_named(text.substr(from, to - from));
}

// The .S forms run the instructions of the avra forms, so every register
// that a form's table lets it change is one that the avr-gcc README names.
TEST(RegisterPromise, TheAvrGccReadmeNamesWhatEachFormChanges) {
    struct Routine {
        const char* heading;
        const char* forms[2];
    };
    const Routine routines[] = {{"## The routine", {"log10lookup.asm", "log10lookup_tiny.asm"}},
                                {"## The precise level", {"log10precise.asm", "log10precise_tiny.asm"}},
                                {"## The level of a power", {"log10power.asm", "log10power_tiny.asm"}}};
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    for (const Routine& routine : routines) {
        const std::uint32_t named = gcc_readme_changes(readme, routine.heading);
        ASSERT_NE(named, 0U) << "no \"It changes ... and SREG\" under " << routine.heading;
        for (const char* form : routine.forms) {
            const std::uint32_t changed = avrtest::promise_of(form).changed;
            EXPECT_EQ(changed & ~named, 0U) << form << " changes " << avrtest::register_list(changed & ~named)
                                            << ", which firmware/avr-gcc/README.md does not name under "
                                            << routine.heading;
        }
    }
}

}  // namespace
