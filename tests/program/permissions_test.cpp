// SPDX-License-Identifier: MIT
// The permissions of the new file and of its temporary file: what an
// earlier file (its mode, an access ACL) hands on and what it does not
// (another user's, setuid and setgid), what a directory's default ACL
// gives, a file system that keeps no modes, write protection against
// root, and who may open the temporary file while a run is held.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bindfs_mount.hpp"
#include "program_runs.hpp"

namespace {

using namespace programtest;

const std::string kTempPrefix = ".logarithm.txt.";

// The access ACL of a file as the system stores it; empty when it has none.
std::string access_acl(const fs::path& file) {
    char bytes[1024];
    const ssize_t n = lgetxattr(file.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

mode_t mode_of(const fs::path& file) {
    struct stat st = {};
    EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

bool setfacl(const std::vector<std::string>& args, std::string& why) {
    std::vector<std::string> argv = {"setfacl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = testsupport::run_process(argv, "/");
    why = r.err;
    return r.exit_status == 0;
}

// An earlier table of the user's own, alone under its name, with
// permissions set by setfacl: the new table has them whole. Named users
// keep their entries and the mask stays the mask: the group's own entry
// (r) does not become the mask's bits (rw), and a user named in the ACL
// keeps the access it had. An earlier table without an ACL in a directory
// whose default ACL names a user: the new table has the earlier file's
// mode and no ACL, not the default's entries.
struct AclCase {
    const char* name;
    std::vector<std::string> file_acl;       // setfacl arguments for the earlier file
    std::vector<std::string> directory_acl;  // setfacl arguments for the directory
};

class EarlierAcl : public testing::TestWithParam<AclCase> {};

TEST_P(EarlierAcl, IsHandedOnWhole) {
    if (!testsupport::on_path("setfacl")) {
        GTEST_SKIP() << "setfacl is not installed";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    std::string why;
    if (!GetParam().directory_acl.empty()) {
        std::vector<std::string> args = GetParam().directory_acl;
        args.push_back(dir.path().string());
        if (!setfacl(args, why)) {
            GTEST_SKIP() << "no ACLs on this file system: " << why;
        }
    }
    if (!GetParam().file_acl.empty()) {
        std::vector<std::string> args = GetParam().file_acl;
        args.push_back(out.string());
        if (!setfacl(args, why)) {
            GTEST_SKIP() << "no ACLs on this file system: " << why;
        }
    }
    const std::string acl = access_acl(out);
    const mode_t mode = mode_of(out);
    ASSERT_EQ(acl.empty(), GetParam().file_acl.empty());
    const ProcessResult r = testsupport::run_process({LOGTABLE_EXE, "2048", "65535"}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    EXPECT_TRUE(access_acl(out) == acl) << "the access ACL was not handed on whole (" << access_acl(out).size()
                                        << " bytes against " << acl.size() << ")";
    EXPECT_EQ(mode_of(out), mode);
}

INSTANTIATE_TEST_SUITE_P(
    Acls, EarlierAcl,
    testing::Values(AclCase{"named_user_and_mask", {"-m", "u:12345:rw"}, {}},
                    AclCase{"named_group_and_a_narrow_mask", {"-m", "g:12346:rw,m::r"}, {}},
                    AclCase{"none_under_a_default_acl", {}, {"-d", "-m", "u:12345:rw"}}),
    [](const auto& i) { return std::string(i.param.name); });

bool log_says(const fs::path& log, const std::string& text) {
    std::error_code ec;
    return fs::exists(log, ec) && testsupport::read_file(log).find(text) != std::string::npos;
}

// Bits from another user's look at the temporary files, over and over.
constexpr int kSawOne = 1;
constexpr int kOpenedOne = 2;

int look_at_temporary_files(const fs::path& dir) {
    int bits = 0;
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(listing)) {
        if (std::string(entry->d_name).rfind(kTempPrefix, 0) != 0) {
            continue;
        }
        bits |= kSawOne;
        for (const int flags : {O_RDONLY, O_WRONLY}) {
            const int fd = openat(dirfd(listing), entry->d_name, flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                bits |= kOpenedOne;
                close(fd);
            }
        }
    }
    closedir(listing);
    return bits;
}

// A run of root's held after it has created and locked its temporary
// file, and again in the sync of its table, while another user tries to
// open every temporary file that appears, for reading and for writing.
// The earlier file gives that user no access, and neither the umask (000)
// nor the directory's default ACL (which names that user) may give it
// any meanwhile: nobody but the running user can open the temporary file
// from its creation, and it has its final mode well before the rename.
// (Nor can that user take a lock on it, which kept a fresh temporary
// file from its own run's lock.)
struct WindowCase {
    const char* name;
    mode_t umask;
    mode_t earlier_mode;
    const char* default_acl;  // for setfacl -d -m, or null
};

class RootOnlyTemporaryFile : public testing::TestWithParam<WindowCase> {};

TEST_P(RootOnlyTemporaryFile, NobodyElseCanOpenIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: another user tries to open root's file";
    }
    if (!testsupport::on_path("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const WindowCase& c = GetParam();
    ScratchDir dir;
    ScratchDir logs;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), c.earlier_mode), 0);
    if (c.default_acl != nullptr) {
        if (!testsupport::on_path("setfacl")) {
            GTEST_SKIP() << "setfacl is not installed";
        }
        std::string why;
        if (!setfacl({"-d", "-m", c.default_acl, dir.path().string()}, why)) {
            GTEST_SKIP() << "no ACLs on this file system: " << why;
        }
    }
    testsupport::AsAnotherUser other(testsupport::kNobody, [&] { return look_at_temporary_files(dir.path()); });
    const mode_t saved = umask(c.umask);
    const fs::path log = logs.path() / "strace.log";
    testsupport::BackgroundProcess run(
        testsupport::strace_holding(log, "flock,fsync",
                                    {"flock:delay_exit=1000000:when=1", "fsync:delay_enter=1000000:when=1"},
                                    {LOGTABLE_EXE, "2048", "65535"}),
        dir.path());
    umask(saved);
    // The mode of the temporary file, as last seen before it took the name.
    mode_t last_seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!log_says(log, "+++ exited") && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : testsupport::names_starting_with(dir.path(), kTempPrefix)) {
            struct stat st = {};
            if (lstat((dir.path() / name).c_str(), &st) == 0) {
                last_seen = st.st_mode & 07777;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const ProcessResult r = run.wait();
    const int seen = other.stop();
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    ASSERT_NE(seen, -1) << "the other user's process could not start";
    EXPECT_NE(seen & kSawOne, 0) << "the other user never saw a temporary file";
    EXPECT_EQ(seen & kOpenedOne, 0) << "another user opened the temporary file";
    EXPECT_EQ(last_seen, c.earlier_mode) << "the temporary file took the name before it had its final mode";
    EXPECT_EQ(mode_of(out), c.earlier_mode);
    EXPECT_EQ(access_acl(out), "");
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
}

INSTANTIATE_TEST_SUITE_P(Windows, RootOnlyTemporaryFile,
                         testing::Values(WindowCase{"umask_000", 0, 0640, nullptr},
                                         WindowCase{"default_acl_naming_the_user", 022, 0600, "u:65534:rw"}),
                         [](const auto& i) { return std::string(i.param.name); });

// Root may write to a write-protected file, so root's run replaces it.
TEST(RootOnlyWriteProtectedFile, IsReplacedByRoot) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: the run is root's";
    }
    ScratchDir dir;
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chmod(out.c_str(), 0444), 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(dir.path()).size(), 0U);
}

// Another user's file in a sticky directory, with setuid and setgid set:
// root's new table is root's, with the mode of any new file.
TEST(RootOnlyForeignFile, ItsModeIsNotHandedOn) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: the earlier file belongs to another user";
    }
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const fs::path out = dir.path() / "logarithm.txt";
    testsupport::write_file(out, kEarlier);
    ASSERT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(out.c_str(), 06777), 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    struct stat st = {};
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0U);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~current_umask());
    EXPECT_EQ(testsupport::read_file(out), fixture("logarithm_2048_65535.txt"));
}

