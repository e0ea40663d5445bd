// SPDX-License-Identifier: MIT
// The file's bytes under a locale whose decimal point is a comma: a
// program that links the library may set any locale, and the figures of
// the range comments must not change. The comma locale is de_DE.UTF-8
// where the system has it; elsewhere one is built with localedef (part of
// the C library's tools) from a definition and a character map written
// here, into a scratch folder that LOCPATH names.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files.hpp"
#include "logtable/c_header_writer.hpp"
#include "logtable/include_writer.hpp"
#include "process.hpp"
#include "table_tests.hpp"

namespace {

// LC_NUMERIC alone decides the decimal point of "%.2f"; the other
// categories are left out of the definition, which localedef warns about
// (status 1) but writes.
constexpr const char* kCommaLocaleSource =
    "LC_NUMERIC\n"
    "decimal_point \"<U002C>\"\n"
    "thousands_sep \"<U002E>\"\n"
    "grouping 3;3\n"
    "END LC_NUMERIC\n";

// The character map, ASCII: written here, since the system's maps come
// with the locales package, which a machine may lack.
std::string ascii_charmap() {
    std::string map = "<code_set_name> ASCII_FOR_TESTS\n<comment_char> %\n<escape_char> /\nCHARMAP\n";
    for (int c = 0; c < 128; ++c) {
        char line[32];
        std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", static_cast<unsigned>(c), static_cast<unsigned>(c));
        map += line;
    }
    return map + "END CHARMAP\n";
}

bool decimal_point_is_comma() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    return std::string(buf) == "1,50";
}

class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && decimal_point_is_comma()) {
            return;
        }
        if (!testsupport::on_path("localedef")) {
            GTEST_SKIP() << "no de_DE.UTF-8 locale and no localedef to build a comma locale";
        }
        testsupport::write_file(dir_.path() / "comma.src", kCommaLocaleSource);
        testsupport::write_file(dir_.path() / "ascii.cm", ascii_charmap());
        std::filesystem::create_directory(dir_.path() / "locales");
        const auto built = testsupport::run_process({"localedef", "-i", "comma.src", "-f", "ascii.cm", "locales/comma"}, dir_.path());
        const std::string locpath = (dir_.path() / "locales").string();
        ::setenv("LOCPATH", locpath.c_str(), 1);
        if (std::setlocale(LC_ALL, "comma") == nullptr || !decimal_point_is_comma()) {
            GTEST_SKIP() << "no comma locale: de_DE.UTF-8 is not installed and localedef gave none ("
                         << built.err << ")";
        }
    }

    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

private:
    testsupport::ScratchDir dir_;
};

// The texts as made in the C locale, in which every test program starts.
struct Texts {
    std::string include, header;
};

// Where two texts part: the line of the first that holds the first
// difference, or nothing when they are equal.
std::string first_difference(const std::string& got, const std::string& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        ++i;
    }
    if (i == got.size() && i == want.size()) {
        return "";
    }
    const std::size_t start = got.rfind('\n', i) == std::string::npos ? 0 : got.rfind('\n', i) + 1;
    return "differs at byte " + std::to_string(i) + ", in the line \"" +
           got.substr(start, got.find('\r', start) - start) + "\"";
}

Texts texts_of(const logtable::TableParams& params) {
    return {logtable::include_file_text(params), logtable::c_header_text(params)};
}

TEST_F(CommaLocale, ChangesNoByteOfTheFiles) {
    // -66.23 and the like in every range comment; 65535 65534 gives -0.00.
    for (const auto& params : {testsupport::params_of(2048, 65535), testsupport::params_of(65535, 65534)}) {
        SCOPED_TRACE(testing::Message() << params.db0 << ' ' << params.dbmax);
        std::setlocale(LC_ALL, "C");
        const Texts in_c = texts_of(params);
        ASSERT_NE(std::setlocale(LC_ALL, std::getenv("LOCPATH") ? "comma" : "de_DE.UTF-8"), nullptr);
        ASSERT_TRUE(decimal_point_is_comma());
        const Texts in_comma = texts_of(params);
        EXPECT_EQ(first_difference(in_comma.include, in_c.include), "");
        EXPECT_EQ(first_difference(in_comma.header, in_c.header), "");

        const std::string written =
            testsupport::bytes_written([&](std::FILE* stream) { logtable::write_include(stream, params); });
        EXPECT_EQ(first_difference(written, in_c.include), "");
    }
}

}  // namespace
