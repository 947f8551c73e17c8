/*
 * Hands a typed character to one keyboard of the core, PS/2 before USB, so one call never delivers
 * it twice.
 */
#include "host/bridge/devices/core_keys.h"

#include "host/bridge/core/core_table.h"
#include "host/bridge/run/core_input.h"

namespace host {

bool SendKeyToCore(int character)
{
    if (IsCoreKeyboardActive())
        g_CoreApi.qln_ps2_char(character);
    else if (g_CoreRunActive && g_CoreApi.qln_usb_key)
        g_CoreApi.qln_usb_key(character);
    else
        return false;
    return true;
}

} // namespace host