// A directory whose default ACL lets the group write: the table gets the
// mode and the ACL that any new file there gets.
TEST(DefaultAcl, TheNewFileGetsWhatTouchGets) {
    if (!testsupport::on_path("setfacl")) {
        GTEST_SKIP() << "setfacl is not installed";
    }
    ScratchDir dir;
    const ProcessResult acl = testsupport::run_process({"setfacl", "-d", "-m", "u::rw,g::rw,o::r", dir.path().string()},
                                                       dir.path());
    if (acl.exit_status != 0) {
        GTEST_SKIP() << "no ACLs on this file system: " << acl.err;
    }
    const fs::path probe = dir.path() / "probe";
    ASSERT_EQ(testsupport::run_process({"touch", probe.string()}, dir.path()).exit_status, 0);
    const ProcessResult r = run_in(dir.path(), {"2048", "65535"});
    EXPECT_EQ(r.exit_status, 0);
    struct stat want = {};
    struct stat got = {};
    ASSERT_EQ(stat(probe.c_str(), &want), 0);
    ASSERT_EQ(stat((dir.path() / "logarithm.txt").c_str(), &got), 0);
    EXPECT_EQ(want.st_mode & 07777, 0664U) << "the default ACL, not the umask";
    EXPECT_EQ(got.st_mode & 07777, want.st_mode & 07777);
    EXPECT_EQ(access_acl(dir.path() / "logarithm.txt"), access_acl(probe));
}

// A file system that keeps no modes: fchmod fails there, and the earlier
// file's mode can't be handed on. The run still puts its table in place.
TEST(RootOnlyNoModes, TheTableIsStillWritten) {
    if (!is_root()) {
        GTEST_SKIP() << "needs root: FUSE mounts need /dev/fuse";
    }
    ScratchDir backing;
    ScratchDir mount_point;
    testsupport::write_file(backing.path() / "logarithm.txt", kEarlier);
    ASSERT_EQ(chmod((backing.path() / "logarithm.txt").c_str(), 0640), 0);
    testsupport::BindfsMount mount(backing.path(), mount_point.path(), {"--chmod-deny"});
    if (!mount.why_not().empty()) {
        GTEST_SKIP() << mount.why_not();
    }
    const ProcessResult r = run_in(mount_point.path(), {"2048", "65535"});
    mount.unmount();
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, kDone);
    EXPECT_EQ(testsupport::read_file(backing.path() / "logarithm.txt"), fixture("logarithm_2048_65535.txt"));
    EXPECT_EQ(temp_files(backing.path()).size(), 0U);
}

}  // namespace
