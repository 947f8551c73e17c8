// The console's receive ring, and the keys that are decoded from it.

#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/usb/usb.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/network/network.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/usb_console.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

#include <string_view>

namespace fw {

// Head is the next slot to write and tail the next to read. Equal indices mean empty, so one slot
// stays unused and the ring holds at most kConsoleRxSize - 1 bytes.
constinit volatile uint8_t ConsoleRxBuf[kConsoleRxSize] = {};
constinit volatile int ConsoleRxBufHead = 0;
constinit volatile int ConsoleRxBufTail = 0;
// Zero switches the break test in `DeliverConsoleByte` off, and the break character then arrives
// like other input.
constinit volatile uint8_t BreakKey = kKeyBreak;
constinit bool PrintScreenOn = false;
constinit volatile bool PrintScreenPending = false;

constinit volatile int PS2KeyDown[kMaxKeysDown + 1] = {};
constinit volatile bool CapsLock = false;
constinit volatile bool NumLock = false;

namespace {

struct EscapeSequence {
    std::string_view bytes; // after the ESC
    int key;
};

// No entry is longer than four bytes, which is the number of deadlines below; a longer one would
// also need another deadline to match. No entry begins another, so the first exact match is final.
constexpr EscapeSequence kEscapeSequences[] = {
    {"[A", kKeyUp},         {"[B", kKeyDown},      {"[C", kKeyRight},     {"[D", kKeyLeft},      {"[1~", kKeyHome},
    {"[2~", kKeyInsert},    {"[3~", kKeyDelete},   {"[4~", kKeyEnd},      {"[5~", kKeyPageUp},   {"[6~", kKeyPageDown},
    {"OP", kKeyF1},         {"OQ", kKeyF2},        {"OR", kKeyF3},        {"OS", kKeyF4},        {"OT", kKeyF5},
    {"O2R", kKeyShiftF3},   {"[11~", kKeyF1},      {"[12~", kKeyF2},      {"[13~", kKeyF3},      {"[14~", kKeyF4},
    {"[15~", kKeyF5},       {"[17~", kKeyF6},      {"[18~", kKeyF7},      {"[19~", kKeyF8},      {"[20~", kKeyF9},
    {"[21~", kKeyF10},      {"[23~", kKeyF11},     {"[24~", kKeyF12},     {"[25~", kKeyShiftF3}, {"[26~", kKeyShiftF4},
    {"[28~", kKeyShiftF5},  {"[29~", kKeyShiftF6}, {"[31~", kKeyShiftF7}, {"[32~", kKeyShiftF8}, {"[33~", kKeyShiftF9},
    {"[34~", kKeyShiftF10},
};

// How long after the ESC each further byte may arrive.
constexpr uint32_t kEscapeDeadlinesMs[] = {30, 50, 70, 90};

// The bytes after an ESC. When they turn out to be no sequence, they are handed out one by one.
struct LookAhead {
    char bytes[std::size(kEscapeDeadlinesMs)] = {};
    size_t count = 0;
    size_t taken = 0;
};
constinit LookAhead look_ahead;

// A small stack: the key pushed back last is the first that `KXInkey` returns.
constinit int InkeyUngot[2] = {};
constinit size_t InkeyNbrUngot = 0;

int NextInRing(int index)
{
    return index + 1 == kConsoleRxSize ? 0 : index + 1;
}

// The deadline counts from the ESC, when InkeyTimer was zeroed, and not from the previous byte.
// The ring is polled at least once, so a byte that already waits there is taken even after the
// deadline. Returns a negative value when none came.
int ByteBefore(uint32_t deadline_ms)
{
    int byte;
    do
        byte = getConsole();
    while (byte < 0 && InkeyTimer < deadline_ms);
    return byte;
}

// ESC [ 1 5 ~ stays a possible prefix up to "[15" and returns kKeyF5 at the "~". After ESC x no
// sequence can follow, so kKeyEscape is returned at once and the x stays in `look_ahead` for the
// next `KXInkey`. A lone ESC is reported once the first 30 ms have passed.
int DecodeEscapeSequence()
{
    InkeyTimer = 0;
    // `KXInkey` hands out the old bytes before it reads another ESC from the ring, so none are
    // lost by this reset.
    look_ahead = {};
    for (const uint32_t deadline_ms : kEscapeDeadlinesMs) {
        const int byte = ByteBefore(deadline_ms);
        if (byte < 0)
            break;
        look_ahead.bytes[look_ahead.count++] = byte;

        const std::string_view so_far(look_ahead.bytes, look_ahead.count);
        bool may_complete = false;
        for (const EscapeSequence& sequence : kEscapeSequences) {
            if (sequence.bytes == so_far) {
                // The matched bytes are used up; left here, they would come out as separate keys
                // after the decoded one.
                look_ahead = {};
                return sequence.key;
            }
            may_complete |= sequence.bytes.starts_with(so_far);
        }
        if (!may_complete)
            break;
    }
    return kKeyEscape;
}

} // namespace

// Tries the takers of a byte in a fixed order: break, print screen, the key interrupt, then the
// ring. The result is false only for the break key.
bool DeliverConsoleByte(uint8_t byte)
{
    // Break comes first, so no later taker can swallow it. It also throws away what was typed
    // ahead.
    if (BreakKey && byte == BreakKey) {
        KXAbort = true;
        DiscardConsoleInput();
        return false;
    }
    if (PrintScreenOn && PrtScrTakeKey(byte))
        return true;
    if (KeyInterrupt && byte == keyselect) {
        Keycomplete = true;
        IntSignal();
    } else {
        ConsoleRxBuf[ConsoleRxBufHead] = byte;
        ConsoleRxBufHead = NextInRing(ConsoleRxBufHead);
        // The ring has just become full. Moving the tail on drops the oldest byte; without that,
        // equal indices would make a full ring look empty.
        if (ConsoleRxBufHead == ConsoleRxBufTail)
            ConsoleRxBufTail = NextInRing(ConsoleRxBufTail);
        if (OnKeyGOSUB)
            IntSignal();
    }
    return true;
}

int kbhitConsole()
{
    // Adding the size before the remainder keeps the result from going negative once the head has
    // wrapped: head 2 and tail kConsoleRxSize - 3 give 5.
    return (ConsoleRxBufHead - ConsoleRxBufTail + kConsoleRxSize) % kConsoleRxSize;
}

int ConsoleRxFree()
{
    return kConsoleRxSize - 1 - kbhitConsole();
}

void DiscardConsoleInput()
{
    ConsoleRxBufHead = ConsoleRxBufTail;
}

// Each call first runs the network, stepper and abort checks, even if a byte is waiting, so loops
// that poll here keep that work going. Returns -1 when the ring is empty.
int getConsole()
{
    if constexpr (kEdition.has_network)
        ProcessWeb(1);
    stepper_poll_events();
    CheckAbort();

    const int tail = ConsoleRxBufTail;
    if (tail == ConsoleRxBufHead) {
        // Asking the port tells the host that the firmware wants input, and idles when no program is running.
        tud_cdc_n_available(0);
        return -1;
    }
    const int byte = ConsoleRxBuf[tail];
    ConsoleRxBufTail = NextInRing(tail);
    return byte;
}

// Keys that were pushed back come first, then the bytes left over from a failed escape sequence,
// then the ring; this keeps them in the order typed. The -1 of an empty ring equals kNoKey and
// passes straight through.
int KXInkey()
{
    if (InkeyNbrUngot > 0)
        return InkeyUngot[--InkeyNbrUngot];
    // Where char is signed, a byte of 0xFF would become -1 without the cast and be taken for
    // kNoKey.
    if (look_ahead.taken < look_ahead.count)
        return uint8_t(look_ahead.bytes[look_ahead.taken++]);

    const int byte = getConsole();
    if (byte < 0) {
        CheckKeyboard();
        // While no key came, a tap on the on-screen keyboard may make one.
        if constexpr (kEdition.has_on_screen_keyboard) {
            if (OSK_IsActive())
                ServiceGuiControls();
        }
    }
    return byte == kKeyEscape ? DecodeEscapeSequence() : byte;
}

// There is room for two keys; a third is silently dropped, and kNoKey is ignored.
void KXInkeyUnget(int key)
{
    if (key != kNoKey && InkeyNbrUngot < std::size(InkeyUngot))
        InkeyUngot[InkeyNbrUngot++] = key;
}

int KXgetchar()
{
    int key;
    while (ShowCursor(true), (key = KXInkey()) == kNoKey) {
        if (PrintScreenPending)
            PrintScreenNow();
        if (CurrentLinePtr) // otherwise `getConsole` has idled
            host_idle();
    }
    ShowCursor(false);
    return key;
}

// Null means that the key has no text here, which holds for ordinary characters and the shifted
// function keys. Text from the options may be empty without being null, so callers must test the
// two cases apart.
const char* FunctionKeyText(int key)
{
    switch (key) {
    case kKeyF1: return Option.F1key;
    case kKeyF2: return "RUN";
    case kKeyF3: return "LIST";
    case kKeyF4: return "EDIT";
    case kKeyF5: return Option.F5key;
    case kKeyF6: return Option.F6key;
    case kKeyF7: return Option.F7key;
    case kKeyF8: return Option.F8key;
    case kKeyF9: return Option.F9key;
    case kKeyF10: return "AUTOSAVE";
    case kKeyF11: return "XMODEM RECEIVE";
    case kKeyF12: return "XMODEM SEND";
    default: return nullptr;
    }
}

} // namespace fw
