// The three forms of text: UTF-8 (files, windows, the core API), UTF-16 (the host interpreter's strings)
// and plain bytes (a program's own files and serial lines).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

bool IsValidUtf8(std::string_view bytes);

// What is not well formed becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// A byte channel maps bytes and characters one to one; a character above 255 keeps its low byte.
std::u16string BytesToText(std::string_view bytes);
std::string TextToBytes(std::u16string_view text);

// The UTF-8 text of a program or settings file. A byte-order mark (UTF-8, UTF-16 or UTF-32) decides the encoding;
// without one the file is UTF-8 if it is valid as such, else Windows-1252.
std::string DecodeTextFile(std::string_view bytes);

// A character of code page 437, which the boards' fonts and text screens use: the codes from 128 are accented
// letters, line drawing and symbols; the lower ones stay as they are.
char16_t Cp437Character(uint8_t code);

} // namespace common
