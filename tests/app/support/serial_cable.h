// A serial cable for the desktop program: a pseudo-terminal that stands for a port such as /dev/ttyACM0, relayed to
// whatever is at the board's end. Like a bad cable it can damage a byte, and it can be pulled out.
#pragma once

#include <filesystem>
#include <thread>

namespace test {

// The line of a program that stands for a board, such as rx or rz: give Device() to Process as its terminal.
class PeerLine {
public:
    PeerLine();
    ~PeerLine();
    PeerLine(const PeerLine&) = delete;
    PeerLine& operator=(const PeerLine&) = delete;

    const std::filesystem::path& Device() const { return device_; }
    // Where the peer writes instead, as ProcessOptions::terminal_output. A program that ends with tcdrain and
    // tcflush, as the lrzsz tools do, would otherwise throw away its last bytes whenever the cable had not yet read
    // them: a pseudo-terminal, unlike a serial line, has sent nothing when tcdrain returns.
    int PeerOutput() const { return output_[1]; }
    // For the cable, which then owns them: the line's far end, and what the peer writes.
    int TakeFarEnd();
    int TakeOutput();

private:
    int master_;
    int slave_; // held open, so that the line stays up when the peer ends
    int output_[2];
    std::filesystem::path device_;
};

class SerialCable {
public:
    // A cable to the pseudo-terminal of a board (run_core --pty), or to a peer's line, or, with neither, to nobody.
    explicit SerialCable(const std::filesystem::path& board_device);
    explicit SerialCable(PeerLine& peer);
    SerialCable();
    ~SerialCable();
    SerialCable(const SerialCable&) = delete;
    SerialCable& operator=(const SerialCable&) = delete;

    // What the desktop program opens.
    const std::filesystem::path& Device() const { return device_; }

    // Call before the traffic starts. Offsets count the bytes that went towards the board.
    void DamageToBoard(size_t offset) { damage_at_ = offset; }
    void PullAfter(size_t bytes) { pull_after_ = bytes; }

private:
    SerialCable(int far_end, int far_output);
    void Relay(std::stop_token stop);

    int master_;
    int slave_; // held open, so that the line stays up between two openings
    int far_end_;
    int far_output_; // the peer's own output, when it has a line of its own
    std::filesystem::path device_;
    size_t damage_at_ = SIZE_MAX;
    size_t pull_after_ = SIZE_MAX;
    std::jthread relay_;
};

} // namespace test
