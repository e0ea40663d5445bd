// SPDX-License-Identifier: MIT
// logarithm.h: the table of the include file as a header for avr-gcc and
// any other C compiler. C and C++ read the six symbols as integer
// constants; with avr-gcc the tables are extern arrays in program memory,
// whose data an assembler file (log10lookup.S) that includes it assembles
// and the linker keeps once; elsewhere they are const arrays, defined in
// the one file that defines LOGARITHM_TABLES.
#ifndef LOGTABLE_C_HEADER_WRITER_HPP
#define LOGTABLE_C_HEADER_WRITER_HPP

#include <cstdio>
#include <string>

#include "logtable/segment_plan.hpp"

namespace logtable {

// The header's bytes, for params as make_params gives them: LF line ends,
// the last line ended too.
std::string c_header_text(const TableParams& params);

// Writes the same bytes to a stream, which must be binary. Write errors
// are left on the stream for the caller to find with fflush, ferror and
// fclose.
void write_c_header(std::FILE* stream, const TableParams& params);

}  // namespace logtable

#endif
