// SPDX-License-Identifier: MIT
// Where a layout's pieces go: a Sink is anything with
// put(const char*, std::size_t). A layout is an object whose
// operator()(Sink&, const TableParams&) writes a whole file onto the sink.
#ifndef LOGTABLE_SRC_SINKS_HPP
#define LOGTABLE_SRC_SINKS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "logtable/segment_plan.hpp"

namespace logtable::detail {

// Gathers the pieces into blocks for fwrite, whose every call costs more
// than copying a piece: 0.30 rather than 0.37 million instructions a run
// of logtable (callgrind, 2048 65535). The block is smaller than any file,
// so every run fills it and writes it more than once. Errors stay on the
// stream.
class BlockSink {
public:
    explicit BlockSink(std::FILE* stream) : stream_(stream) {}

    void put(const char* s, std::size_t n) {
        while (n > 0) {
            const std::size_t k = std::min(n, sizeof block_ - used_);
            std::memcpy(block_ + used_, s, k);
            used_ += k;
            s += k;
            n -= k;
            if (used_ == sizeof block_) {
                flush();
            }
        }
    }

    void flush() {
        std::fwrite(block_, 1, used_, stream_);
        used_ = 0;
    }

private:
    std::FILE* stream_;
    std::size_t used_ = 0;
    char block_[1024] = {};
};

// The text in a string, for the string forms of the writers
// (string_forms.cpp says why they are apart from the stream writers).
struct StringSink {
    std::string text;
    void put(const char* s, std::size_t n) { text.append(s, n); }
};

// The file that layout writes for params, onto a stream; errors stay on it.
template <class Layout>
void write_to_stream(std::FILE* stream, const TableParams& params, Layout layout) {
    BlockSink sink(stream);
    layout(sink, params);
    sink.flush();
}

// The same bytes in a string, with room for capacity of them reserved.
template <class Layout>
std::string text_of(const TableParams& params, Layout layout, std::size_t capacity) {
    StringSink sink;
    sink.text.reserve(capacity);
    layout(sink, params);
    return std::move(sink.text);
}

}  // namespace logtable::detail

#endif
