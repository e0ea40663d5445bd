// SPDX-License-Identifier: MIT
// Replacing a file as a whole on POSIX systems.
//
// - Who may replace it: an earlier file that the running user could not
//   open for writing (faccessat with the effective ids, so root still may)
//   is left alone. A symbolic link of that name is the name itself: it is
//   replaced, never followed, whatever it points to. A FIFO or device of
//   that name is replaced, never opened. On Linux the name is looked at
//   through an O_PATH descriptor that crosses no mount: a file system
//   mounted on the name (one that stalls would hang the run) is never
//   entered, and it is a failure to create at once, since a rename can't
//   replace a mount point.
// - The directory: it is opened before anything is created, for the fsync
//   that puts the rename on storage; one that can't be opened, or that is
//   append-only or immutable (Linux file flags: a temporary file could
//   neither be renamed nor removed there), is a failure to create.
// - The new file's permissions: the temporary file is created with mode
//   0600 under a umask of 077, so that from its creation nobody but the
//   running user can open it, whatever the umask or the directory's
//   default ACL would give (a default ACL's mask and other entries take
//   their bits from that mode). It is then locked, and given its final
//   permissions before anything is written to it: those of any new file
//   (0666 less the umask, or the directory's default ACL as the system
//   applies it to a new file of mode 0666), or, when the earlier file is
//   the earlier table alone, a regular file with no other name that the
//   running user owns, the earlier file's: its access ACL whole where it
//   has one, else its permission bits (never setuid, setgid or sticky).
//   An ACL that can't be read or set whole hands on nothing. Another name
//   of the earlier file may be anyone's to write, so such a file hands on
//   nothing. Where the file system keeps no modes, fchmod fails and the
//   new file keeps the mode it was created with; that is no failure.
// - After the rename, the name must hold the file that the run wrote: in
//   a directory without the sticky bit another user may have swapped the
//   temporary file's name meanwhile. If it holds another file while the
//   run's file still has a name, the run failed to create it.
// - Leftovers: each run holds an exclusive flock on its temporary file
//   until the rename. A later run removes a file of a temporary name only
//   when it has proven it a killed run's: a regular file with one link,
//   owned by the running user, seen so through an O_PATH descriptor that
//   follows no link and crosses no mount (openat2; where that is refused,
//   as by some seccomp profiles, an O_PATH open without following links
//   and the descriptor's mount compared with the directory's); that same
//   file reopened through the descriptor itself (/proc/self/fd), for
//   writing or, where its mode gives the owner no write bit, for reading,
//   without blocking; and its lock free. No name is opened after the
//   proof. The file is then moved by name into a new directory of the
//   running user's, mode 0700, where nobody else can rename anything, and
//   removed there only if it is still the proven file (anything else is
//   moved back). Anything else is left alone. A run's file can be taken
//   for a dead one's only by a run that can't see its lock (another mount
//   of the directory through FUSE, NFS with locks kept on each client): a
//   run whose file is removed then fails its rename, since no other run
//   takes the same name.
// - Signals: until the rename, every signal whose default action ends the
//   program (Term or Core), the real-time ones included, removes the
//   temporary file and then takes its usual effect; a signal the caller
//   ignores stays ignored. (SIGXFSZ is ignored from the start of the run.)
// - Descriptors 0 to 2 that are closed are opened on /dev/null first, so
//   the temporary file never takes a standard stream's number.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "replace_file.hpp"
#include "temp_name.hpp"

