// SPDX-License-Identifier: MIT
// The Arduino library's zip as the build makes it, for "Add .ZIP
// Library...": one folder, logtable/, in the layout the Arduino tools read
// (library.properties with the fields they use, src/, an examples/ folder
// per sketch named after it); the sources include only each other and the
// toolchain's headers; and the table is logtable-c's for the library's
// pair. That it builds from a clean extract, with arduino-builder and with
// arduino-mk, is the README's lines (meter_example_test.cpp).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"
#include "simulation.hpp"

namespace {

using testsupport::run_process;

// unzip runs inside the scratch directory, so a relative path here would be looked up there and
// not where the build put the zip.
const std::string zip = LOGTABLE_ARDUINO_ZIP;

// A final newline adds no empty line at the end: "a\nb\n" gives two lines, and empty text gives
// none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// googletest builds a new fixture for each test, so each one lists the zip afresh into its own
// scratch directory.
class ArduinoZip : public testing::Test {
protected:
    // A skip or a failed assertion here keeps the test's body from running, so the bodies can rely
    // on a complete listing.
    void SetUp() override {
        if (!testsupport::on_path("unzip")) {
            GTEST_SKIP() << "unzip is not installed";
        }
        // -Z1 prints bare entry names, one to a line, without header or totals; folders end in a
        // slash.
        const auto listed = run_process({"unzip", "-Z1", zip}, dir.path());
        ASSERT_EQ(listed.exit_status, 0) << avrtest::describe(listed);
        for (const std::string& entry : lines_of(listed.out)) {
            entries.insert(entry);
        }
    }

    // -p sends only the member's bytes to standard output, so the output is the file's text. The
    // check is an EXPECT because ASSERT can't be used in a function that returns a value; after a
    // failure the caller goes on with whatever was read.
    std::string member(const std::string& name) {
        const auto read = run_process({"unzip", "-p", zip, name}, dir.path());
        EXPECT_EQ(read.exit_status, 0) << avrtest::describe(read);
        return read.out;
    }

    testsupport::ScratchDir dir;
    std::set<std::string> entries;
};

TEST_F(ArduinoZip, HoldsOneLibraryFolderInTheArduinoLayout) {
    std::set<std::string> sketches;
    for (const std::string& entry : entries) {
        EXPECT_EQ(entry.rfind("logtable/", 0), 0u) << entry << " is outside the library's folder";
        std::smatch m;
        const std::regex sketch("logtable/examples/([^/]+)/([^/]+)\\.ino");
        if (std::regex_match(entry, m, sketch)) {
            EXPECT_EQ(m[1], m[2]) << entry << ": a sketch's folder bears its name";
            sketches.insert(m[1]);
        }
    }
    EXPECT_EQ(sketches.count("Levels"), 1u) << "the Levels example";
}

// The files of the library that cmake/ShippedFiles.cmake lists (which the
// install and the package take too), and no other.
TEST_F(ArduinoZip, HoldsTheShippedFilesAndNoOther) {
    std::set<std::string> listed;
    std::istringstream files(LOGTABLE_ARDUINO_FILES);
    for (std::string file; std::getline(files, file, ',');) {
        listed.insert("logtable/" + file);
    }
    ASSERT_EQ(listed.count("logtable/src/log10precise.S"), 1u) << "the list read: " << LOGTABLE_ARDUINO_FILES;
    std::set<std::string> held;
    for (const std::string& entry : entries) {
        if (entry.back() != '/') {
            held.insert(entry);
        }
    }
    EXPECT_EQ(held, listed);
}

TEST_F(ArduinoZip, PropertiesNameTheLibraryForTheArduinoTools) {
    std::map<std::string, std::string> properties;
    for (const std::string& line : lines_of(member("logtable/library.properties"))) {
        const std::size_t equals = line.find('=');
        if (!line.empty() && line[0] != '#' && equals != std::string::npos) {
            properties[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    EXPECT_EQ(properties["name"], "logtable") << "the folder's name";
    EXPECT_EQ(properties["version"], LOGTABLE_VERSION);
    EXPECT_EQ(properties["author"], "the logtable authors");
    EXPECT_EQ(properties["architectures"], "*");
    EXPECT_EQ(properties["includes"], "logtable.h");
    EXPECT_EQ(entries.count("logtable/src/" + properties["includes"]), 1u) << "the header it names";
    // One of the categories the Arduino tools know; another reads as "Uncategorized".
    const std::set<std::string> categories{"Display", "Communication", "Signal Input/Output", "Sensors",
                                           "Device Control", "Timing", "Data Storage", "Data Processing", "Other"};
    EXPECT_EQ(categories.count(properties["category"]), 1u) << properties["category"];
    for (const char* field : {"sentence", "paragraph", "maintainer"}) {
        EXPECT_FALSE(properties[field].empty()) << field;
    }
}

TEST_F(ArduinoZip, SourcesIncludeOnlyEachOtherAndTheToolchain) {
    // Angle-bracket includes don't match; those name the toolchain's headers.
    const std::regex quoted("#include \"([^\"]+)\"");
    for (const std::string& entry : entries) {
        // Folder entries have no text to search. The prefix test comes first, so back() is never
        // called on an empty name.
        if (entry.rfind("logtable/src/", 0) != 0 || entry.back() == '/') {
            continue;
        }
        // The regex iterators point into this string, so it needs a name that outlives the loop.
        const std::string text = member(entry);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
            // Included names are resolved against src/ itself, whichever source includes them.
            EXPECT_EQ(entries.count("logtable/src/" + (*it)[1].str()), 1u)
                << entry << " includes " << (*it)[1] << ", which the library does not hold";
        }
    }
}

TEST_F(ArduinoZip, TableIsLogtableCsForTheLibrarysPair) {
    // The generator runs in the scratch directory and leaves its logarithm.h there. The comparison
    // is of the whole text, so a change in the header's layout or comments counts as much as a
    // changed table entry.
    const auto generated = run_process(
        {LOGTABLE_C_EXE, std::to_string(LOGTABLE_ARDUINO_DB0), std::to_string(LOGTABLE_ARDUINO_DBMAX)}, dir.path());
    ASSERT_EQ(generated.exit_status, 0) << avrtest::describe(generated);
    EXPECT_EQ(member("logtable/src/logarithm.h"), testsupport::read_file(dir.path() / "logarithm.h"));
}

}  // namespace
