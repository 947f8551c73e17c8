/*
 * Joins the core's console to a pseudo-terminal with one background thread, which carries bytes
 * both ways and can flip one chosen byte in each direction. Bytes for the core come from the
 * terminal's master side and from the pipe, while what the core prints goes to the master alone.
 * The thread stamps two atomic times, from which callers on other threads work out how long the
 * line has been idle or quiet.
 */
#include "tests/support/core_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace test {
namespace {

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CoreTerminal::CoreTerminal(CoreDriver& core) : core_(core), moved_at_us_(NowUs()), busy_at_us_(NowUs())
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    raw.c_cflag |= CREAD | CLOCAL;
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    // The relay reads both of its sources each round without asking which one is ready, so a
    // blocking read here would hold up the other direction.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    device_ = ttyname(slave_);
    // Only the relay's end may be non-blocking: a peer writing into a full pipe must wait, as on a line, and stdio
    // would drop what a non-blocking write refused.
    if (pipe2(peer_output_, O_CLOEXEC) != 0 || fcntl(peer_output_[0], F_SETFL, O_NONBLOCK) != 0)
        throw std::runtime_error("cannot open a pipe");
    relay_ = std::jthread([this](std::stop_token stop) { Relay(stop); });
}

CoreTerminal::~CoreTerminal()
{
    // The thread must have ended before the descriptors that it uses are closed.
    relay_.request_stop();
    relay_.join();
    close(slave_);
    close(master_);
    close(peer_output_[0]);
    close(peer_output_[1]);
}

std::chrono::milliseconds CoreTerminal::IdleFor() const
{
    if (int unread = 0; ioctl(master_, FIONREAD, &unread) == 0 && unread > 0)
        return {}; // typed, and not relayed yet
    return std::chrono::milliseconds((NowUs() - busy_at_us_) / 1000);
}

std::chrono::milliseconds CoreTerminal::QuietFor() const
{
    return std::chrono::milliseconds((NowUs() - moved_at_us_) / 1000);
}

void CoreTerminal::Relay(std::stop_token stop)
{
    std::string to_core;
    std::string to_peer;
    size_t sent_to_core = 0;
    size_t sent_to_peer = 0;
    // The offset counts from the start of the stream. With offset 10, 8 bytes sent before and 4
    // pending, the byte at index 2 is flipped. The default SIZE_MAX lies beyond any block.
    const auto damage = [](std::string& pending, size_t sent, size_t offset) {
        if (offset >= sent && offset < sent + pending.size())
            pending[offset - sent] ^= 0xFF;
    };
    while (!stop.stop_requested()) {
        pollfd from_peer[] = {{.fd = master_, .events = POLLIN}, {.fd = peer_output_[0], .events = POLLIN}};
        poll(from_peer, std::size(from_peer), 1);

        for (const pollfd& source : from_peer) {
            char block[4096];
            if (const ssize_t count = read(source.fd, block, sizeof block); count > 0) {
                // Only the new bytes pass through the damage: a byte that the core had not yet
                // taken would otherwise be flipped back in the next round.
                const size_t before = to_core.size();
                to_core.append(block, count);
                std::string arrived = to_core.substr(before);
                damage(arrived, sent_to_core + before, damage_to_core_);
                to_core.replace(before, std::string::npos, arrived);
            }
        }
        const size_t taken = QLN(qln_console_write)(to_core.data(), to_core.size());
        to_core.erase(0, taken);
        sent_to_core += taken;

        std::string arrived = core_.Read();
        damage(arrived, sent_to_peer + to_peer.size(), damage_to_peer_);
        to_peer += arrived;
        if (const ssize_t count = write(master_, to_peer.data(), to_peer.size()); count > 0) {
            to_peer.erase(0, count);
            sent_to_peer += count;
        }
        const bool moving = taken > 0 || !to_core.empty() || !arrived.empty() || !to_peer.empty();
        if (moving)
            moved_at_us_ = NowUs();
        // A program that runs silently keeps the idle time near zero while the quiet time grows.
        if (moving || !QLN(qln_at_prompt)())
            busy_at_us_ = NowUs();
    }
}

} // namespace test
