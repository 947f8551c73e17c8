// A program that prints or reads the keyboard brings the Console up when it is asked to run, so that what it shows is
// seen whichever engine runs it, also when it was typed rather than opened.
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

void OpenConsoleForRun()
{
    // The program's own window keeps the keyboard, for Esc and the run keys.
    if (ShowConsoleForProgram())
        ui::kMainWindow.Activate();
}

const RunReset kOpenConsole{OpenConsoleForRun, ResetTime::RunRequest};

} // namespace
} // namespace host
