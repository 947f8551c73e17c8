/*
 * Puts the core's console behind the BoardLink interface, so that the monitor reads and writes it
 * as it does a serial line, and turns a board's bytes into text. CoreLink keeps no state: its
 * traffic goes through the shared g_CoreConsole.
 */
#include "host/bridge/link/board_link.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"

namespace host {
namespace {

class CoreLink : public BoardLink {
public:
    std::string PortName() const override { return std::string(kCorePortName); }
    void Write(std::string_view bytes) override { g_CoreConsole.Write(bytes); }
    std::string Read(size_t limit) override { return g_CoreConsole.Read(limit); }
    std::string Describe() const override { return "the firmware core: Kestrel"; }
    bool ShowsLinesOnStatusBar() const override { return false; }
};

} // namespace

bool IsCorePortName(std::string_view name)
{
    return common::EqualsIgnoringCase(common::Trim(name), kCorePortName);
}

std::unique_ptr<BoardLink> OpenCoreLink()
{
    // The core is loaded first, so a CoreLink exists only once LoadCore has succeeded.
    return LoadCore() ? std::make_unique<CoreLink>() : nullptr;
}

std::string LinkBytesToText(std::string_view bytes)
{
    // A byte from 128 up takes two bytes in UTF-8, so the text can be longer than what was read.
    std::string text = common::ToUtf8(common::BytesToText(bytes));
    std::erase(text, '\0');
    return text;
}

} // namespace host
