// The options of the USB-host editions: the USB keyboard's layout, lock states and repeat, the mouse's sensitivity
// and the on-screen keyboard's strip; and their OPTION LIST lines.
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_listing.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/usb.h"

#include <cmath>

namespace fw {

namespace {

// Parses the USB OPTION commands into the stored options and lists those that differ from their
// defaults. Each handler reads all its arguments before it writes to Option, then saves; the
// keyboard layout also restarts the firmware. The defaults are written out again in
// ListUsbOptions, so a change to one must be made there too.
constexpr int kDefaultRepeatStart = 600, kDefaultRepeatRate = 150;
constexpr int kMaxScreenKeyboard = 50;

int UsbLayout(Text text)
{
    const int layout = GetKeyword(text, kKeyboardNames);
    // The name table is indexed by layout number, and only the range from kKeyboardUS to
    // kKeyboardES is accepted.
    if (layout < kKeyboardUS || layout > kKeyboardES)
        InvalidOption();
    return layout;
}

// OPTION KEYBOARD layout [, caps [, num]]
void Keyboard(Text text)
{
    const Arguments args(text, 1, 3);
    const int layout = UsbLayout(args[0]);
    // With the layout alone, caps is stored as 0 and num as 1, the pair that ListUsbOptions leaves
    // unprinted.
    const int caps = int(args.Int(1, 0, 1, 0));
    const int num = int(args.Int(2, 0, 1, 1));
    Option.USBKeyboard = uint8_t(layout);
    Option.capslock = uint8_t(caps);
    Option.numlock = uint8_t(num);
    SaveOptionsAndRestart();
}

// OPTION KEYBOARD REPEAT first ms, next ms
void KeyboardRepeat(Text text)
{
    const Arguments args(text, 2, 2);
    const int start = int(args.Int(0, 100, 2000));
    // A rate under 25 ms would run into the debounce of USR_KEYBRD_ProcessData, which drops the
    // same code within that time. The upper limit of 2000 fits the int16_t fields.
    const int rate = int(args.Int(1, 25, 2000));
    Option.RepeatStart = int16_t(start);
    Option.RepeatRate = int16_t(rate);
    SaveOptions();
}

// OPTION MOUSE SENSITIVITY factor; 0 keeps mice in their boot protocol, at 1
void MouseSensitivity(Text text)
{
    Option.mousespeed = float(Arguments(text, 1, 1).Number(0, 0, 10));
    SaveOptions();
}

// OPTION SCREEN KEYBOARD percent [, M]
void ScreenKeyboard(Text text)
{
    const Arguments args(text, 1, 2);
    const int percent = int(args.Int(0, 0, kMaxScreenKeyboard));
    // Only the first letter after the spaces counts, in either case; without a second argument
    // Multi is cleared.
    const bool multi = args.Has(1) && (*SkipSpaces(args[1]) == 'M' || *SkipSpaces(args[1]) == 'm');
    Option.VResreserved = uint8_t(percent);
    Option.Multi = multi;
    SaveOptions();
}

constexpr OptionForm kForms[] = {
    {"KEYBOARD REPEAT", KeyboardRepeat},
    {"KEYBOARD", Keyboard, Allowed::AtPrompt},
    {"MOUSE SENSITIVITY", MouseSensitivity},
    {"SCREEN KEYBOARD", OnlyIf(kEdition.has_on_screen_keyboard, ScreenKeyboard)},
};

} // namespace

constinit const OptionForms kUsbOptions = kForms;

void ListUsbOptions()
{
    if (Option.USBKeyboard != kKeyboardUS || Option.capslock || Option.numlock != 1) {
        BeginOptionLine("KEYBOARD");
        KXPrintString(NameOf(Option.USBKeyboard, kKeyboardNames));
        // Caps and num are printed as a pair even if just one differs: caps on with num at its
        // default adds ", 1, 1".
        if (Option.capslock || Option.numlock != 1)
            KXPrintf(", %d, %d", Option.capslock, Option.numlock);
        EndOptionLine();
    }
    if (Option.RepeatStart != kDefaultRepeatStart || Option.RepeatRate != kDefaultRepeatRate)
        ListOption("KEYBOARD REPEAT", Option.RepeatStart, Option.RepeatRate);
    // 0 is not listed, nor is 1, since both give a sensitivity of 1.
    if (Option.mousespeed != 0 && Option.mousespeed != 1) {
        BeginOptionLine("MOUSE SENSITIVITY");
        // Whole part and hundredths are printed as integers: 2.5 gives 2 and 250 % 100 = 50, so
        // "2.50".
        KXPrintf("%d.%02d", int(Option.mousespeed), int(std::lround(Option.mousespeed * 100)) % 100);
        EndOptionLine();
    }
    if (kEdition.has_on_screen_keyboard && Option.VResreserved) {
        BeginOptionLine("Screen Keyboard");
        KXPrintf("%d%s", Option.VResreserved, Option.Multi ? ", M" : "");
        EndOptionLine();
    }
}

} // namespace fw
