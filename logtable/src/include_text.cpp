// SPDX-License-Identifier: MIT
// Kept apart from the stream writer, so that the program, which only
// writes files, links no string code. A program that holds string code
// loads libstdc++ at start-up: logtable-c took 1.91 million instructions a
// run while it built its header in a string, 0.29 million since it writes
// through the stream writer, as logtable does (callgrind, 2048 65535).
#include "include_layout.hpp"
#include "sinks.hpp"
#include "logtable/include_writer.hpp"

namespace logtable {

std::string include_text(const TableParams& params) {
    detail::StringSink sink;
    sink.text.reserve(4096);  // more than the largest file, 3,328 bytes
    detail::write_layout(sink, params);
    return std::move(sink.text);
}

}  // namespace logtable
