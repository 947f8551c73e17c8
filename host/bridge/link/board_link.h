// A byte channel to a board's console. Its users need not know whether a real board or the core is at the far end.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace host {

// How the core appears among the serial ports.
inline constexpr std::string_view kCorePortName = "QUILLON CORE";

bool IsCorePortName(std::string_view name);

class BoardLink {
public:
    virtual ~BoardLink() = default;

    virtual std::string PortName() const = 0;
    bool IsCore() const { return IsCorePortName(PortName()); }

    virtual void Write(std::string_view bytes) = 0;

    // What has arrived, which may be nothing. Never waits.
    virtual std::string Read(size_t limit) = 0;
};

// Null when the core does not start; g_CoreError tells why.
std::unique_ptr<BoardLink> OpenCoreLink();

// A board prints bytes, and each stands for the character with its code. Zero bytes are dropped.
std::string LinkBytesToText(std::string_view bytes);

} // namespace host
