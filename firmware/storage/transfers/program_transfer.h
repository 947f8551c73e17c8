// The program as the transfer statements receive and send it.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

inline constexpr int kTransferNameSize = 128;

// Forgets the current program and gives the whole heap, but for a reserve, as one buffer for received text.
std::span<char> ProgramReceiveBuffer();

// The current program as text, each line ended by CR LF but the last, which ends with CR. A first line that names the
// program's file ("'#A:/name.bas") is left out and the text behind "'#" goes to `name` (kTransferNameSize
// bytes, may be null); otherwise `name` is left empty. "Not enough memory" when the text would not fit.
std::span<const char> ProgramToText(char* name);

// The part of a path after its last '/', '\' or (with `colon`) ':', at most 127 characters, into `out`.
void TransferBaseName(char* out, const char* path, bool colon);

} // namespace fw
