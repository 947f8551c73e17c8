// Devices on the core's I2C buses, played by the test: each address is a register file with an auto-incrementing
// pointer, as most small chips have. A thread of its own answers the hand-over, so that the core's console can be
// used meanwhile, and every transfer is logged.
#pragma once

#include "tests/support/core_driver.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace test {

struct I2cTransfer {
    int bus;
    int address;
    bool is_read;
    std::vector<uint8_t> bytes;
};

class ScriptedI2c {
public:
    ScriptedI2c()
    {
        QLN(qln_i2c_host)(1);
        thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    ~ScriptedI2c()
    {
        thread_.request_stop();
        thread_.join();
    }

    // Adds a device, or resets one, with every register 0.
    void Attach(int address)
    {
        const std::lock_guard lock(mutex_);
        devices_[address] = {};
    }
    void Detach(int address)
    {
        const std::lock_guard lock(mutex_);
        devices_.erase(address);
    }
    void Poke(int address, int reg, std::vector<uint8_t> values)
    {
        const std::lock_guard lock(mutex_);
        for (const uint8_t value : values)
            devices_.at(address).registers[reg++ & 0xFF] = value;
    }
    uint8_t Peek(int address, int reg)
    {
        const std::lock_guard lock(mutex_);
        return devices_.at(address).registers[reg & 0xFF];
    }
    std::vector<I2cTransfer> TakeLog()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }
    // The bytes written to an address, transfer by transfer.
    std::vector<std::vector<uint8_t>> WritesTo(int address)
    {
        std::vector<std::vector<uint8_t>> writes;
        for (const I2cTransfer& transfer : TakeLog()) {
            if (transfer.address == address && !transfer.is_read)
                writes.push_back(transfer.bytes);
        }
        return writes;
    }

private:
    struct Device {
        std::array<uint8_t, 256> registers{};
        uint8_t pointer = 0;
    };

    void Serve(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            int bus, address, is_read, length;
            std::array<uint8_t, 1024> data{};
            if (QLN(qln_i2c_pending)(&bus, &address, &is_read, &length, data.data()) != 1) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            const std::lock_guard lock(mutex_);
            const auto device = devices_.find(address);
            if (device != devices_.end()) {
                Device& chip = device->second;
                if (is_read) {
                    for (int i = 0; i < length; ++i)
                        data[i] = chip.registers[chip.pointer++];
                } else if (length > 0) {
                    chip.pointer = data[0];
                    for (int i = 1; i < length; ++i)
                        chip.registers[chip.pointer++] = data[i];
                }
            }
            log_.push_back({bus, address, is_read != 0, {data.begin(), data.begin() + length}});
            QLN(qln_i2c_answer)(device != devices_.end(), data.data());
        }
    }

    std::mutex mutex_;
    std::map<int, Device> devices_;
    std::vector<I2cTransfer> log_;
    std::jthread thread_;
};

} // namespace test
