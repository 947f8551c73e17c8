// The prompt's line editor, with history and function keys.
#pragma once

namespace fw {

// Edits the C string `line` (256 bytes) until Enter. The cursor stands behind a prompt of `prompt_width` characters.
void EditInputLine(char* line, int prompt_width);

} // namespace fw
