// The IR Remote and Keypad windows on the core. A remote's key goes into the receiver pin as an NEC remote sends it,
// and what the program sends with IR SEND comes back to the window's log; a keypad's key joins the row and column
// pins that the firmware scans, for a quarter of a second.
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/models/keypad.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr int kSentCodesPerPoll = 32;
constexpr int64_t kPressMs = 250;
constexpr int kMostWiredPins = 64;

CoreAnswer SendIrKey(int)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_ir_key)
        return std::nullopt;
    const IrKeyPress& key = g_IrReceiver.key_to_send;
    return g_CoreApi.qln_ir_key(key.device, key.code);
}

void SendLoopBackToCore()
{
    if (g_CoreApi.qln_ir_loop)
        g_CoreApi.qln_ir_loop(g_IrReceiver.loop_back ? 1 : 0);
}

CoreAnswer AnswerLoopBackChanged(int)
{
    if (!g_CoreRunActive)
        return std::nullopt;
    SendLoopBackToCore();
    return 1;
}

// Each entry is GP << 16 | device << 8 | key.
void PollCoreIrSend()
{
    if (!g_CoreApi.qln_ir_sent)
        return;
    std::array<int, kSentCodesPerPoll> codes{};
    const int count = g_CoreApi.qln_ir_sent(codes.data(), kSentCodesPerPoll);
    for (int k = 0; k < std::min(count, kSentCodesPerPoll); ++k) {
        const unsigned code = static_cast<unsigned>(codes[k]);
        AddDeviceLogLine("IR SEND on GP" + std::to_string(code >> 16) + ": dev " + std::to_string(code >> 8 & 0xFF) +
                         ", key " + std::to_string(code & 0xFF));
    }
}

void ReleaseCoreKey()
{
    CoreKeypadPress& press = g_CoreKeypadPress;
    if (press.release_ms == 0)
        return;
    if (g_CoreApi.qln_pin_link)
        g_CoreApi.qln_pin_link(press.row_gp, press.column_gp, 0);
    press = {};
}

void ReleaseCoreKeyWhenDue()
{
    if (g_CoreKeypadPress.release_ms != 0 && platform::ElapsedMilliseconds() >= g_CoreKeypadPress.release_ms)
        ReleaseCoreKey();
}

// Key k counts along the rows, four to a row.
CoreAnswer PressCoreKeypadKey(int k)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_keypad_get || !g_CoreApi.qln_pin_link)
        return std::nullopt;
    static std::vector<int> pins(kMostWiredPins);
    int rows = 0;
    int columns = 0;
    if (g_CoreApi.qln_keypad_get(pins.data(), kMostWiredPins, &rows, &columns) == 0)
        return int(CoreKeypadAnswer::NoKeypad);
    g_CoreKeypadPress.rows = rows;
    g_CoreKeypadPress.columns = columns;
    const int row = k / kKeypadColumns;
    const int column = k % kKeypadColumns;
    if (row >= rows || column >= columns)
        return int(CoreKeypadAnswer::NotWired);
    const int row_gp = pins[row];
    const int column_gp = pins[rows + column];
    if (row_gp < 0 || column_gp < 0)
        return int(CoreKeypadAnswer::Ignored);
    ReleaseCoreKey();
    g_CoreApi.qln_pin_link(row_gp, column_gp, 1);
    g_CoreKeypadPress = {row_gp, column_gp, platform::ElapsedMilliseconds() + kPressMs, rows, columns};
    return int(CoreKeypadAnswer::Pressed);
}

const CoreAnswerer kIrKey{CoreAsk::IrKey, SendIrKey};
const CoreStep kIrLoopBack{CoreMoment::Attach, SendLoopBackToCore};
const CoreAnswerer kIrLoopBackChanged{CoreAsk::IrLoopBack, AnswerLoopBackChanged};
const CoreStep kIrSent{CorePoll::IrSend, PollCoreIrSend};
const CoreAnswerer kKeypadPress{CoreAsk::KeypadPress, PressCoreKeypadKey};
const CoreStep kKeypadRelease{CorePoll::PinLink, ReleaseCoreKeyWhenDue};
const CoreStep kKeypadReleaseAtEnd{CoreMoment::RunEnding, ReleaseCoreKey};

} // namespace
} // namespace host
