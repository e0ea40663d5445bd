// SPDX-License-Identifier: MIT
// A file system mounted on the name or on a leftover's name, whose server
// has stopped: whatever asks it anything waits for as long as it stays
// stopped. A run never enters it, with openat2 or where openat2 is
// refused. A rename can't replace a mount point, so one on the name is a
// failure to create, found at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "bindfs_mount.hpp"
#include "program_runs.hpp"

namespace {

using namespace programtest;

struct MountCase {
    const char* name;
    const char* mounted_on;    // a name in the run's directory
    const char* without;       // the error that openat2 gives, or null where it works
};

class RootOnlyStalledMount : public testing::TestWithParam<MountCase> {};

TEST_P(RootOnlyStalledMount, IsNotEntered) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: mount --bind, and FUSE mounts need /dev/fuse";
    }
    const MountCase& c = GetParam();
    ScratchDir dir;
    ScratchDir source;
    ScratchDir fuse;
    testsupport::write_file(source.path() / "file", "partial");
    const fs::path mount_point = dir.path() / c.mounted_on;
    testsupport::write_file(mount_point, "partial");
    // No attributes cached: every look asks the server.
    testsupport::BindfsMount mount(source.path(), fuse.path(), {"-o", "attr_timeout=0,entry_timeout=0"});
    if (!mount.why_not().empty()) {
        GTEST_SKIP() << mount.why_not();
    }
    if (!mount.bind_over(fuse.path() / "file", mount_point)) {
        GTEST_SKIP() << "a file could not be bind-mounted here";
    }
    ASSERT_TRUE(mount.stall());
    std::vector<std::string> args = {LOGTABLE_EXE, "2048", "65535"};
    if (c.without != nullptr) {
        args.insert(args.begin(), {WITHOUT_OPENAT2_EXE, c.without});
    }
    const ProcessResult r = testsupport::run_process(args, dir.path(), {}, 20);
    mount.unmount();
    ASSERT_FALSE(r.timed_out) << "the run waited on the stopped file system";
    ASSERT_NE(r.exit_status, 126) << r.err;
    if (std::string(c.mounted_on) == "logarithm.txt") {
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_EQ(r.out, kCannotCreate);
        EXPECT_EQ(testsupport::read_file(mount_point), "partial") << "the file under the mount";
        EXPECT_EQ(testsupport::names_starting_with(dir.path(), ".logarithm.txt.").size(), 0U);
    } else {
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, RootOnlyStalledMount,
    testing::Values(MountCase{"at_the_name", "logarithm.txt", nullptr},
                    MountCase{"at_the_name_without_openat2", "logarithm.txt", "ENOSYS"},
                    MountCase{"at_a_leftover_without_openat2", ".logarithm.txt.0123456789abcdef", "EPERM"}),
    [](const auto& i) { return std::string(i.param.name); });

// A file of a temporary name that has a FUSE file system mounted on it,
// whose server is stopped: whatever asks it anything waits for as long as
// it stays stopped. The run must not enter it, and goes on.
TEST(RootOnlyStalledMountOnALeftover, IsNotEntered) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: mount --bind, and FUSE mounts need /dev/fuse";
    }
    ScratchDir dir;
    ScratchDir source;
    ScratchDir fuse;
    testsupport::write_file(source.path() / "file", "partial");
    const fs::path leftover = dir.path() / ".logarithm.txt.0123456789abcdef";
    testsupport::write_file(leftover, "partial");
    testsupport::BindfsMount mount(source.path(), fuse.path());
    if (!mount.why_not().empty()) {
        GTEST_SKIP() << mount.why_not();
    }
    if (!mount.bind_over(fuse.path() / "file", leftover)) {
        GTEST_SKIP() << "a file could not be bind-mounted here";
    }
    ASSERT_TRUE(mount.stall());
    const ProcessResult r = testsupport::run_process({LOGTABLE_EXE, "2048", "65535"}, dir.path(), {}, 20);
    mount.unmount();
    EXPECT_FALSE(r.timed_out) << "the run waited on the stopped file system";
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
}

}  // namespace
