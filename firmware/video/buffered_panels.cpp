// The millisecond and work of the RP2350 boards without video: the built-in keyboard's scan.
#include "firmware/devices/keyboard/local_keyboard.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/video/video.h"

namespace fw {

void TickBufferedPanels()
{
    constexpr int kScanPeriodMs = 10;
    if (Option.LOCAL_KEYBOARD && LocalKeyboardWired && !rp2350a && mSecTimer % kScanPeriodMs == 0)
        cmd_keyscan();
}

} // namespace fw
