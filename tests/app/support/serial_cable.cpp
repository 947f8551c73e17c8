/*
 * Joins two pseudo-terminals through a relay thread, so that the desktop program can open one as a
 * serial port while a board or peer program holds the other. Bytes read from one side wait in a
 * string until the other side takes them, which copes with partial writes in both directions. The
 * relay alone uses the descriptors while it runs, so the destructor stops it before closing them.
 * A PeerLine gives up its far end to the cable, which then closes it.
 */
#include "tests/app/support/serial_cable.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace test {
namespace {

// A raw line at 115,200 baud, as a board's.
void OpenRawPair(int& master, int& slave, std::filesystem::path& device)
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    raw.c_cflag |= CREAD | CLOCAL;
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    // The relay must never block in a read or write, or it could not carry the other direction or
    // notice a stop.
    fcntl(master, F_SETFL, O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    device = ttyname(slave);
}

// Moves what one end has sent towards the other; false once the source has gone.
bool Carry(int from, std::string& pending)
{
    char block[4096];
    const ssize_t count = read(from, block, sizeof block);
    if (count > 0)
        pending.append(block, count);
    // A read that fails because nothing is there yet still counts as connected. The end of the
    // data, or EIO, which Linux gives on a master whose slave side is closed, means that the
    // source has gone.
    return count != 0 && !(count < 0 && errno == EIO);
}

// What the far side does not take stays at the front of pending for the next round, so order is
// kept and nothing is lost.
void Deliver(int to, std::string& pending)
{
    if (const ssize_t count = write(to, pending.data(), pending.size()); count > 0)
        pending.erase(0, count);
}

} // namespace

PeerLine::PeerLine()
{
    OpenRawPair(master_, slave_, device_);
    // Only the relay's end may be non-blocking: a peer writing into a full pipe must wait, as on a line, and stdio
    // would drop what a non-blocking write refused.
    if (pipe2(output_, O_CLOEXEC) != 0 || fcntl(output_[0], F_SETFL, O_NONBLOCK) != 0)
        throw std::runtime_error("cannot open a pipe");
}

PeerLine::~PeerLine()
{
    for (const int descriptor : {master_, slave_, output_[0], output_[1]}) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

int PeerLine::TakeFarEnd()
{
    // Leaving -1 behind makes the destructor skip a descriptor that now belongs to the cable.
    return std::exchange(master_, -1);
}

int PeerLine::TakeOutput()
{
    return std::exchange(output_[0], -1);
}

SerialCable::SerialCable(int far_end, int far_output) : far_end_(far_end), far_output_(far_output)
{
    OpenRawPair(master_, slave_, device_);
    // Started last, since the thread uses the line from its first moment.
    relay_ = std::jthread([this](std::stop_token stop) { Relay(stop); });
}

SerialCable::SerialCable(const std::filesystem::path& board_device)
    : SerialCable(open(board_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), -1)
{
}

SerialCable::SerialCable(PeerLine& peer) : SerialCable(peer.TakeFarEnd(), peer.TakeOutput()) {}

SerialCable::SerialCable() : SerialCable(-1, -1) {}

SerialCable::~SerialCable()
{
    // Relay reads the descriptors and may close master_ itself, so it must have ended before they
    // are closed here.
    relay_.request_stop();
    relay_.join();
    for (const int descriptor : {master_, slave_, far_end_, far_output_}) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

void SerialCable::Relay(std::stop_token stop)
{
    std::string to_board;
    std::string to_program;
    size_t carried = 0; // towards the board
    while (!stop.stop_requested() && master_ >= 0) {
        pollfd ends[3] = {{.fd = master_, .events = POLLIN},
                          {.fd = far_end_, .events = POLLIN},
                          {.fd = far_output_, .events = POLLIN}};
        // Only the ends that exist are polled. The wait of 1 ms bounds how long a stop request
        // goes unseen; the result is not needed, as the reads do not block.
        poll(ends, far_end_ < 0 ? 1 : far_output_ < 0 ? 2 : 3, 1);

        const size_t before = to_board.size();
        Carry(master_, to_board);
        // Only bytes that arrived in this round are considered; a waiting byte flipped a second
        // time would be whole again. With 1000 bytes carried, none waiting and 50 new, offset 1020
        // damages to_board[20].
        if (damage_at_ >= carried + before && damage_at_ < carried + to_board.size())
            to_board[damage_at_ - carried] ^= 0xFF;
        // Checked before delivery, so what is still waiting when the limit is reached is lost with
        // the line.
        if (carried + to_board.size() >= pull_after_) {
            close(std::exchange(master_, -1)); // the program's end of the line hangs up
            return;
        }
        if (far_end_ < 0) {
            to_board.clear(); // nobody there
            continue;
        }
        const size_t waiting = to_board.size();
        Deliver(far_end_, to_board);
        carried += waiting - to_board.size();
        Carry(far_end_, to_program);
        if (far_output_ >= 0)
            Carry(far_output_, to_program);
        Deliver(master_, to_program);
    }
}

} // namespace test
