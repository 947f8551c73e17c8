#pragma once

namespace fw {

// True while the radio poll runs: lwIP is inside one of its callbacks, so nothing may poll it again or raise a
// BASIC error across it.
bool RadioPolling();

} // namespace fw
