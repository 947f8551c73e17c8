// Serial ports: a real board's console. Opened for this process alone at 115,200 baud, 8 data bits, no parity, one
// stop bit and no handshake. Nothing here blocks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SerialPort {
public:
    // Null when the port cannot be had; `why` then tells the reason in the system's words.
    static std::unique_ptr<SerialPort> Open(const std::string& path, std::string& why);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // What the driver took; false from `alive` once the line is gone (a cable pulled, a peer closed).
    size_t Write(std::string_view bytes);
    // What has arrived, at most `limit` bytes.
    std::string Read(size_t limit);
    size_t Waiting() const;
    bool Alive() const { return alive_; }

private:
    explicit SerialPort(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
    bool alive_ = true;
};

// The USB serial devices, ACM ports first, each in natural order: ttyACM2 before ttyACM10.
std::vector<std::string> ListSerialPorts();

} // namespace platform
