// Stops the whole process for a while, the core's thread with it, as a busy PC does when it gives the processors to
// other work. The process stops itself, at once, and a child made beforehand lets it go again.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace test {

class ProcessHolder {
public:
    explicit ProcessHolder(std::chrono::milliseconds hold);
    ~ProcessHolder();
    ProcessHolder(const ProcessHolder&) = delete;
    ProcessHolder& operator=(const ProcessHolder&) = delete;

    // Returns once the process runs again.
    void Hold();

private:
    int pipe_[2] = {-1, -1};
    pid_t child_ = -1;
};

} // namespace test
