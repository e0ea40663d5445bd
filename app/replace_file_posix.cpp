// SPDX-License-Identifier: MIT
// Replacing a file as a whole on POSIX systems.
//
// - Who may replace it: an earlier file that the running user could not
//   open for writing (faccessat with the effective ids, so root still may)
//   is left alone. A symbolic link of that name is the name itself: it is
//   replaced, never followed, whatever it points to. A FIFO or device of
//   that name is replaced, never opened.
// - The directory: it is opened before anything is created, for the fsync
//   that puts the rename on storage; one that can't be opened, or that is
//   append-only or immutable (Linux file flags: a temporary file could
//   neither be renamed nor removed there), is a failure to create.
// - The new file's mode: the temporary file is created with 0666, so the
//   system applies the umask or the directory's default ACL, as for any
//   new file. Only an earlier file that is the earlier table alone, a
//   regular file with no other name that the running user owns, hands on
//   its permission bits (never setuid, setgid or sticky): another name of
//   it may be anyone's to write. Where the file system keeps no modes,
//   fchmod fails and the new file keeps the mode it was created with; that
//   is no failure.
// - Leftovers: each run holds an exclusive flock on its temporary file
//   until the rename. A later run removes a file of a temporary name only
//   when it has proven it a killed run's: a regular file with one link,
//   owned by the running user, seen so before it is opened (through an
//   O_PATH descriptor on Linux) and again once opened for writing (an
//   exclusive flock needs that over NFS), never through a link, without
//   blocking and, on Linux, without crossing into a file system mounted
//   on the name (one that stalls would hang the run); its lock free; and
//   the name still holding the file that was locked. Anything else is
//   left alone. A run's file can be
//   taken for a dead one's only between its creation and its lock, or by a
//   run that can't see its lock (another mount of the directory through
//   FUSE, NFS with locks kept on each client): a run that finds its file
//   locked or its name gone after creating it takes another name, and one
//   whose file is removed later fails its rename, since no other run takes
//   the same name.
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
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// An earlier file the running user may not write to. A link is the name,
// and may always be replaced.
bool write_protected(const char* name, const struct stat& earlier) {
    return !S_ISLNK(earlier.st_mode) && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0;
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

// True when `entry` in the directory still names the file open on fd.
bool still_named(int fd, const char* entry) {
    struct stat held = {};
    struct stat named = {};
    return fstat(fd, &held) == 0 && fstatat(directory, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_file(held, named);
}

// Opens `entry` with these flags, or -1: never through a symbolic link
// and, on Linux, never into a file system mounted on the name (a stalled
// one would hang the open). Where the kernel lacks openat2 (before Linux
// 5.6), nothing is opened.
int open_candidate(const char* entry, int flags) {
    flags |= O_NOFOLLOW | O_CLOEXEC;
#if defined(__linux__) && defined(SYS_openat2)
    open_how how = {};
    how.flags = static_cast<unsigned>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, directory, entry, &how, sizeof how));
#else
    return openat(directory, entry, flags);
#endif
}

// What `entry` is, looked at without opening it for reading or writing
// (a FIFO's reader would see a writer come and go): false when that can't
// be seen.
bool look_at(const char* entry, struct stat& seen) {
#if defined(__linux__) && defined(O_PATH)
    const int fd = open_candidate(entry, O_PATH);
    if (fd < 0) {
        return false;
    }
    const bool looked = fstat(fd, &seen) == 0;
    close(fd);
    return looked;
#else
    return fstatat(directory, entry, &seen, AT_SYMLINK_NOFOLLOW) == 0;
#endif
}

// Removes `entry` if it is proven a killed run's temporary file: seen to
// be its own file alone before it is opened, the same file once opened
// for writing (an exclusive flock needs that over NFS; it needs no read
// bit) without waiting on a FIFO, its lock free, and the name still
// holding the file that was locked.
void remove_if_left_over(const char* entry) {
    struct stat seen = {};
    if (!look_at(entry, seen) || !own_file_alone(seen)) {
        return;
    }
    const int fd = open_candidate(entry, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    struct stat st = {};
    if (fstat(fd, &st) == 0 && same_file(st, seen) && own_file_alone(st) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        still_named(fd, entry)) {
        unlinkat(directory, entry, 0);
    }
    close(fd);
}

void remove_leftovers(const char* name) {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (is_temp_name(entry->d_name, name)) {
            remove_if_left_over(entry->d_name);
        }
    }
    closedir(dir);
}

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
// exclusively, and returns its descriptor, or -1.
int create_temp(const char* name) {
    const SignalsHeld held;
    catch_fatal_signals();
    int fd = -1;
    for (int attempt = 0; attempt < create_attempts && fd < 0; ++attempt) {
        std::uint64_t bits = 0;
        if (!random_bits(bits) || !format_temp_name(temp_name, sizeof temp_name, name, bits)) {
            break;
        }
        fd = openat(directory, temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// Gives the new file the earlier file's permission bits when the earlier
// file is the earlier table alone.
void hand_on_mode(int fd, const struct stat& earlier) {
    if (own_file_alone(earlier)) {
        static_cast<void>(fchmod(fd, earlier.st_mode & 0777));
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

}  // namespace

std::FILE* begin_replacement(const char* name) {
    struct stat earlier = {};
    const bool exists = lstat(name, &earlier) == 0;
    if (!open_standard_descriptors() || (exists && write_protected(name, earlier)) || !open_directory()) {
        return nullptr;
    }
    remove_leftovers(name);
    const int fd = create_temp(name);
    if (fd < 0) {
        close_descriptors();
        return nullptr;
    }
    if (exists) {
        hand_on_mode(fd, earlier);
    }
    return open_stream(fd);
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
    // Until the directory is synced the rename may be lost in a crash,
    // and the earlier file come back.
    const bool synced = fsync(directory) == 0;
    close_descriptors();
    return synced ? Outcome::done : Outcome::not_synced;
}

}  // namespace logtable
