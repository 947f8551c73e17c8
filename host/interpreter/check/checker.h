// Checks the editor's program without running it, for what would otherwise stop a run half-way.
#pragma once

namespace host {

enum class CheckPurpose {
    Simulation,
    Deployment, // what the board has and Quillon does not simulate is then no problem
    CoreRun,    // the same: the board's own firmware runs it
};

// Leaves the problems in g_CheckProblems, in line order, and marks them in the editor. Returns their number.
int CheckWholeProgram(CheckPurpose purpose = CheckPurpose::Simulation);

// Lists the problems in a dialog. True when there are none, or the user wants to run the program anyway.
bool ShowCheckReport(bool ask_run_anyway);

// Simulate > Check Program.
void CheckProgramCommand();

} // namespace host
