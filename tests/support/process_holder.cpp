/*
 * Forks a child that blocks on a pipe until Hold sends it a byte; it then sleeps and sends SIGCONT
 * to the parent, which has stopped itself. One object serves for one Hold.
 */
#include "tests/support/process_holder.h"

#include <csignal>
#include <ctime>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace test {

ProcessHolder::ProcessHolder(std::chrono::milliseconds hold)
{
    if (pipe(pipe_) != 0)
        throw std::runtime_error("no pipe for the holder");
    const pid_t self = getpid();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(hold);
    // A hold of 1500 ms becomes 1 s and 500000000 ns, since the nanoseconds must stay below a full
    // second.
    const timespec pause{seconds.count(), std::chrono::nanoseconds(hold - seconds).count()};
    child_ = fork();
    if (child_ == 0) {
        char go = 0;
        if (read(pipe_[0], &go, 1) == 1) {
            nanosleep(&pause, nullptr);
            kill(self, SIGCONT);
        }
        _exit(0);
    }
    close(pipe_[0]);
}

ProcessHolder::~ProcessHolder()
{
    close(pipe_[1]);
    if (child_ > 0)
        waitpid(child_, nullptr, 0);
}

void ProcessHolder::Hold()
{
    if (child_ <= 0 || write(pipe_[1], "h", 1) != 1)
        throw std::runtime_error("the holder is gone");
    raise(SIGSTOP);
    // The -1 marks the child as reaped: a second Hold throws, and the destructor does not wait
    // again.
    waitpid(std::exchange(child_, -1), nullptr, 0);
}

} // namespace test
