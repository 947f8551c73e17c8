#pragma once

#include "tests/support/core_driver.h"

#include <thread>

namespace test {

// The running core's console on a raw pseudo-terminal, as a real board's is on a serial port. While this lives it
// owns the console, so leave the driver's console calls alone. Destroying it is like pulling the cable.
class CoreTerminal {
public:
    explicit CoreTerminal(CoreDriver& core);
    ~CoreTerminal();

    const std::filesystem::path& Device() const { return device_; }

private:
    void Relay(std::stop_token stop);

    CoreDriver& core_;
    int master_;
    int slave_; // held open, so that the line stays up between two peers
    std::filesystem::path device_;
    std::jthread relay_;
};

} // namespace test
