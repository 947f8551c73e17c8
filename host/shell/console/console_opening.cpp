// A program that prints or reads the keyboard brings the Console up when it is asked to run, so that what it shows is
// seen whichever engine runs it and however the program came into the editor.
#include "host/devices/windows/frontend.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/module_usage.h"
#include "host/interpreter/text/source_line.h"
#include "host/toolkit/main_gadgets.h"

#include <algorithm>
#include <string_view>

namespace host {
namespace {

constexpr std::string_view kConsoleWords[] = {"PRINT", "INPUT", "INKEY$", "WAITKEY"};

bool UsesConsole(std::string_view program)
{
    const std::string code = StripCommentsForScan(program, false);
    return code.find('?') != std::string::npos ||
           std::ranges::any_of(kConsoleWords, [&](std::string_view word) { return source::HasWord(code, word); });
}

void OpenConsoleForRun()
{
    if (!ui::kConsoleWindow.IsShown() && UsesConsole(GetEditorText())) {
        ShowConsoleWindow(true);
        ui::kMainWindow.Activate();
    }
}

const RunReset kOpenConsole{OpenConsoleForRun, ResetTime::RunRequest};

} // namespace
} // namespace host
