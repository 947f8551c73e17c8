// Check and Deploy: the program of the code window onto a real board over a serial port, in seven steps, with a
// deploy log that is also written to deploy_log.txt in the settings folder.
#pragma once

namespace host {

void RunCheckAndDeploy();

// The Deploy command (F2): shows the window and starts at once when the remembered port is listed.
void StartDeployOnSavedPort();

// Fills the port box; the core's pseudo-port first when its library is there.
void RefreshComPortList();

} // namespace host
