// SPDX-License-Identifier: MIT
// The registers that a routine of firmware/avr promises to keep, read from
// its table in firmware/avr/README.md (the rows "in", "out", "changed" and
// "kept" under a head that names the routine's file), and the settings of
// the test programs that hold each call to that promise.
#ifndef LOGTABLE_TESTS_AVR_REGISTER_PROMISE_HPP
#define LOGTABLE_TESTS_AVR_REGISTER_PROMISE_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace avrtest {

// Bit k for rk.
struct RegisterPromise {
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    std::uint32_t changed = 0;
    std::uint32_t keep = 0;  // all the others, less r1 where it comes back zero
    bool r1_zero = false;    // "r1 is zero on return" in place of keeping it
    bool found = false;      // the README has a table for the file
};

// The registers that a cell names: "r0, r18 to r21, r30, r31 (Z), SREG"
// or "r25:r24 = level": r0, r18..r21, r30 and r31, or r24 and r25.
std::uint32_t registers_named(const std::string& cell);

// The promise of the column headed `file` in the README's text.
RegisterPromise register_promise(const std::string& readme_text, const std::string& file);

// The promise of a routine's file, from its README, firmware/avr/README.md
// unless another is named (a failure where the README has no table for
// it, or one that the test programs cannot hold a call to).
RegisterPromise promise_of(const std::string& file, const std::string& readme_file = "firmware/avr/README.md");

// The definitions (-D) that make a test program hold each call to the
// promise: LT_KEEP and LT_R1_ZERO.
std::vector<std::string> promise_defines(const RegisterPromise& promise);

// "r2, r17 and r22" for the registers of a mask, for failure messages.
std::string register_list(std::uint32_t registers);

}  // namespace avrtest

#endif
