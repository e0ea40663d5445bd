// SPDX-License-Identifier: MIT
// The permissions of the new file and of its temporary file: what an
// earlier file with an access ACL hands on, and who may open the
// temporary file while a run is held.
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

#include "process.hpp"
#include "replace_runs.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::ScratchDir;

const std::string kEarlier = "an earlier table\r\n";
const std::string kTempPrefix = ".logarithm.txt.";

std::string fixture(const char* name) { return testsupport::read_file(std::string(LOGTABLE_FIXTURE_DIR "/") + name); }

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

}  // namespace
