// The host interpreter's WEB statement, which plays the network on the PC's side alone.
#pragma once

namespace host {

void StmtWeb();

} // namespace host
