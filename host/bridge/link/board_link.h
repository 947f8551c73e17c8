// A byte channel to a board's console. Its users need not know whether a real board or the core is at the far end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // False once a real board's line has gone: its cable pulled, or its port taken away.
    virtual bool Alive() const { return true; }

    // What the Console's title says that it is a terminal on.
    virtual std::string Describe() const = 0;
    // The lines that come are a real board's, which the status bar shows as they end; the core's belong to its runs.
    virtual bool ShowsLinesOnStatusBar() const = 0;
};

// Null when the core does not start; g_CoreError tells why.
std::unique_ptr<BoardLink> OpenCoreLink();

// The core for its pseudo-port's name, else the serial port of that path. Null when it cannot be opened; `why` then
// holds the reason.
std::unique_ptr<BoardLink> OpenBoardLink(std::string_view name, std::string& why);

// What a board's serial line carries for text: a byte for each character, "?" for one that no byte stands for.
std::string TextToLinkBytes(std::string_view utf8);

// The serial ports that a board may be on, in the order to offer them.
std::vector<std::string> ListComPorts();

// A board prints bytes, and each stands for the character with its code. Zero bytes are dropped.
std::string LinkBytesToText(std::string_view bytes);

} // namespace host