namespace logtable {
namespace {

// The temporary file's name, where the signal handler can always reach
// it. It is written only while temp_pending is false, and the handler
// reads it only while temp_pending is true.
char temp_name[256];
std::atomic<bool> temp_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads temp_pending");

// The current directory, open for the fsync after the rename, and a
// second descriptor of the temporary file that holds its lock after the
// stream is closed, up to the rename.
int directory = -1;
int lock_holder = -1;

// The caller's umask, for the new file's mode: the run creates what it
// creates under 077.
mode_t caller_umask = 022;

// The stream's buffer, static: no allocation, and no fstat for its size.
char stream_buffer[8192];

// The signals whose default action ends the program and that can be
// caught, but for the real-time ones (SIGRTMIN to SIGRTMAX, known only at
// run time) and SIGXFSZ, which the run ignores.
constexpr int fatal_signals[] = {
    SIGABRT, SIGALRM, SIGBUS,  SIGFPE,  SIGHUP,    SIGILL,  SIGINT,  SIGPIPE, SIGPROF, SIGQUIT,
    SIGSEGV, SIGSYS,  SIGTERM, SIGTRAP, SIGUSR1,   SIGUSR2, SIGVTALRM, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#elif defined(SIGIO)
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

void remove_temp_and_die(int sig) {
    if (temp_pending.load()) {
        unlink(temp_name);
    }
    // SA_RESETHAND has restored the default action, and the signal is
    // held until the handler returns: then it takes its usual effect.
    raise(sig);
}

void catch_signal(int sig, const struct sigaction& action) {
    struct sigaction old = {};
    if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
        sigaction(sig, &old, nullptr);
    }
}

// Called with every signal held (SignalsHeld): a signal that the caller ignores and
// that comes while its handler is briefly installed stays pending, and is
// discarded when SIG_IGN is put back.
void catch_fatal_signals() {
    struct sigaction action = {};
    action.sa_handler = remove_temp_and_die;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigfillset(&action.sa_mask);
    for (const int sig : fatal_signals) {
        catch_signal(sig, action);
    }
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        catch_signal(sig, action);
    }
#endif
}

// Every signal held back while the guard lives, so that temp_pending
// changes together with the file.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

bool open_standard_descriptors() {
    pollfd standard[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (poll(standard, 3, 0) < 0) {
        return false;
    }
    // In order: the lower ones are open by then, so each open takes the
    // number of the descriptor it stands in for.
    return std::all_of(std::begin(standard), std::end(standard), [](const pollfd& p) {
        return (p.revents & POLLNVAL) == 0 || open("/dev/null", O_RDWR) == p.fd;
    });
}

// A directory where a file can be created but not renamed or removed.
bool keeps_every_name(int dir) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    int flags = 0;  // the kernel reads and writes an int, whatever the macro says
    return ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
    static_cast<void>(dir);
    return false;
#endif
}

// Opens the current directory for the fsync after the rename. False, and
// nothing open, when it can't be opened or keeps every name.
bool open_directory() {
    directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0 && keeps_every_name(directory)) {
        close(directory);
        directory = -1;
    }
    return directory >= 0;
}

