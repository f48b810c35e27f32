/*
 * Starts a helper program with posix_spawn, finding it by path, beside the running executable or
 * on PATH, and gives it our environment with overrides. The parent keeps only the writing end of a
 * Unix socket pair whose other end becomes the child's standard input. write() pushes bytes
 * through it; finish() closes it so the child sees end of input, then reaps the child or kills it
 * after a grace period. Moves transfer the process id and descriptor, leaving the source with
 * nothing to wait for.
 */
#include "audio/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace wavelux {

namespace {

bool isExecutable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string ownFolder() {
    char buf[PATH_MAX];
    // Linux link to the running executable. readlink adds no terminating NUL, so the string is
    // built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    const std::string exe(buf, static_cast<std::size_t>(n));
    // Keeps the trailing slash so a program name can be appended directly.
    return exe.substr(0, exe.rfind('/') + 1);
}

// The running program's environment with `overrides` in place.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    const auto name = [](const std::string& entry) {
        return entry.substr(0, entry.find('='));
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Compares names only, so an override such as LC_ALL=C.UTF-8 drops the inherited LC_ALL
        // whatever its value; the overrides themselves are appended at the end.
        if (std::none_of(overrides.begin(), overrides.end(),
                         [&](const std::string& o) { return name(o) == name(text); }))
            result.push_back(text);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::~ChildProcess() {
    finish(std::chrono::seconds(10));
}

// The source is left with pid -1 and an empty descriptor, so its destructor waits for nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1))
    , input_(std::move(other.input_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        finish(std::chrono::seconds(10));
        pid_ = std::exchange(other.pid_, -1);
        input_ = std::move(other.input_);
    }
    return *this;
}

std::optional<std::string> ChildProcess::findProgram(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string::npos)
        return isExecutable(name) ? std::optional(name) : std::nullopt;
    if (const std::string own = ownFolder() + name; isExecutable(own))
        return own;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty field after a trailing colon be tried: "/usr/bin:" tries /usr/bin, then
    // the current directory.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (const std::string candidate = dir + "/" + name; isExecutable(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment) {
    if (argv.empty())
        return std::nullopt;
    const auto program = findProgram(argv[0]);
    if (!program)
        return std::nullopt;
    // A socket rather than a pipe: send() with MSG_NOSIGNAL never raises SIGPIPE.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return std::nullopt;
    UniqueFd ours(sv[0]);
    // `theirs` closes our copy of the child's end when start() returns, so once the child exits no
    // reader is left and send() fails instead of blocking.
    UniqueFd theirs(sv[1]);
    ::shutdown(ours.get(), SHUT_RD);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copy in the child lacks close-on-exec, so standard input survives the exec while
    // the original socket ends do not.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours: not the stream's connection, nor any descriptor a
    // library opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> args = Pointers(argv);
    const std::vector<std::string> env = Environment(environment);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return std::nullopt;
    ChildProcess child;
    child.pid_ = pid;
    child.input_ = std::move(ours);
    return child;
}

bool ChildProcess::write(const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0 && input_) {
        const ssize_t n = ::send(input_.get(), p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any error other than an interrupt closes our end, so each later write returns false
            // at once.
            input_.reset();
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return size == 0;
}

void ChildProcess::kill() {
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

int ChildProcess::finish(std::chrono::milliseconds grace) {
    input_.reset();
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // Stops once the child is reaped or waitpid fails for a reason other than an interrupt.
        if (r == pid_ || (r < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        // Polls every 5 ms; a 10-second grace allows about 2000 checks before the SIGKILL and
        // blocking wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // A child ended by a signal, the SIGKILL above included, yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace wavelux
