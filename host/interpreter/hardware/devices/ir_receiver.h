// IR of the host interpreter: the receiver that the IR Remote window's keys reach, and IR SEND. GUI thread.
#pragma once

#include <cstdint>

namespace host {

// IR dev, key, int | IR CLOSE | IR SEND pin, dev, key
void StmtIr();

// A code that arrived while the receiver is open: it waits for the interrupt service. False when none is open.
bool DeliverIrCode(int64_t device, int64_t key);

} // namespace host
