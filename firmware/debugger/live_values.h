// qln_dbg_vars and qln_dbg_value. While a program runs, the host may not read its variables: it leaves a request, gets
// the last answer, and the firmware makes a fresh one before one of its next lines.
#pragma once

namespace fw {

// On the firmware's thread.
void ServeLiveRequests();

void ForgetLiveValues();

} // namespace fw
