// Kept apart from the stream writer so that a program that only writes
// files links no string code.
#include "include_layout.hpp"
#include "logtable/include_writer.hpp"

namespace logtable {
namespace {

struct StringSink {
    std::string text;
    void put(const char* s, std::size_t n) { text.append(s, n); }
};

}  // namespace

std::string include_text(const TableParams& params, std::string_view line_end) {
    StringSink sink;
    sink.text.reserve(4096);
    detail::write_layout(sink, params, line_end);
    return std::move(sink.text);
}

}  // namespace logtable
