/*
 * Buffers both directions of the core's console, so that callers never wait for the core. Written
 * bytes queue in unsent_ until the core takes them, and each read or collection first retries that
 * queue. Received bytes pass through Receive, which also notes the last two characters and the
 * time for the prompt checks.
 */
#include "host/bridge/core/core_console.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/link/board_link.h"
#include "host/devices/models/core_link.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr size_t kRingSize = 65536;
constexpr size_t kBacklogLimit = 49152;
constexpr size_t kBacklogKept = 16384;

} // namespace

void CoreConsole::Write(std::string_view bytes)
{
    if (!g_CoreRunning)
        return;
    unsent_ += bytes;
    SendWaiting();
}

std::string CoreConsole::Read(size_t limit)
{
    SendWaiting();
    if (unread_.size() < limit)
        Receive(limit - unread_.size());
    std::string bytes = unread_.substr(0, limit);
    unread_.erase(0, limit);
    return bytes;
}

void CoreConsole::Collect()
{
    SendWaiting();
    // A backlog of 50000 bytes loses its oldest 33616 and keeps 16384. At most 49152 remain here,
    // so the subtraction below cannot wrap.
    if (unread_.size() > kBacklogLimit)
        unread_.erase(0, unread_.size() - kBacklogKept);
    Receive(kRingSize - unread_.size());
}

void CoreConsole::DiscardOutput()
{
    // Read rather than skipped, so that the prompt and time records still follow the discarded
    // output.
    Receive(kRingSize);
    unread_.clear();
}

bool CoreConsole::IsAtPrompt() const
{
    return g_CoreRunning && unsent_.empty() && g_CoreApi.qln_at_prompt();
}

void CoreConsole::SendWaiting()
{
    if (g_CoreRunning && !unsent_.empty())
        unsent_.erase(0, g_CoreApi.qln_console_write(unsent_.data(), static_cast<int>(unsent_.size())));
}

void CoreConsole::Receive(size_t limit)
{
    if (!g_CoreRunning)
        return;
    char buffer[kRingSize];
    const int count = g_CoreApi.qln_console_read(buffer, static_cast<int>(std::min(limit, sizeof buffer)));
    if (count <= 0)
        return;
    unread_.append(buffer, count);
    // A prompt may arrive in pieces: with "x>" held and " " received, "x> " is cut to "> ".
    last_two_.append(buffer + std::max(count - 2, 0), buffer + count);
    last_two_.erase(0, last_two_.size() - std::min<size_t>(last_two_.size(), 2));
    last_output_time_ = platform::ElapsedMilliseconds();
}

// The program goes in the bytes that a board's serial line would carry.
std::string MakeAutosaveKeys(std::string_view program)
{
    return "AUTOSAVE N\r" + TextToLinkBytes(common::WithLineEnds(WithoutEndOfFile(program), "\r")) + "\r" +
           common::kCtrlZ;
}

} // namespace host
