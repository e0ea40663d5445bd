// SPDX-License-Identifier: MIT
// Reader for Intel HEX, the image format that assemblers for 8-bit
// microcontrollers write: the memory contents as bytes by address.
#ifndef LOGTABLE_TESTS_INTEL_HEX_HPP
#define LOGTABLE_TESTS_INTEL_HEX_HPP

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

// Byte address -> byte, for every byte that a data record sets.
using MemoryImage = std::map<std::uint32_t, std::uint8_t>;

// Parses the text of a HEX file: data (00), end of file (01), extended
// segment (02) and extended linear (04) address records. Throws
// std::runtime_error on a malformed line, a wrong checksum, a byte set
// twice, or a missing or early end-of-file record.
MemoryImage parse_intel_hex(const std::string& text);

}  // namespace testsupport

#endif
