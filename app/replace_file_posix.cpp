// SPDX-License-Identifier: MIT
// Replacing a file as a whole on POSIX systems.
//
// - Who may replace it: an earlier file that the running user could not
//   open for writing (faccessat with the effective ids, so root still may)
//   is left alone. A link, FIFO or device of that name is replaced, never
//   followed or opened.
// - The new file's mode: the temporary file is created with 0666, so the
//   system applies the umask or the directory's default ACL, as for any
//   new file. Only a regular earlier file that the running user owns hands
//   on its permission bits (never setuid, setgid or sticky). Where the
//   file system keeps no modes, fchmod fails and the new file keeps the
//   mode it was created with; that is no failure.
// - Signals: until the rename, every signal whose default action ends the
//   program and that can be caught removes the temporary file and then
//   takes its usual effect; a signal the caller ignores stays ignored.
//   SIGXFSZ is ignored, so that a file-size limit is an ordinary write
//   error.
// - The rename is put on storage by an fsync of the directory, opened
//   before anything is created: a directory that can't be opened for that
//   is a failure to create the file.
// - Descriptors 0 to 2 that are closed are opened on /dev/null first, so
//   the temporary file never takes a standard stream's number.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cerrno>
#include <cstdio>

#include "replace_file.hpp"

namespace logtable {
namespace {

// The temporary file's name, where the signal handler can always reach
// it. It is written only while temp_pending is false, and the handler
// reads it only while temp_pending is true.
char temp_name[256];
std::atomic<bool> temp_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads temp_pending");

// Names tried before giving up: ".NAME.0", ".NAME.1", ... The first free
// one is taken; one is in use while a run is under way, or left by a run
// that was killed.
constexpr unsigned temp_attempts = 1000;

// The current directory, open from the start for the fsync after the
// rename.
int directory = -1;

// The stream's buffer, static: no allocation, and no fstat for its size.
char stream_buffer[8192];

// The signals that end the program by default and can be caught.
constexpr int fatal_signals[] = {SIGALRM, SIGHUP,  SIGINT,    SIGPIPE, SIGQUIT, SIGTERM,
#ifdef SIGPOLL
                                 SIGPOLL,
#endif
                                 SIGPROF, SIGVTALRM, SIGXCPU, SIGUSR1, SIGUSR2};

sigset_t fatal_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : fatal_signals) {
        sigaddset(&set, sig);
    }
    return set;
}

void remove_temp_and_die(int sig) {
    if (temp_pending.load()) {
        unlink(temp_name);
    }
    // SA_RESETHAND has restored the default action, and the signal is
    // held until the handler returns: then it takes its usual effect.
    raise(sig);
}

// Called with the fatal signals held: a signal that the caller ignores
// and that comes while its handler is briefly installed stays pending,
// and is discarded when SIG_IGN is put back.
void catch_fatal_signals() {
    struct sigaction action = {};
    action.sa_handler = remove_temp_and_die;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    action.sa_mask = fatal_signal_set();
    for (const int sig : fatal_signals) {
        struct sigaction old = {};
        if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
            sigaction(sig, &old, nullptr);
        }
    }
    signal(SIGXFSZ, SIG_IGN);
}

// The fatal signals are held back while temp_pending changes together
// with the file. Plain calls rather than a guard object: the program links
// no unwinding code.
sigset_t hold_fatal_signals() {
    const sigset_t set = fatal_signal_set();
    sigset_t saved;
    sigprocmask(SIG_BLOCK, &set, &saved);
    return saved;
}

void release_fatal_signals(const sigset_t& saved) { sigprocmask(SIG_SETMASK, &saved, nullptr); }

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

// Creates the first free temporary file for `name`, exclusively, and
// returns its descriptor, or -1.
int create_temp(const char* name) {
    const sigset_t saved = hold_fatal_signals();
    catch_fatal_signals();
    int fd = -1;
    for (unsigned n = 0; n < temp_attempts && fd < 0; ++n) {
        const int len = std::snprintf(temp_name, sizeof temp_name, ".%s.%u", name, n);
        if (len < 0 || static_cast<std::size_t>(len) >= sizeof temp_name) {
            break;
        }
        fd = open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    temp_pending.store(fd >= 0);
    release_fatal_signals(saved);
    return fd;
}

// After a failure. Should the unlink fail too, the status already tells
// of the failure, and what is left is not named as the file it was to
// replace.
void remove_temp() {
    const sigset_t saved = hold_fatal_signals();
    unlink(temp_name);
    temp_pending.store(false);
    release_fatal_signals(saved);
}

}  // namespace

std::FILE* begin_replacement(const char* name) {
    if (!open_standard_descriptors()) {
        return nullptr;
    }
    struct stat earlier = {};
    const bool exists = lstat(name, &earlier) == 0;
    if (exists && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return nullptr;  // ENOENT: a link to nothing, which is replaced
    }
    directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return nullptr;
    }
    const int fd = create_temp(name);
    if (fd < 0) {
        close(directory);
        return nullptr;
    }
    if (exists && S_ISREG(earlier.st_mode) && earlier.st_uid == geteuid()) {
        static_cast<void>(fchmod(fd, earlier.st_mode & 0777));
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        remove_temp();
        close(directory);
        return nullptr;
    }
    std::setvbuf(stream, stream_buffer, _IOFBF, sizeof stream_buffer);
    return stream;
}

Finish finish_replacement(std::FILE* stream, const char* name) {
    // Each check sees a fault that the others miss: the error flag, a
    // write that failed before the last one (its bytes are gone, so the
    // flush has nothing to fail on); fflush, the failed write of the last
    // buffer; fsync, a write-back that failed on its way to storage; close,
    // what a file system reports only then (FUSE passes on its flush).
    const bool written = std::ferror(stream) == 0 && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    const bool closed = std::fclose(stream) == 0;
    if (!(written && closed)) {
        remove_temp();
        close(directory);
        return Finish::write_failed;
    }
    const sigset_t saved = hold_fatal_signals();
    const bool renamed = rename(temp_name, name) == 0;
    if (renamed) {
        temp_pending.store(false);
    }
    release_fatal_signals(saved);
    if (!renamed) {
        remove_temp();
        close(directory);
        return Finish::rename_failed;
    }
    // Until the directory is synced the rename may be lost in a crash,
    // and the earlier file come back.
    const bool synced = fsync(directory) == 0;
    close(directory);
    return synced ? Finish::replaced : Finish::sync_failed;
}

}  // namespace logtable
