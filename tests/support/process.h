// Outside programs: the peers that judge our protocols, and our own drivers.
#pragma once

#include "tests/support/temporary_folder.h"
#include "tests/support/wait.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

struct ProcessOptions {
    std::string input;              // its standard input
    std::filesystem::path folder;   // its working folder, when not ours
    std::filesystem::path terminal; // a device that replaces its standard input and output
    int terminal_output = -1;       // with a terminal: a descriptor that takes its standard output instead
};

// A child process, found on PATH. It is ended if it outlives this object: asked to, then, after a while, forced.
class Process {
public:
    explicit Process(const std::vector<std::string>& command, const ProcessOptions& options = {});
    ~Process();

    // The exit code (128 plus the number, after a signal), or nothing while it runs.
    std::optional<int> ExitCode();
    std::optional<int> Wait(std::chrono::milliseconds limit = kPatience);

    // Ends it at once, as a crash or a power cut would, so that it cleans nothing up.
    void Kill();

    // What it has written so far.
    std::string Output() const { return GetFile(files_ / "output"); }
    std::string Errors() const { return GetFile(files_ / "errors"); }

private:
    TemporaryFolder files_;
    pid_t id_;
    std::optional<int> exit_code_;
};

} // namespace test
