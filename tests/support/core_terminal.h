#pragma once

#include "tests/support/core_driver.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace test {

// The running core's console on a raw pseudo-terminal, as a real board's is on a serial port. While this lives it
// owns the console, so leave the driver's console calls alone. Destroying it is like pulling the cable.
class CoreTerminal {
public:
    explicit CoreTerminal(CoreDriver& core);
    ~CoreTerminal();

    const std::filesystem::path& Device() const { return device_; }
    // Where a peer on the device writes instead, as ProcessOptions::terminal_output. A program that ends with
    // tcdrain and tcflush, as the lrzsz tools do, would otherwise throw away its last bytes whenever the relay had
    // not yet read them: a pseudo-terminal, unlike a serial line, has sent nothing when tcdrain returns.
    int PeerOutput() const { return peer_output_[1]; }

    // Flips the bits of the byte that lies this far into the stream towards the core, or towards the peer, as a bad
    // line would. Call before the peer starts.
    void DamageToCore(size_t offset) { damage_to_core_ = offset; }
    void DamageToPeer(size_t offset) { damage_to_peer_ = offset; }

    // How long every byte has been relayed both ways while the firmware sat waiting for console input: the time for
    // which a screen that the board draws has been finished.
    std::chrono::milliseconds IdleFor() const;
    // How long no byte has passed either way.
    std::chrono::milliseconds QuietFor() const;

private:
    void Relay(std::stop_token stop);

    CoreDriver& core_;
    int master_;
    int slave_; // held open, so that the line stays up between two peers
    int peer_output_[2];
    std::filesystem::path device_;
    size_t damage_to_core_ = SIZE_MAX;
    size_t damage_to_peer_ = SIZE_MAX;
    // The last moments of the relay at which a byte passed, and at which that or the firmware running was seen.
    std::atomic<int64_t> moved_at_us_;
    std::atomic<int64_t> busy_at_us_;
    std::jthread relay_;
};

} // namespace test
