/*
 * Starts a program with its standard streams on files in a temporary folder, or on a terminal, and
 * follows it until it is reaped. ExitCode polls without blocking and keeps the result; Wait, Kill
 * and the destructor go through it first, so that no signal is sent once an exit has been
 * recorded.
 */
#include "tests/support/process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

Process::Process(const std::vector<std::string>& command, const ProcessOptions& options)
{
    PutFile(files_ / "input", options.input);
    // Made beforehand because the open actions below carry no O_CREAT, and so that Output finds a
    // file before the child has written.
    PutFile(files_ / "output", "");
    PutFile(files_ / "errors", "");
    const auto input = options.terminal.empty() ? files_ / "input" : options.terminal;
    const auto output = options.terminal.empty() ? files_ / "output" : options.terminal;
    const auto errors = files_ / "errors";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY | O_NOCTTY, 0);
    if (!options.terminal.empty() && options.terminal_output >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.terminal_output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY, 0);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

    // These pointers borrow the strings of `command`, which outlive the spawn. The null at the end
    // marks where the arguments stop.
    std::vector<char*> arguments;
    for (const std::string& word : command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    // The error comes back as the result, and the throw leaves no child to end.
    const int failure = posix_spawnp(&id_, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure)
        throw std::runtime_error("cannot start " + command[0]);
}

Process::~Process()
{
    if (ExitCode())
        return;
    // Asked first, so that a driver of ours can remove its temporary folder, flash image and all.
    kill(id_, SIGTERM);
    if (Wait(std::chrono::seconds(5)))
        return;
    kill(id_, SIGKILL);
    // Blocks until the killed child is reaped, so that no zombie stays behind.
    waitpid(id_, nullptr, 0);
}

void Process::Kill()
{
    if (ExitCode())
        return;
    kill(id_, SIGKILL);
    Wait();
}

std::optional<int> Process::ExitCode()
{
    int status = 0;
    // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137. Once a code is stored, waitpid is
    // not called again: the child is already reaped and its id may be reused.
    if (!exit_code_ && waitpid(id_, &status, WNOHANG) == id_)
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit)
{
    // When the limit passes first, the result is empty and the child still runs.
    WaitUntil([this] { return ExitCode().has_value(); }, limit);
    return exit_code_;
}

} // namespace test
