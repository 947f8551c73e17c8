// The PC's keyboard as KEYDOWN( ) sees it: the keys that the toolkit's input filter holds down.
#include "host/interpreter/frontend.h"
#include "host/toolkit/keys.h"

namespace host {

std::vector<int> GetHeldPcKeys()
{
    std::vector<int> keys;
    if (!ui::HasKeyboardFocus())
        return keys;
    for (int code = 1; code < ui::kKeyCodeCount; ++code) {
        if (ui::IsKeyDown(ui::Key(code)))
            keys.push_back(code);
    }
    return keys;
}

bool HostHasKeyboardFocus()
{
    return ui::HasKeyboardFocus();
}

int GetPcLockStates()
{
    return (ui::IsLockOn(ui::Key::CapsLock) ? 1 : 0) | (ui::IsLockOn(ui::Key::NumLock) ? 2 : 0) |
           (ui::IsLockOn(ui::Key::ScrollLock) ? 4 : 0);
}

} // namespace host
