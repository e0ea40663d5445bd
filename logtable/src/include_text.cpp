// Kept apart from the stream writer, so that the program, which only
// writes files, links no string code. A program that holds string code
// loads libstdc++ at start-up: logtable-c, which builds its header in a
// string, takes 1.91 million instructions a run, logtable 0.29 million
// (callgrind, 2048 65535).
#include "include_layout.hpp"
#include "logtable/include_writer.hpp"

namespace logtable {
namespace {

struct StringSink {
    std::string text;
    void put(const char* s, std::size_t n) { text.append(s, n); }
};

}  // namespace

std::string include_text(const TableParams& params) {
    StringSink sink;
    sink.text.reserve(4096);  // more than the largest file, 3,328 bytes
    detail::write_layout(sink, params);
    return std::move(sink.text);
}

}  // namespace logtable