// A regular file with no other name, owned by the running user: what a
// run of this user's leaves, and what no other name shares.
bool own_file_alone(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

#ifdef __linux__
// The path that reaches what the descriptor is open on, whatever name it
// has now, without a lookup in any directory.
struct FdPath {
    char text[40];
    explicit FdPath(int fd, const char* base = "/proc/self/fd/") {
        std::snprintf(text, sizeof text, "%s%d", base, fd);
    }
};

// The mount that the descriptor is on, read from /proc, which asks no
// file system: false when it can't be read.
bool mount_of(int fd, long& id) {
    const FdPath info(fd, "/proc/self/fdinfo/");
    const int in = open(info.text, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    char text[512];
    const ssize_t n = read(in, text, sizeof text - 1);
    close(in);
    if (n <= 0) {
        return false;
    }
    text[n] = '\0';
    const char* field = std::strstr(text, "mnt_id:");
    return field != nullptr && std::sscanf(field, "mnt_id: %ld", &id) == 1;
}

// Cleared once openat2 has been refused (ENOSYS before Linux 5.6, or
// ENOSYS or EPERM from a seccomp filter): the fallback is taken from then.
bool openat2_usable = true;

// An O_PATH descriptor of `entry` in `dir`, or -1: never through
// a symbolic link (a link is what it opens) and never into a file system
// mounted on the name (errno EXDEV then). Where openat2 is refused, the
// entry is opened without following a link, and a descriptor on another
// mount than the directory's is closed, and so is one whose mount can't
// be told (no /proc) unless `unknown_mount` allows it. Nothing that is
// opened so is asked anything by its file system.
enum class UnknownMount { refused, allowed };

int open_path(int dir, const char* entry, UnknownMount unknown_mount = UnknownMount::refused) {
    constexpr int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
#ifdef SYS_openat2
    if (openat2_usable) {
        open_how how = {};
        how.flags = static_cast<unsigned>(flags);
        // Not RESOLVE_BENEATH: an entry is one name, never "..", and a
        // scoped lookup fails with EAGAIN whenever another rename happens
        // on the system meanwhile.
        how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const int fd = static_cast<int>(syscall(SYS_openat2, dir, entry, &how, sizeof how));
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return fd;
        }
        openat2_usable = false;
    }
#endif
    const int fd = openat(dir, entry, flags);
    if (fd < 0) {
        return -1;
    }
    long mine = 0;
    long theirs = 0;
    const bool known = mount_of(dir, mine) && mount_of(fd, theirs);
    if (known ? mine != theirs : unknown_mount == UnknownMount::refused) {
        close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

// Opens again, with these flags, the file that an O_PATH descriptor is
// open on, without looking up any name.
int reopen(int path_fd, int flags) { return open(FdPath(path_fd).text, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }

// True when `entry` in `dir` names the file `proven` describes. (A mount
// on the name is never that file; where it can't be told, as without
// /proc, nothing is removed anyway, since a leftover can't be reopened.)
bool names_file(int dir, const char* entry, const struct stat& proven) {
    const int fd = open_path(dir, entry, UnknownMount::allowed);
    struct stat st = {};
    const bool same = fd >= 0 && fstat(fd, &st) == 0 && same_file(st, proven);
    if (fd >= 0) {
        close(fd);
    }
    return same;
}

// A rename that replaces nothing; where the file system can't promise
// that (EINVAL), one that finds nothing at the new name just before.
int rename_noreplace(int from_dir, const char* from, int to_dir, const char* to) {
    if (renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return -1;
    }
    struct stat st = {};
    if (fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(from_dir, from, to_dir, to);
}
#else
enum class UnknownMount { refused, allowed };

int open_path(int dir, const char* entry, UnknownMount unknown_mount = UnknownMount::refused) {
    static_cast<void>(unknown_mount);
    return openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int reopen(int fd, int flags) {
    static_cast<void>(flags);
    return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool names_file(int dir, const char* entry, const struct stat& proven) {
    struct stat st = {};
    return fstatat(dir, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, proven);
}

int rename_noreplace(int from_dir, const char* from, int to_dir, const char* to) {
    struct stat st = {};
    if (fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(from_dir, from, to_dir, to);
}
#endif

// 64 bits from the system's random source.
bool random_bits(std::uint64_t& bits) {
#ifdef __linux__
    if (getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits)) {
        return true;
    }
#endif
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read_all = read(fd, &bits, sizeof bits) == static_cast<ssize_t>(sizeof bits);
    close(fd);
    return read_all;
}

// A new temporary name for `name` in `buffer`; false when none can be had.
bool draw_temp_name(char* buffer, std::size_t size, const char* name) {
    std::uint64_t bits = 0;
    return random_bits(bits) && format_temp_name(buffer, size, name, bits);
}

// Removes the file of `entry` when it is still the proven one. The
// directory may be writable by others, and an unlink can only go by
// name: so the file is first moved by name into a directory just made,
// the running user's alone (mode 0700, under the umask of 077), where
// nobody but root can rename anything; there it is checked again, and
// removed only if it is the proven file. Whatever else the name held by
// then (a file swapped in) is moved back. In a directory with the sticky
// bit nobody can move another's file to the name in the first place.
void remove_proven(const char* name, const char* entry, const struct stat& proven) {
    char aside[sizeof temp_name];
    if (!names_file(directory, entry, proven) || !draw_temp_name(aside, sizeof aside, name) ||
        mkdirat(directory, aside, 0700) != 0) {
        return;
    }
    const int room = open_path(directory, aside);
    struct stat st = {};
    if (room >= 0 && fstat(room, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 0077) == 0 && renameat(directory, entry, room, "file") == 0) {
        if (names_file(room, "file", proven)) {
            unlinkat(room, "file", 0);
        } else {
            rename_noreplace(room, "file", directory, entry);
        }
    }
    if (room >= 0) {
        close(room);
    }
    unlinkat(directory, aside, AT_REMOVEDIR);  // only ever an empty directory
}

// Removes `entry` if it is proven a killed run's temporary file: seen
// through a descriptor that follows no link and enters no mount to be its
// own file alone, reopened through that descriptor (for writing where it
// may, as an exclusive flock needs over NFS; it needs no read bit) and
// found the same file, and its lock free.
void remove_if_left_over(const char* name, const char* entry) {
    const int path = open_path(directory, entry);
    if (path < 0) {
        return;
    }
    struct stat seen = {};
    if (fstat(path, &seen) == 0 && own_file_alone(seen)) {
        int fd = reopen(path, O_WRONLY);
        if (fd < 0 && errno == EACCES) {
            fd = reopen(path, O_RDONLY);
        }
        struct stat st = {};
        if (fd >= 0 && fstat(fd, &st) == 0 && same_file(st, seen) && own_file_alone(st) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const SignalsHeld held;
            remove_proven(name, entry, seen);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    close(path);
}

void remove_leftovers(const char* name) {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (is_temp_name(entry->d_name, name)) {
            remove_if_left_over(name, entry->d_name);
        }
    }
    closedir(dir);
}

// True when `entry` in the directory still names the file open on fd.
bool still_named(int fd, const char* entry) {
    struct stat held = {};
    struct stat named = {};
    return fstat(fd, &held) == 0 && fstatat(directory, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_file(held, named);
}

// Takes the lock on a temporary file just created. False when another
// run, taking it for a dead run's, holds the lock or has removed the
// name. A file system without flock gives no lock, and no run there
// removes another's file.
bool lock_new_temp(int fd) {
    return (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && still_named(fd, temp_name);
}

// Names drawn for one run before it gives up: with 64 random bits a
// second clash means a file system that reports every name as taken.
constexpr int create_attempts = 100;

// Creates and locks a temporary file for `name` under a new random name,
// exclusively, mode 0600 (the umask is 077 here), and returns its
// descriptor, or -1.
int create_temp(const char* name) {
    const SignalsHeld held;
    catch_fatal_signals();
    int fd = -1;
    for (int attempt = 0; attempt < create_attempts && fd < 0; ++attempt) {
        if (!draw_temp_name(temp_name, sizeof temp_name, name)) {
            break;
        }
        fd = openat(directory, temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
        if (fd >= 0 && !lock_new_temp(fd)) {
            close(fd);  // the other run removes it
            fd = -1;
        }
    }
    temp_pending.store(fd >= 0);
    return fd;
}

#ifdef __linux__
// POSIX ACLs as the system stores them in these extended attributes: a
// 4-byte version, then 8-byte entries (tag, permission, id), little-endian.
constexpr const char* access_acl = "system.posix_acl_access";
constexpr const char* default_acl = "system.posix_acl_default";
constexpr std::size_t acl_header = 4;
constexpr std::size_t acl_entry = 8;
constexpr unsigned acl_user_obj = 0x01;
constexpr unsigned acl_group_obj = 0x04;
constexpr unsigned acl_mask = 0x10;
constexpr unsigned acl_other = 0x20;

unsigned char acl_bytes[8192];

unsigned read16(const unsigned char* p) { return p[0] | (static_cast<unsigned>(p[1]) << 8); }

void write16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xffU);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Turns a directory's default ACL into the access ACL that a new file of
// this mode gets there: the owner's and others' entries, and the mask (or
// the owning group's entry where there is no mask), keep only the bits
// that the mode gives their class. False when the bytes are no ACL.
bool acl_for_new_file(unsigned char* acl, std::size_t size, mode_t mode) {
    if (size < acl_header || (size - acl_header) % acl_entry != 0) {
        return false;
    }
    unsigned char* group_class = nullptr;
    for (std::size_t at = acl_header; at < size; at += acl_entry) {
        unsigned char* entry = acl + at;
        const unsigned tag = read16(entry);
        const unsigned perm = read16(entry + 2);
        if (tag == acl_user_obj) {
            write16(entry + 2, perm & ((mode >> 6) & 7U));
        } else if (tag == acl_other) {
            write16(entry + 2, perm & (mode & 7U));
        } else if (tag == acl_mask || (tag == acl_group_obj && group_class == nullptr)) {
            group_class = entry;
        }
    }
    if (group_class == nullptr) {
        return false;
    }
    write16(group_class + 2, read16(group_class + 2) & ((mode >> 3) & 7U));
    return true;
}

// Gives the new file what any new file in the directory gets.
void give_new_file_mode(int fd) {
    const ssize_t n = fgetxattr(directory, default_acl, acl_bytes, sizeof acl_bytes);
    if (n > 0 && acl_for_new_file(acl_bytes, static_cast<std::size_t>(n), 0666) &&
        fsetxattr(fd, access_acl, acl_bytes, static_cast<std::size_t>(n), 0) == 0) {
        return;
    }
    static_cast<void>(fchmod(fd, 0666 & ~caller_umask));
}

// Hands on the earlier file's permissions whole: its access ACL where it
// has one, else its permission bits, any ACL from the directory's default
// taken away. The ACL is read through the descriptor (by its name in the
// current directory where /proc is missing). False when that can't be
// done, and the file is as it was.
bool hand_on(int fd, int earlier, const struct stat& st, const char* earlier_path) {
    ssize_t n = getxattr(FdPath(earlier).text, access_acl, acl_bytes, sizeof acl_bytes);
    if (n < 0 && errno == ENOENT) {
        n = lgetxattr(earlier_path, access_acl, acl_bytes, sizeof acl_bytes);
    }
    if (n > 0) {
        return fsetxattr(fd, access_acl, acl_bytes, static_cast<std::size_t>(n), 0) == 0;
    }
    if (n < 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;  // an ACL too long, or none to be read: nothing is known
    }
    if (fremovexattr(fd, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    static_cast<void>(fchmod(fd, st.st_mode & 0777));
    return true;
}
#else
void give_new_file_mode(int fd) { static_cast<void>(fchmod(fd, 0666 & ~caller_umask)); }

bool hand_on(int fd, int earlier, const struct stat& st, const char* earlier_path) {
    static_cast<void>(earlier);
    static_cast<void>(earlier_path);
    static_cast<void>(fchmod(fd, st.st_mode & 0777));
    return true;
}
#endif

// The new file's final permissions: the earlier file's when it is the
// earlier table alone, else those of any new file.
void give_final_mode(int fd, int earlier, const struct stat& st, const char* name) {
    if (!(earlier >= 0 && own_file_alone(st) && hand_on(fd, earlier, st, name))) {
        give_new_file_mode(fd);
    }
}

void close_descriptors() {
    if (lock_holder >= 0) {
        close(lock_holder);
        lock_holder = -1;
    }
    close(directory);
    directory = -1;
}

// After a failure. Should the unlink fail too, the status already tells
// of the failure, and what is left is not named as the file it was to
// replace; a later run removes it.
void remove_temp() {
    {
        const SignalsHeld held;
        unlink(temp_name);
        temp_pending.store(false);
    }
    close_descriptors();
}

// The stream over the new temporary file, with a second descriptor that
// keeps its lock once the stream is closed; null, the file removed, when
// either can't be had.
std::FILE* open_stream(int fd) {
    lock_holder = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = lock_holder < 0 ? nullptr : fdopen(fd, "wb");
    if (stream == nullptr) {
        remove_temp();  // before the lock goes with the last descriptor
        close(fd);
        return nullptr;
    }
    std::setvbuf(stream, stream_buffer, _IOFBF, sizeof stream_buffer);
    return stream;
}

// What holds the name: the O_PATH descriptor of the earlier file (-1 when
// there is none) and what it is. False when a file system is mounted on
// the name, or the name can't be looked at.
bool look_at_name(const char* name, int& earlier, struct stat& st) {
    // Without /proc the mount can't be told, and the name is looked at as
    // the directory shows it.
    earlier = open_path(directory, name, UnknownMount::allowed);
    if (earlier < 0) {
        return errno == ENOENT;
    }
    if (fstat(earlier, &st) != 0) {
        close(earlier);
        earlier = -1;
        return false;
    }
    return true;
}

// The directory open, the leftovers removed, and the name looked at:
// the temporary file, with its final permissions, or -1.
int prepare(const char* name) {
    if (!open_standard_descriptors() || !open_directory()) {
        return -1;
    }
    remove_leftovers(name);
    int earlier = -1;
    struct stat st = {};
    int fd = -1;
    if (look_at_name(name, earlier, st)) {
        if (earlier < 0 || S_ISLNK(st.st_mode) || faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0) {
            fd = create_temp(name);
        }
        if (fd >= 0) {
            give_final_mode(fd, earlier, st, name);
        }
        if (earlier >= 0) {
            close(earlier);
        }
    }
    if (fd < 0) {
        close_descriptors();
    }
    return fd;
}

// After the rename: true when the name holds the run's file, or one that
// a later run renamed over it (the run's file has no name left once that
// rename is done, so it is looked at after the name). Anything else was
// put at the temporary file's name before the rename, by someone who may
// write to the directory, and the run's file is elsewhere.
bool holds_the_run_file(const char* name) {
    struct stat run_file = {};
    if (fstat(lock_holder, &run_file) != 0) {
        return false;
    }
    return names_file(directory, name, run_file) || (fstat(lock_holder, &run_file) == 0 && run_file.st_nlink == 0);
}

}  // namespace

std::FILE* begin_replacement(const char* name) {
    caller_umask = umask(077);
    const int fd = prepare(name);
    umask(caller_umask);
    return fd < 0 ? nullptr : open_stream(fd);
}

Outcome finish_replacement(std::FILE* stream, const char* name) {
    // Each check sees a fault that the others miss: the error flag, a
    // write that failed before the last one (its bytes are gone, so the
    // flush has nothing to fail on); fflush, the failed write of the last
    // buffer; fsync, a write-back that failed on its way to storage; close,
    // what a file system reports only then (FUSE passes on its flush).
    const bool written = std::ferror(stream) == 0 && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    const bool closed = std::fclose(stream) == 0;
    if (!(written && closed)) {
        remove_temp();
        return Outcome::not_written;
    }
    bool renamed = false;
    {
        const SignalsHeld held;
        renamed = rename(temp_name, name) == 0;
        temp_pending.store(!renamed);
    }
    if (!renamed) {
        // Another run may have removed the file as a dead run's; then the
        // unlink finds nothing, and no other run has taken its name.
        remove_temp();
        return Outcome::not_created;
    }
    if (!holds_the_run_file(name)) {
        close_descriptors();
        return Outcome::not_created;
    }
    // Until the directory is synced the rename may be lost in a crash,
    // and the earlier file come back.
    const bool synced = fsync(directory) == 0;
    close_descriptors();
    return synced ? Outcome::done : Outcome::not_synced;
}

}  // namespace logtable
