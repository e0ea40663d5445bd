// SPDX-License-Identifier: MIT
// The text of the include file: six .equ symbols and three commented,
// labelled tables of .dw words, laid out to the byte.
#ifndef LOGTABLE_INCLUDE_WRITER_HPP
#define LOGTABLE_INCLUDE_WRITER_HPP

#include <cstdio>
#include <string>

#include "logtable/segment_plan.hpp"

namespace logtable {

// The file's bytes: every line but the last ends in CR LF, and the last
// value of table 2 ends the file.
std::string include_file_text(const TableParams& params);

// Writes the same bytes to a stream, which must be binary so that they
// reach the file unchanged on every platform. Write errors are left on
// the stream for the caller to find with fflush, ferror and fclose.
void write_include(std::FILE* stream, const TableParams& params);

}  // namespace logtable

#endif
