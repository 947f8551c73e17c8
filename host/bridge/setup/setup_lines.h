// The OPTION lines that make a core's board match g_BoardOptions.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct SetupLine {
    std::string_view key; // of the option memo
    std::string text;     // to type at the core's prompt
    std::string shown;    // the same, without a password
};

struct SetupPlan {
    std::deque<SetupLine> lines;
    std::vector<std::string> refusals; // why an option cannot be sent, for the console
};

// Plans the lines for the options that differ from the memo, and enters their new values there.
// Until FinishCoreSetup the memo counts as unreliable, so that an interrupted set-up is repeated.
SetupPlan PlanCoreSetup();
void FinishCoreSetup();

// Takes the core's answer to a line. For an error it returns the text to show, and makes the next run try again.
std::string JudgeSetupAnswer(const SetupLine& line, std::string_view answer);

// "ILI9341,L": the chosen panel, or empty when there is none or the chosen board's core cannot drive it.
std::string CoreLcdPanelOption();

} // namespace host
