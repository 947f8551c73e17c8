// DEVICE(WII key), DEVICE(CLASSIC key), DEVICE(NUNCHUCK key), DEVICE(GAMEPAD n, key) and DEVICE(MOUSE n, key).
// A mouse keeps its wheel, middle button and double click in the named fields of its record.
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/usb/usb.h"

namespace fw {
namespace {

// Turns the text after a device name into one integer taken from the shared nunstruct records.
// fun_dev matches the device word, and the field function for that device compares a key word with
// its names, ignoring case. Classic and Nunchuck have fixed records and must be open first, while
// gamepads and mice put a record number from 1 to 4 before the key. An unknown key is a syntax
// error for the Nunchuck and the mouse but reads as 0 for the Classic and the gamepad. Of the
// field functions, only MouseField changes a record.
std::string_view KeyWord(Text text)
{
    text = SkipSpaces(text);
    size_t length = 0;
    // The word ends at a space, a closing bracket or the terminating zero, so "LX )" gives "LX".
    // The result is a view into the given text, not a copy, and must not outlive it.
    while (text[length] && text[length] != ' ' && text[length] != ')')
        ++length;
    return {reinterpret_cast<const char*>(text), length};
}

struct Field {
    const char* name;
    int64_t (*get)(const ControllerRecord&);
};

// The getters run only on a match, and they are always given the Classic record, so a table for
// another device would read the wrong one.
int64_t Lookup(std::string_view key, std::span<const Field> fields, bool unknown_is_error)
{
    for (const Field& field : fields) {
        if (common::EqualsIgnoringCase(key, field.name))
            return field.get(nunstruct[kClassicRecord]);
    }
    if (unknown_is_error)
        SyntaxError();
    return 0;
}

int64_t ClassicField(std::string_view key)
{
    // Tested before the key, so a closed controller gives "Not open" even when the key is unknown.
    if (!ClassicIsOpen())
        error("Not open");
    static constexpr Field kFields[] = {
        {"LX", [](const ControllerRecord& r) -> int64_t { return r.x; }},
        {"LY", [](const ControllerRecord& r) -> int64_t { return r.y; }},
        {"RX", [](const ControllerRecord& r) -> int64_t { return r.rx; }},
        {"RY", [](const ControllerRecord& r) -> int64_t { return r.ry; }},
        {"L", [](const ControllerRecord& r) -> int64_t { return r.l; }},
        {"R", [](const ControllerRecord& r) -> int64_t { return r.r; }},
        {"B", [](const ControllerRecord& r) -> int64_t { return r.buttons; }},
        {"T", [](const ControllerRecord& r) -> int64_t { return static_cast<int64_t>(r.type); }},
    };
    return Lookup(key, kFields, false);
}

int64_t NunchuckField(std::string_view key)
{
    if (!NunchuckIsOpen())
        error("Not open");
    const ControllerRecord& n = nunstruct[kNunchuckRecord];
    constexpr std::string_view kCalibration[] = {"AX0", "AY0", "AZ0", "AX1", "AY1", "AZ1"};
    constexpr std::string_view kJoystick[] = {"JXL", "JXC", "JXR", "JYT", "JYC", "JYB"};
    // A name's place is also its index in the record's array, so both must keep the same order:
    // "AY1" stands at place 4 and returns calibration[4].
    for (int i = 0; i < 6; ++i) {
        if (common::EqualsIgnoringCase(key, kCalibration[i]))
            return n.calibration[i];
        if (common::EqualsIgnoringCase(key, kJoystick[i]))
            return n.joystick_calibration[i];
    }
    const std::pair<std::string_view, int64_t> fields[] = {
        {"AX", n.ax}, {"AY", n.ay}, {"AZ", n.az}, {"C", n.c},
        {"Z", n.zb},  {"JX", n.x},  {"JY", n.y},  {"T", static_cast<int64_t>(n.type)},
    };
    for (const auto& [name, value] : fields) {
        if (common::EqualsIgnoringCase(key, name))
            return value;
    }
    SyntaxError();
}

int64_t GamepadField(Text text)
{
    // The limit counts the comma as an item: two arguments and one separator make 3.
    const Arguments args(text, 3);
    if (args.size() != 2)
        SyntaxError();
    const ControllerRecord& pad = nunstruct[args.Int(0, 1, 4)];
    const std::string_view key = KeyWord(args[1]);
    const std::pair<std::string_view, int64_t> fields[] = {
        {"LX", pad.x},         {"LY", pad.y},         {"RX", pad.rx},        {"RY", pad.ry},
        {"L", pad.l},          {"R", pad.r},          {"B", pad.buttons},    {"H", pad.hat},
        {"GX", pad.gyro[0]},   {"GY", pad.gyro[1]},   {"GZ", pad.gyro[2]},   {"AX", pad.accel[0]},
        {"AY", pad.accel[1]},  {"AZ", pad.accel[2]},  {"T", static_cast<int64_t>(pad.type)},
    };
    for (const auto& [name, value] : fields) {
        if (common::EqualsIgnoringCase(key, name))
            return value;
    }
    // The caller cannot tell an unknown key from a field whose value is 0.
    return 0;
}

// D is read once: a double click is reported a single time.
int64_t MouseField(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 2)
        SyntaxError();
    ControllerRecord& mouse = nunstruct[args.Int(0, 1, 4)];
    const std::string_view key = KeyWord(args[1]);
    // Handled ahead of the table because it writes: exchange returns the old value and leaves 0,
    // which needs the non-const reference above.
    if (common::EqualsIgnoringCase(key, "D"))
        return std::exchange(mouse.double_click, 0);
    const std::pair<std::string_view, int64_t> fields[] = {
        {"X", mouse.x}, {"Y", mouse.y}, {"W", mouse.wheel},   {"M", mouse.middle},
        {"L", mouse.l}, {"R", mouse.r}, {"B", mouse.buttons}, {"T", static_cast<uint8_t>(mouse.type)},
    };
    for (const auto& [name, value] : fields) {
        if (common::EqualsIgnoringCase(key, name))
            return value;
    }
    SyntaxError();
}

} // namespace

void fun_dev()
{
    const Text text = SkipSpaces(ep);
    if (const Text rest = checkstring(text, "NUNCHUCK"))
        return ReturnInteger(NunchuckField(KeyWord(rest)));
    if (const Text rest = checkstring(text, "CLASSIC"))
        return ReturnInteger(ClassicField(KeyWord(rest)));
    if (const Text rest = checkstring(text, "WII"))
        return ReturnInteger(ClassicField(KeyWord(rest)));
    if (const Text rest = checkstring(text, "GAMEPAD")) {
        if constexpr (kEdition.has_usb_host) {
            // A true result means that the answer is already set, so no integer may be returned
            // after it.
            if (ReturnRawGamepadReport(rest))
                return;
        }
        return ReturnInteger(GamepadField(rest));
    }
    if (const Text rest = checkstring(text, "MOUSE"))
        return ReturnInteger(MouseField(rest));
    SyntaxError();
}

} // namespace fw
