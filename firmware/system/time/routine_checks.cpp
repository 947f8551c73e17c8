#include "firmware/system/time/routine_checks.h"

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/buses/rtc.h"
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/graphics/memory/merge.h"
#include "firmware/network/network.h"
#include "firmware/usb/usb.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/serial_console.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/video/refresh_servant.h"

#include <cstdlib>

namespace fw {


namespace {

constexpr uint32_t kMinimumSpacingUs = 100;
constexpr uint32_t kCursorPeriodUs = 10'000;
constexpr int64_t kMaxTickDriftUs = 5000;
constexpr uint32_t kI2CKeyboardPeriodMs = 20;
constexpr uint32_t kBacklightPeriodMs = 1000;

constinit uint32_t last_run_us = 0;
constinit uint32_t last_cursor_us = 0;

// The I2C keyboard is asked on one poll and answers on the next.
constinit bool i2c_keyboard_phase = false;

void RefreshPointerCursor()
{
    if (last_run_us - last_cursor_us < kCursorPeriodUs)
        return;
    last_cursor_us = last_run_us;
    CursorRefresh();
}

void PollKeyboard()
{
    if (Option.KeyboardConfig != kNoKeyboard)
        CheckKeyboard();
}

void RepairTick()
{
    if (std::abs(int64_t(time_us_64()) - mSecTimer * 1000) > kMaxTickDriftUs)
        StartTick();
}

void PollSdCard()
{
    if (diskchecktimer == 0)
        CheckSDCard();
}

// Calls `poll` when the counter has run out, and starts the counter again.
template <typename Poll>
void EveryMs(volatile uint32_t& counter, uint32_t period_ms, Poll poll)
{
    if (counter != 0)
        return;
    poll();
    counter = period_ms;
}

void PollI2CKeyboards()
{
    if (Option.KeyboardConfig == kKeyboardI2C) {
        EveryMs(KeyCheck, kI2CKeyboardPeriodMs, [] {
            CheckI2CKeyboard(false, i2c_keyboard_phase);
            i2c_keyboard_phase = !i2c_keyboard_phase;
        });
    } else if (Option.KeyboardConfig == kKeyboardSlatewise) {
        EveryMs(KeyCheck, kI2CKeyboardPeriodMs, [] { CheckSlatewiseKeyboard(false, i2c_keyboard_phase); });
        EveryMs(LcdBlCheck, kBacklightPeriodMs, CheckLcdBacklight);
        EveryMs(KbdBlCheck, kBacklightPeriodMs, CheckKbdBacklight);
    }
}

// None of them may come between the two halves of a program's own transfer.
void PollI2CDevices()
{
    if (SystemI2CBusHeld())
        return;
    if (Option.RTC && clocktimer == 0 && !WiiReadInProgress())
        RtcGetTime(false);
    PollI2CKeyboards();
    PollWiiControllers();
}

constexpr Step kBackgroundSteps[] = {
    RefreshPointerCursor,
    OnlyIf(kEdition.has_network, WebHeartbeat),
    PollTouchPanel,
    OnlyIf(kHasBackgroundMerge, PollRepeatedMerge),
    PollKeyboard,
    PollAudioPlayer,
    RepairTick,
    PollUsbConsole,
    OnlyIf(kEdition.has_usb_host, PollUsbHost),
    OnlyIf(kEdition.has_buffered_panels, PollPanelRefresh),
    PollGps,
    PollSdCard,
    PollI2CDevices,
};

} // namespace

void routinechecks()
{
    RoutineChecksDue = false;
    tight_loop_contents();
    const uint32_t now = time_us_32();
    if (now - last_run_us < kMinimumSpacingUs)
        return;
    last_run_us = now;
    RunSteps(kBackgroundSteps);
}

} // namespace fw
