// SPDX-License-Identifier: MIT
// The string forms of both writers, for tests and for callers that want
// the bytes. They are an object of their own, apart from the stream
// writers, so that the programs, which only write files, link no string
// code: a program that holds any loads the C++ library at start-up.
#include "c_header_layout.hpp"
#include "include_file_layout.hpp"
#include "logtable/c_header_writer.hpp"
#include "logtable/include_writer.hpp"
#include "sinks.hpp"

namespace logtable {

std::string include_file_text(const TableParams& params) {
    return detail::text_of(params, detail::IncludeFileLayout{}, 4096);  // the largest file: 3,328 bytes
}

std::string c_header_text(const TableParams& params) {
    return detail::text_of(params, detail::CHeaderLayout{}, 8192);  // the largest header: 4,673 bytes
}

}  // namespace logtable
