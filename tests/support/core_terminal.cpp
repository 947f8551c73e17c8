#include "tests/support/core_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace test {

CoreTerminal::CoreTerminal(CoreDriver& core) : core_(core)
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    raw.c_cflag |= CREAD | CLOCAL;
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    fcntl(master_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    device_ = ttyname(slave_);
    relay_ = std::jthread([this](std::stop_token stop) { Relay(stop); });
}

CoreTerminal::~CoreTerminal()
{
    relay_.request_stop();
    relay_.join();
    close(slave_);
    close(master_);
}

void CoreTerminal::Relay(std::stop_token stop)
{
    std::string to_core;
    std::string to_peer;
    while (!stop.stop_requested()) {
        pollfd line{.fd = master_, .events = POLLIN};
        poll(&line, 1, 1);

        char block[4096];
        if (const ssize_t count = read(master_, block, sizeof block); count > 0)
            to_core.append(block, count);
        to_core.erase(0, QLN(qln_console_write)(to_core.data(), to_core.size()));

        to_peer += core_.Read();
        if (const ssize_t count = write(master_, to_peer.data(), to_peer.size()); count > 0)
            to_peer.erase(0, count);
    }
}

} // namespace test
