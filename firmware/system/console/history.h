// The lines entered at the prompt, as many of the latest as fit in 512 bytes.
#pragma once

namespace fw {

// Ignores an empty line, and one that repeats the newest.
void InsertLastcmd(const char* line);

// Age 1 is the newest line. Null beyond the oldest.
const char* HistoryLine(int age);

} // namespace fw
