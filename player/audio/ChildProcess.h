#pragma once

#include "common/UniqueFd.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wavelux {

// A program started with an argument vector (never through a shell), its
// standard input connected to us, its output discarded, and no other
// descriptor of ours. The destructor closes the input and waits; a child that
// does not end in time is killed. Used by one thread at a time, but for kill(),
// which may come from another thread while write() blocks.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;

    // argv[0] without a "/" is looked up in the running program's folder first, then on PATH.
    // The child has the running program's environment, with each "NAME=value"
    // of `environment` in place of the variable of that name.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& environment = {});
    static std::optional<std::string> findProgram(const std::string& name);

    // Writes all of `data`; false once the child has stopped reading. Never raises SIGPIPE.
    bool write(const void* data, std::size_t size);
    // Closes the input and waits up to `grace` before killing. Returns the exit status or -1.
    int finish(std::chrono::milliseconds grace);
    // Ends the child at once; a write() that waits for it returns false. Not beside finish().
    void kill();

    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    UniqueFd input_;
};

} // namespace wavelux
