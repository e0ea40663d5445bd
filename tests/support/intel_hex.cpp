// SPDX-License-Identifier: MIT
#include "intel_hex.hpp"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Turns Intel HEX text into a map from address to byte. Each non-blank line is first decoded and
// checked as a whole, then applied according to its type: data goes into the map, and address
// records move the base for the data records that follow. Any violation ends the parse with an
// exception, so a caller never gets a partial image.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

[[noreturn]] void malformed(int line_no, const std::string& why) {
    throw std::runtime_error("Intel HEX line " + std::to_string(line_no) + ": " + why);
}

// The bytes of one record line (":" removed): count, address (2),
// type, data..., checksum.
std::vector<std::uint8_t> record_bytes(const std::string& line, int line_no) {
    // A colon plus digit pairs gives an odd length, and the five bytes that even an empty record
    // has make at least 11 characters. The odd length also keeps line[i + 1] in bounds below.
    if (line.empty() || line[0] != ':' || line.size() % 2 != 1 || line.size() < 11) {
        malformed(line_no, "not a record");
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
        const int hi = hex_digit(line[i]);
        const int lo = hex_digit(line[i + 1]);
        if (hi < 0 || lo < 0) {
            malformed(line_no, "not a hex digit");
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    // The five are the count itself, two address bytes, the type and the checksum.
    if (bytes.size() != std::size_t{bytes[0]} + 5) {
        malformed(line_no, "byte count does not match the record length");
    }
    unsigned sum = 0;
    for (const std::uint8_t b : bytes) {
        sum += b;
    }
    // The checksum makes all bytes add up to 0 modulo 256: ":00000001FF" gives 0x01 + 0xFF =
    // 0x100, whose low byte is 0.
    if ((sum & 0xFFU) != 0) {
        malformed(line_no, "wrong checksum");
    }
    return bytes;
}

}  // namespace

MemoryImage parse_intel_hex(const std::string& text) {
    MemoryImage image;
    std::uint32_t base = 0;
    bool ended = false;
    std::istringstream lines(text);
    std::string line;
    int line_no = 0;
    while (std::getline(lines, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (ended) {
            malformed(line_no, "record after the end-of-file record");
        }
        const std::vector<std::uint8_t> r = record_bytes(line, line_no);
        const std::size_t count = r[0];
        const std::uint32_t offset = std::uint32_t{r[1]} << 8 | r[2];
        const std::uint8_t* data = r.data() + 4;
        switch (r[3]) {
        case 0x00:
            for (std::size_t i = 0; i < count; ++i) {
                // The offset wraps within 64 KiB without carrying into the base: with offset
                // 0xFFFF, the second byte lands at base + 0.
                const auto address = static_cast<std::uint32_t>(base + ((offset + i) & 0xFFFFU));
                if (!image.emplace(address, data[i]).second) {
                    malformed(line_no, "byte at address " + std::to_string(address) + " set twice");
                }
            }
            break;
        case 0x01:
            ended = true;
            break;
        case 0x02:
        case 0x04:
            if (count != 2) {
                malformed(line_no, "address record without two data bytes");
            }
            // Data bytes 10 00 give base 0x10000 in a type 02 record (shifted by 4) and 0x10000000
            // in a type 04 record (shifted by 16).
            base = (std::uint32_t{data[0]} << 8 | data[1]) << (r[3] == 0x02 ? 4 : 16);
            break;
        default:
            malformed(line_no, "unexpected record type " + std::to_string(r[3]));
        }
    }
    if (!ended) {
        throw std::runtime_error("Intel HEX: no end-of-file record");
    }
    return image;
}

}  // namespace testsupport
