#pragma once

namespace host {

// After MEMORY SHARE.
void StmtMemoryShare();

} // namespace host
