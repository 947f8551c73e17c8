// What the editor adds as the user types: capitals, closing brackets and quotes, indents and the ends of blocks.
#pragma once

#include <functional>

namespace host {

// Before a typed character goes in. Where the aids below will change the text for it, it is typed with `type`, and
// they with it, as one step for Undo, which so never shows the character without what the aids did for it. A closing
// bracket or quote typed where the editor put one moves the caret past that one and adds nothing. True when the
// character was taken care of here.
bool TypeWithAids(int character, const std::function<void()>& type);

// The character now stands before the caret. Enter gives CR and then LF.
void OnCharacterTyped(int character);

} // namespace host
