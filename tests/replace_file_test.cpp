// SPDX-License-Identifier: MIT
// Replacing a file as a whole, in this process: the failures that only one
// of the checks made when the replacement is finished can see.
#include "replace_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;

// Runs each test in a scratch directory of its own, the replacement's
// current directory.
class ReplaceFile : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
        testsupport::write_file("table.txt", "earlier\r\n");
    }
    void TearDown() override { fs::current_path(previous_); }

    std::vector<std::string> temp_files() const { return testsupport::names_starting_with(dir_.path(), ".table.txt."); }

private:
    testsupport::ScratchDir dir_;
    fs::path previous_;
};

TEST_F(ReplaceFile, ReplacesTheFileWithWhatWasWritten) {
    std::FILE* stream = logtable::begin_replacement("table.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(temp_files().size(), 1U);
    std::fputs("new\r\n", stream);
    EXPECT_EQ(logtable::finish_replacement(stream, "table.txt"), logtable::Outcome::done);
    EXPECT_EQ(testsupport::read_file("table.txt"), "new\r\n");
    EXPECT_TRUE(temp_files().empty());
}

// A write that failed on an unbuffered stream leaves nothing for fflush
// or fclose to fail on: only the stream's error flag tells of it.
TEST_F(ReplaceFile, AFailedWriteSeenOnlyByTheErrorFlagKeepsTheFile) {
    std::FILE* stream = logtable::begin_replacement("table.txt");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
    const int fd = fileno(stream);
    const int writable = dup(fd);
    const int read_only = open("/dev/null", O_RDONLY);
    ASSERT_GE(writable, 0);
    ASSERT_GE(read_only, 0);
    ASSERT_GE(dup2(read_only, fd), 0);
    EXPECT_EQ(std::fputs("lost", stream), EOF);
    ASSERT_GE(dup2(writable, fd), 0);
    close(writable);
    close(read_only);
    EXPECT_EQ(logtable::finish_replacement(stream, "table.txt"), logtable::Outcome::not_written);
    EXPECT_EQ(testsupport::read_file("table.txt"), "earlier\r\n");
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(ReplaceFile, ADirectoryInTheWayIsARenameFailure) {
    fs::create_directory("dir.txt");
    std::FILE* stream = logtable::begin_replacement("dir.txt");
    ASSERT_NE(stream, nullptr);
    std::fputs("new\r\n", stream);
    EXPECT_EQ(logtable::finish_replacement(stream, "dir.txt"), logtable::Outcome::not_created);
    EXPECT_TRUE(fs::is_directory("dir.txt"));
    EXPECT_TRUE(testsupport::names_starting_with(".", ".dir.txt.").empty());
}

}  // namespace
