/*
 * Routes typed text: during a run to the core's PS/2 keyboard or its console, otherwise to the
 * monitored link. A Ctrl-C anywhere in the text breaks the run instead, and the rest of that text
 * is dropped.
 */
#include "host/bridge/run/core_input.h"

#include "common/text/encoding.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/link/monitor.h"
#include "host/bridge/run/core_run.h"

namespace host {
namespace {

void SendTextAsPs2Keys(std::string_view text)
{
    for (const char16_t key : common::ToUtf16(text))
        g_CoreApi.qln_ps2_char(key);
}

void SendToRunningProgram(std::string_view text)
{
    // Comes before the state check, so that it also ends a run still in set-up or loading.
    if (text.find(kCtrlC) != std::string_view::npos)
        return BreakCoreRun();
    // Any earlier, the keys would land in an OPTION line or in the program's text.
    if (GetCoreRunState() != CoreRunState::Running)
        return;
    if (IsCoreKeyboardActive())
        SendTextAsPs2Keys(text);
    else
        g_CoreConsole.Write(text);
}

} // namespace

void SendCoreConsoleText(std::string_view text)
{
    if (g_CoreRunActive)
        return SendToRunningProgram(text);
    // The text may change the stored program, so the next run must not skip loading it.
    ForgetProgramInCore();
    if (BoardLink* link = MonitoredLink())
        link->Write(link->IsCore() ? std::string(text) : TextToLinkBytes(text));
}

bool IsCoreKeyboardActive()
{
    return g_CoreRunActive && g_CoreApi.qln_ps2_active && g_CoreApi.qln_ps2_char && g_CoreApi.qln_ps2_active(0) > 0;
}

} // namespace host
