// What the editor adds as the user types: capitals, closing brackets and quotes, indents and the ends of blocks.
#pragma once

namespace host {

// The character now stands before the caret. Enter gives CR and then LF.
void OnCharacterTyped(int character);

} // namespace host
