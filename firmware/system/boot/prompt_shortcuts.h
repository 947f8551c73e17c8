// What may be typed at the prompt besides statements: "b:" changes the drive, and "*name arguments" runs a file.
#pragma once

namespace fw {

// Rewrites such a line (a C string in 256 bytes) as the statement that it stands for, and leaves any other alone.
void ExpandPromptShortcut(char* line);

} // namespace fw
