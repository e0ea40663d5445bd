// SPDX-License-Identifier: MIT
// Whatever holds the name when a run starts (nothing, a file, a FIFO, a
// hard link, a symbolic link to wherever), the run leaves a new regular
// file there and changes nothing that the name pointed to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runs.hpp"

namespace {

using namespace programtest;

// Whatever holds the name "logarithm.txt", a successful run leaves a new
// regular file there, and nothing that the name pointed to is changed.
enum class Holder { nothing, file_0640, symlink_to_file, fifo, hard_link };

struct HolderCase {
    const char* name;
    Holder holder;
};

class NameHolder : public testing::TestWithParam<HolderCase> {};

TEST_P(NameHolder, GetsANewRegularFile) {
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path out = dir.path() / "logarithm.txt";
    const fs::path other = elsewhere.path() / "other.txt";
    mode_t expected_mode = 0666 & ~current_umask();
    switch (GetParam().holder) {
    case Holder::nothing:
        break;
    case Holder::file_0640:
        // Its permission bits, never setuid or setgid.
        testsupport::write_file(out, kEarlier);
        ASSERT_EQ(chmod(out.c_str(), 06640), 0);
        expected_mode = 0640;
        break;
    case Holder::symlink_to_file:
        // The target's mode is not handed on: the link is what is replaced.
        testsupport::write_file(other, kEarlier);
        ASSERT_EQ(chmod(other.c_str(), 0604), 0);
        fs::create_symlink(other, out);
        break;
    case Holder::fifo:
        ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);  // opening it would block
        break;
    case Holder::hard_link:
        // Not the earlier table alone: whoever made the link may write to
        // the other name, and its mode is not handed on.
        testsupport::write_file(other, kEarlier);
        ASSERT_EQ(chmod(other.c_str(), 0606), 0);
        fs::create_hard_link(other, out);
        break;
    }
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, expected_mode);
    EXPECT_EQ(st.st_nlink, 1U);
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    if (fs::exists(other)) {
        EXPECT_EQ(testsupport::read_file(other), kEarlier) << "the link's target is untouched";
    }
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Holders, NameHolder,
                         testing::Values(HolderCase{"nothing", Holder::nothing},
                                         HolderCase{"file_hands_on_its_permission_bits", Holder::file_0640},
                                         HolderCase{"symlink_is_replaced", Holder::symlink_to_file},
                                         HolderCase{"fifo_is_replaced_unopened", Holder::fifo},
                                         HolderCase{"hard_link_is_split_with_the_default_mode", Holder::hard_link}),
                         [](const auto& i) { return std::string(i.param.name); });

// A symbolic link at the name is the name: whatever it points to (itself,
// a file the user may not write to, nothing the user can reach, a file on
// a read-only file system), it is replaced by the new file, and its
// target is left as it was. Run as a normal user, for whom the target
// would stop a write; the read-only mount as root, whom only the mount
// stops (mounting needs root).
enum class Link { to_itself, to_a_file_the_user_may_not_write, through_a_closed_directory, to_a_read_only_mount };

void expect_the_link_replaced(Link link) {
    ScratchDir dir;
    ScratchDir elsewhere;
    const fs::path out = dir.path() / "logarithm.txt";
    fs::path target;
    switch (link) {
    case Link::to_itself:
        target = "logarithm.txt";
        break;
    case Link::to_a_file_the_user_may_not_write:
        target = "/etc/passwd";
        break;
    case Link::through_a_closed_directory:
        fs::create_directory(elsewhere.path() / "closed");
        target = elsewhere.path() / "closed" / "logarithm.txt";
        ASSERT_EQ(chmod((elsewhere.path() / "closed").c_str(), 0), 0);
        break;
    case Link::to_a_read_only_mount: {
        if (!is_root()) {
            GTEST_SKIP() << "needs root: mount";
        }
        const std::string mnt = elsewhere.path().string();
        if (testsupport::run_process({"mount", "-t", "tmpfs", "tmpfs", mnt}, dir.path()).exit_status != 0) {
            GTEST_SKIP() << "tmpfs could not be mounted here";
        }
        testsupport::write_file(elsewhere.path() / "logarithm.txt", kEarlier);
        if (testsupport::run_process({"mount", "-o", "remount,ro", mnt}, dir.path()).exit_status != 0) {
            testsupport::run_process({"umount", mnt}, dir.path());
            GTEST_SKIP() << "tmpfs could not be made read-only";
        }
        target = elsewhere.path() / "logarithm.txt";
        break;
    }
    }
    fs::create_symlink(target, out);
    const std::string passwd = testsupport::read_file("/etc/passwd");
    const std::vector<std::string> run = {LOGTABLE_EXE, "2048", "65535"};
    const ProcessResult r = testsupport::run_process(
        link == Link::to_a_read_only_mount ? run : as_normal_user(dir.path(), run), dir.path());
    if (link == Link::through_a_closed_directory) {
        ASSERT_EQ(chmod((elsewhere.path() / "closed").c_str(), 0755), 0);  // so that it can be removed
    }
    if (link == Link::to_a_read_only_mount) {
        EXPECT_EQ(testsupport::read_file(target), kEarlier);
        EXPECT_EQ(testsupport::run_process({"umount", elsewhere.path().string()}, dir.path()).exit_status, 0);
    }
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(testsupport::read_file(out) == fixture("logarithm_2048_65535.txt")) << "not the new table";
    EXPECT_TRUE(testsupport::read_file("/etc/passwd") == passwd) << "the link's target was written";
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

struct LinkCase {
    const char* name;
    Link link;
};

class LinkAtTheName : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtTheName, IsReplacedNotFollowed) { expect_the_link_replaced(GetParam().link); }

INSTANTIATE_TEST_SUITE_P(Links, LinkAtTheName,
                         testing::Values(LinkCase{"to_itself", Link::to_itself},
                                         LinkCase{"to_a_file_the_user_may_not_write",
                                                  Link::to_a_file_the_user_may_not_write},
                                         LinkCase{"through_a_closed_directory", Link::through_a_closed_directory}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RootOnlyLinkToAReadOnlyMount, IsReplacedNotFollowed) {
    expect_the_link_replaced(Link::to_a_read_only_mount);
}

}  // namespace
