// The report of MEMORY without a keyword.
#pragma once

namespace fw {

void PrintMemoryReport();

} // namespace fw
