// A real board on a serial port.
#include "common/text/encoding.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/link/board_link.h"
#include "platform/clock.h"
#include "platform/serial_port.h"



namespace host {
namespace {

// The limit holds for a whole Write, not for each attempt.
constexpr int64_t kWriteLimitMs = 5000;

// The link is the port's only owner, so the port object goes when the link is destroyed.
class SerialLink : public BoardLink {
public:
    SerialLink(std::string name, std::unique_ptr<platform::SerialPort> port)
        : name_(std::move(name)), port_(std::move(port))
    {
    }

    std::string PortName() const override { return name_; }

    // A slow line takes a little at a time; what it has not taken after five seconds is lost.
    void Write(std::string_view bytes) override
    {
        const int64_t start = platform::ElapsedMilliseconds();
        // Of 100 bytes, a port that takes 60 leaves 40 for the next round. The time is checked
        // after an attempt, so a live port gets at least one. The caller is held up meanwhile, for
        // about five seconds at worst.
        while (!bytes.empty() && port_->Alive()) {
            bytes.remove_prefix(port_->Write(bytes));
            if (bytes.empty() || platform::ElapsedMilliseconds() - start > kWriteLimitMs)
                break;
            platform::SleepMilliseconds(1);
        }
    }

    std::string Read(size_t limit) override { return port_->Read(limit); }
    bool Alive() const override { return port_->Alive(); }
    std::string Describe() const override { return "monitoring the real Zedu on " + name_; }
    bool ShowsLinesOnStatusBar() const override { return true; }

private:
    std::string name_;
    std::unique_ptr<platform::SerialPort> port_;
};

} // namespace

std::unique_ptr<BoardLink> OpenBoardLink(std::string_view name, std::string& why)
{
    // The core's name is tested first, as it is no path that a serial port could be opened by.
    if (IsCorePortName(name)) {
        std::unique_ptr<BoardLink> link = OpenCoreLink();
        if (!link)
            why = g_CoreError;
        return link;
    }
    std::unique_ptr<platform::SerialPort> port = platform::SerialPort::Open(std::string(name), why);
    if (!port)
        return nullptr;
    return std::make_unique<SerialLink>(std::string(name), std::move(port));
}

std::string TextToLinkBytes(std::string_view utf8)
{
    std::u16string text = common::ToUtf16(utf8);
    for (char16_t& c : text) {
        if (c > 0xFF)
            c = u'?';
    }
    return common::TextToBytes(text);
}

std::vector<std::string> ListComPorts()
{
    return platform::ListSerialPorts();
}

} // namespace host
