// The core's word that its flash image cannot be written, so that what the board stores will be gone at the next
// start. The board's own console says so at the store, but during a run's set-up the desktop reads that console
// itself, so the word is also shown where the user looks: the status bar, the Console and the simulation log.
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"

#include <string>

namespace host {
namespace {

// The core's count of the stores that it could not keep, as far as it has been shown.
int g_failures_shown = 0;

void ShowFlashImageProblem()
{
    if (!g_CoreRunning || !g_CoreApi.qln_flash_problem)
        return;
    const int failures = g_CoreApi.qln_flash_problem(nullptr, 0);
    if (failures < g_failures_shown) // the core has been started again
        g_failures_shown = 0;
    if (failures == g_failures_shown)
        return;
    char text[512];
    g_CoreApi.qln_flash_problem(text, sizeof text);
    const bool first = g_failures_shown == 0;
    g_failures_shown = failures;
    SetStatusText(text);
    AddSimulationLogLine(text);
    if (first)
        ConsolePrint("[Quillon] " + std::string(text));
}

const ui::Feature kFeature({.start = [] { ui::OnEveryTurn(ShowFlashImageProblem); }});

} // namespace
} // namespace host
