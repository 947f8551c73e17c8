// Reading one value out of a JSON text along a path such as a.b[2].c, without building a document. Positions count
// UTF-16 units from 0.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The position just after the value that starts at or after `position`, blanks skipped: after a string's closing
// quote, after the bracket that closes an object or array (either kind closes either), or at the character that ends
// a bare word. The text's length when it ends first.
size_t JsonSkipValue(std::u16string_view json, size_t position);

// The decoded text of the string whose opening quote is at `position`.
std::u16string JsonReadString(std::u16string_view json, size_t position);

// The value that the path leads to, at most 255 characters: a string decoded, anything else as its JSON text. Empty
// when the path leads nowhere.
std::u16string JsonPathValue(std::u16string_view json, std::u16string_view path);

} // namespace host
