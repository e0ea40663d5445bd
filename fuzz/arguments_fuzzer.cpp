// SPDX-License-Identifier: MIT
// Fuzz target for the conversion and validation of the two arguments.
//
// The input is split at its first NUL: the bytes before it are db0, those
// after it (up to a second NUL) are dbmax; without a NUL, dbmax is empty.
// Arguments reach the program as C strings, so neither can hold a NUL.
//
// Each pair is checked against a model of the argument rules written here
// from scratch, and the number conversion also against strtol, the C
// library's own base-10 reading with the same white space and sign rules.
// Any disagreement aborts, which the fuzzer reports as a finding.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "arguments.hpp"
#include "outcomes.hpp"

namespace {

using logtable::Outcome;

// The rule for long digit runs: a magnitude below 2^32 is read exactly;
// any other, however many digits it has, comes back with its sign and a
// magnitude of 2^32 or more, outside every 32-bit range. (Which value
// that is, the unit tests of convert_decimal say.)
constexpr std::int64_t magnitude_limit = std::int64_t{1} << 32;
const std::string magnitude_limit_digits = "4294967296";

// What "%d" makes of an argument, as far as validation cares.
struct ModelNumber {
    bool is_number = false;
    bool negative = false;
    std::string digits;  // the digit run without its leading zeros
};

ModelNumber model_read(const std::string& text) {
    const std::string spaces = " \t\n\v\f\r";
    ModelNumber m;
    std::size_t i = text.find_first_not_of(spaces);
    if (i == std::string::npos) {
        return m;
    }
    if (text[i] == '+' || text[i] == '-') {
        m.negative = text[i] == '-';
        ++i;
    }
    const std::size_t end = text.find_first_not_of("0123456789", i);
    const std::string run = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (run.empty()) {
        return m;
    }
    m.is_number = true;
    const std::size_t first_significant = run.find_first_not_of('0');
    if (first_significant != std::string::npos) {
        m.digits = run.substr(first_significant);
    }
    return m;
}

// Compared as digit strings, without leading zeros: a longer run is the
// larger number, and runs of one length compare as text.
bool at_or_beyond_limit(const std::string& digits) {
    return digits.size() != magnitude_limit_digits.size() ? digits.size() > magnitude_limit_digits.size()
                                                          : digits >= magnitude_limit_digits;
}

bool beyond_32_bits(const ModelNumber& m) { return at_or_beyond_limit(m.digits); }

// The value of a number whose magnitude is below 2^32.
std::int64_t model_value(const ModelNumber& m) {
    std::int64_t v = 0;
    for (const char c : m.digits) {
        v = v * 10 + (c - '0');
    }
    return m.negative ? -v : v;
}

bool model_in_range(const ModelNumber& m) {
    if (!m.is_number || beyond_32_bits(m)) {
        return false;
    }
    const std::int64_t v = model_value(m);
    return v >= 1280 && v <= 65535;
}

struct ModelValidation {
    int status;
    const char* line;
    std::int64_t db0;
    std::int64_t dbmax;
};

const char* const bad_db0_line = "Error - invalid \"db0\" parameter value!\n";
const char* const bad_dbmax_line = "Error - invalid \"dbmax\" parameter value!\n";

// The order of the checks: db0 is settled (number, then range) before
// dbmax is looked at.
ModelValidation model_validate(const std::string& db0_text, const std::string& dbmax_text) {
    const ModelNumber db0 = model_read(db0_text);
    if (!db0.is_number) {
        return {2, bad_db0_line, 0, 0};
    }
    if (!model_in_range(db0)) {
        return {3, bad_db0_line, 0, 0};
    }
    const ModelNumber dbmax = model_read(dbmax_text);
    if (!dbmax.is_number) {
        return {4, bad_dbmax_line, 0, 0};
    }
    if (!model_in_range(dbmax)) {
        return {5, bad_dbmax_line, 0, 0};
    }
    return {0, "All done ...\n", model_value(db0), model_value(dbmax)};
}

// The argument with every byte outside printable ASCII as \xNN.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(byte));
            out += buf;
        }
    }
    return out;
}

[[noreturn]] void fail(const char* what, const std::string& db0, const std::string& dbmax) {
    std::fprintf(stderr, "mismatch: %s\n  db0:   \"%s\"\n  dbmax: \"%s\"\n", what,
                 escaped(db0).c_str(), escaped(dbmax).c_str());
    std::abort();
}

void check_conversion(const std::string& text, const std::string& db0, const std::string& dbmax) {
    const ModelNumber m = model_read(text);
    const std::optional<std::int64_t> got = logtable::convert_decimal(text.c_str());
    if (got.has_value() != m.is_number) {
        fail("convert_decimal: number or not", db0, dbmax);
    }
    if (got && beyond_32_bits(m)) {
        if ((*got < 0) != m.negative || (*got < 0 ? -*got : *got) < magnitude_limit) {
            fail("convert_decimal: a value beyond 32 bits", db0, dbmax);
        }
    } else if (got && *got != model_value(m)) {
        fail("convert_decimal: value", db0, dbmax);
    }

    char* end = nullptr;
    errno = 0;
    const long library = std::strtol(text.c_str(), &end, 10);
    const bool library_number = end != text.c_str();
    const bool library_in_range = library_number && errno == 0 && library >= 1280 && library <= 65535;
    if (library_number != m.is_number || library_in_range != model_in_range(m)) {
        fail("model and strtol disagree", db0, dbmax);
    }
    if (library_number && errno == 0 && !beyond_32_bits(m) && library != model_value(m)) {
        fail("model and strtol disagree on the value", db0, dbmax);
    }
}

void check_validation(const std::string& db0, const std::string& dbmax) {
    const char* const args[] = {db0.c_str(), dbmax.c_str(), db0.c_str()};
    const ModelValidation want = model_validate(db0, dbmax);
    const logtable::Validation got = logtable::validate_arguments(2, args);
    const logtable::Report& report = logtable::report_of(got.outcome);
    if (report.status != want.status) {
        fail("validate_arguments: status", db0, dbmax);
    }
    if (std::strcmp(report.line, want.line) != 0) {
        fail("validate_arguments: message", db0, dbmax);
    }
    if (want.status == 0 && (!got.params || got.params->db0 != want.db0 || got.params->dbmax != want.dbmax)) {
        fail("validate_arguments: parameters", db0, dbmax);
    }
    // Any other count fails first, whatever the arguments hold.
    for (const int count : {0, 1, 3}) {
        const logtable::Validation v = logtable::validate_arguments(count, args);
        if (v.outcome != Outcome::bad_count || logtable::report_of(v.outcome).status != 1 ||
            std::strcmp(logtable::report_of(v.outcome).line, "Error - bad parameter count!\n") != 0) {
            fail("validate_arguments: count", db0, dbmax);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t db0_end = input.find('\0');
    const std::string db0 = input.substr(0, db0_end);
    std::string dbmax;
    if (db0_end != std::string::npos) {
        const std::size_t start = db0_end + 1;
        // Without a second NUL, npos - start still reaches the end.
        dbmax = input.substr(start, input.find('\0', start) - start);
    }
    check_conversion(db0, db0, dbmax);
    check_conversion(dbmax, db0, dbmax);
    check_validation(db0, dbmax);
    return 0;
}
