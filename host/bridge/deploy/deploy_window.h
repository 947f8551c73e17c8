// The Check and Deploy window's controls, as the steps of a run read and set them.
#pragma once

#include <string>

namespace host {

enum class DeployMethod { Xmodem = 0, Autosave = 1, Zmodem = 2 };

struct DeploySettings {
    DeployMethod method = DeployMethod::Xmodem;
    bool verify = true;
    bool run = false;
    int save_to = 0; // 0 none, 1-3 a flash slot, 4 a file on drive A:
    bool library = false;
    bool crunch = false;
    bool option_list = true;
    int line_delay_ms = 15;
};

inline DeploySettings g_DeploySettings;

// The port box's text.
std::string ChosenDeployPort();
// Copies the controls into g_DeploySettings.
void ReadDeployControls();
// Empties the log box and writes the seven step names with empty results.
void ResetDeploySteps();
// While busy, only Cancel can be pressed.
void EnableTransferControls(bool busy);

} // namespace host
