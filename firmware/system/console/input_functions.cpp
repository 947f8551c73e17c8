// KEYDOWN and LINPUT.

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/usb/usb.h"

#include <algorithm>

namespace fw {

// KEYDOWN(0): how many keys are held; (1 to 6): their codes; (7): the modifiers; (8): the locks
void fun_keydown()
{
    constexpr int kLockStates = 8;
    const int which = getint(ep, 0, kLockStates);
    // Bytes waiting in the ring are thrown away, so the keys reported here are not read again as
    // typed input.
    while (getConsole() >= 0) {
    }
    if constexpr (kEdition.has_usb_host)
        return ReturnInteger(UsbKeyDown(which));
    if (which == 0)
        ReturnInteger(std::count_if(PS2KeyDown, PS2KeyDown + kMaxKeysDown, [](int key) { return key != 0; }));
    else if (which == kLockStates)
        ReturnInteger(NumLock * 2 + CapsLock);
    else
        ReturnInteger(PS2KeyDown[which - 1]);
}

// LINPUT(longstring%(), [#]number, count)
void fun_linputstr()
{
    const Arguments args(ep, 3);
    if (args.size() != 3)
        SyntaxError();
    const IntegerArray target = parseintegerarray(args[0], {.rank = 1, .writable = true});
    // The first element is kept for the length and each other one holds 8 bytes: ten elements with
    // option base 0 allow 72.
    const int count = args.Int(2, g_OptionBase, int64_t{8} * (target.count - 1) - g_OptionBase);
    // Steps over an optional # before the file number is evaluated.
    const int64_t number = getinteger(args[1] + (*args[1] == '#'));
    if (number == 0)
        SyntaxError();
    if (number < 0 || number > kMaxOpenFiles)
        StandardError(Err::FileNumber);
    CheckFileNumber(number);
    if (!IsFileOpen(number))
        error("Input from file only");
    // The data starts in the second element; the result of the read is stored in the first and is
    // also returned.
    target[0] = FileGetData(number, target.data() + 1, count);
    ReturnInteger(target[0]);
}

} // namespace fw
