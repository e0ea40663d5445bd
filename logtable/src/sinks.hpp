// SPDX-License-Identifier: MIT
// Where a layout's pieces go: a Sink is anything with
// put(const char*, std::size_t).
#ifndef LOGTABLE_SRC_SINKS_HPP
#define LOGTABLE_SRC_SINKS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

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

// The text in a string, for the string forms of the writers. They are
// objects of their own, apart from the stream writers, so that a program
// that only writes files links no string code (include_text.cpp).
struct StringSink {
    std::string text;
    void put(const char* s, std::size_t n) { text.append(s, n); }
};

}  // namespace logtable::detail

#endif
