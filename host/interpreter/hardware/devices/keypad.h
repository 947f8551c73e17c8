// KEYPAD of the host interpreter. Its keys are clicked in the Keypad window. GUI thread.
#pragma once

namespace host {

// KEYPAD var, int, r1, r2, r3, r4, c1, c2, c3 [, c4] | KEYPAD CLOSE
void StmtKeypad();

// Frees the keypad's pins and forgets it; also at every run.
void CloseKeypad();

// The last key's code into the KEYPAD variable, created when it does not exist.
void StoreKeypadKey();

// A key clicked in the window: false when no program runs with a keypad open.
bool DeliverKeypadKey(int code);

} // namespace host
