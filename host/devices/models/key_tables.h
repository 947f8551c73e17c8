// The PC's keys as a board's US keyboard would report them. A key is its virtual-key code (toolkit/keys.h).
#pragma once

namespace host {

// Whether the Display window hands the key to a running program. F5 and Esc stay Run and Break.
bool IsProgramKey(int key);

// The firmware's character code, which covers the arrows and the editing and function keys too. 0 for none.
int TranslateKeyToAscii(int key, bool shift);

// The make code, in scan code set 2, of the key that types the character. 0 for none.
int GetPs2ScanCode(int character);

// 0 for none.
int GetUsbKeyUsage(int key);

} // namespace host
