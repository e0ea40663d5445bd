// SPDX-License-Identifier: MIT
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// Runs programs as child processes and captures what they print. start_child forks and hands back
// the pid and the read ends of two pipes; collect reads those until both close or the time is up,
// then reaps the child, so it must follow each start exactly once. run_process does both in the
// calling thread, while BackgroundProcess leaves collect to a thread, whose result can be read
// after wait() has joined it. The PATH search and the scratch folder stand apart from this.
extern char** environ;

namespace testsupport {
namespace {

// The pointers lead into the strings' own buffers, so the strings must outlive them unchanged.
// execvp needs the null as the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

namespace {

struct Started {
    pid_t pid;
    int out_fd;  // read ends of the child's standard output and error
    int err_fd;
};

Started start_child(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                    const std::vector<std::string>& extra_env, long long file_size_limit) {
    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec, so that a child started from another thread holds no
    // end of these pipes open.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    // The copies are made before fork: in the child, allocating could block for ever on a lock
    // that another thread held at that moment.
    std::vector<std::string> args = argv;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> c_args = c_strings(args);
    std::vector<char*> c_env = c_strings(env);

    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        // dup2 leaves the copy without close-on-exec, so these two outlive execvp while the pipes'
        // own ends don't.
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
        }
        // A process group of its own lets kill(-pid) reach the programs that the child starts too.
        setpgid(0, 0);
        if (file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        if (chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        environ = c_env.data();
        execvp(c_args[0], c_args.data());
        _exit(127);
    }
    // While the parent held a write end, the read end would never report end of file and collect
    // would wait out its time.
    close(out_pipe[1]);
    close(err_pipe[1]);
    return {pid, out_pipe[0], err_pipe[0]};
}

// Reads the child's output until both pipes close or the time is up (then
// the child and its process group are killed), and reaps it.
ProcessResult collect(const Started& child, int timeout_seconds) {
    const pid_t pid = child.pid;
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    pollfd fds[2] = {{child.out_fd, POLLIN, 0}, {child.err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_fds = 2;
    while (open_fds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative time from poll, for which it would mean no limit.
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(-pid, SIGKILL);
            // Reaches a child that has not yet got to its setpgid, when the group above doesn't
            // exist.
            kill(pid, SIGKILL);
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buf[4096];
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    // poll passes over a negative descriptor, and the loop below closes only those
                    // still open.
                    fds[i].fd = -1;
                    --open_fds;
                }
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    // After a timeout neither exit status nor signal is recorded, since the end was forced by the
    // kill above.
    if (!result.timed_out && WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    }
    if (!result.timed_out && WIFSIGNALED(status)) {
        result.term_signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                          const std::vector<std::string>& extra_env, int timeout_seconds,
                          long long file_size_limit) {
    return collect(start_child(argv, cwd, extra_env, file_size_limit), timeout_seconds);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                     int timeout_seconds) {
    const Started child = start_child(argv, cwd, {}, -1);
    pid_ = child.pid;
    collector_ = std::thread([this, child, timeout_seconds] { result_ = collect(child, timeout_seconds); });
}

BackgroundProcess::~BackgroundProcess() {
    // Still joinable means wait() was not called: the kill closes the pipes, so the join need not
    // last until the timeout. After wait() the pid is reaped and may belong to another process.
    if (collector_.joinable()) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        collector_.join();
    }
}

ProcessResult BackgroundProcess::wait() {
    if (collector_.joinable()) {
        collector_.join();
    }
    return result_;
}

std::vector<pid_t> BackgroundProcess::children() const {
    // Only this child's own list: no other process is looked at.
    const std::string path = "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
    // Once the child is gone the file can't be opened, and the list comes back empty.
    std::ifstream in(path);
    std::vector<pid_t> out;
    long pid = 0;
    while (in >> pid) {
        out.push_back(static_cast<pid_t>(pid));
    }
    return out;
}

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty element of PATH means the current directory. The directory check below is
        // needed because access with X_OK also succeeds for a folder that may be entered.
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
            return true;
        }
    }
    return false;
}

ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "logtable-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so templ holds the real path afterwards.
    if (mkdtemp(templ.data()) == nullptr) {
        fail("mkdtemp");
    }
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // With ec a failure to delete is passed over; an exception leaving a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
