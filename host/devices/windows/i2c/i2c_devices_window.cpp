// The I2C Devices window: the chips on the simulated bus, their registers, the settings that stand for the world
// outside them (a temperature, a clock, pins pulled low), and the bus monitor of every transfer.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "common/time/calendar.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/number_text.h"
#include "host/devices/windows/device_window.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

using Kind = I2cDeviceKind;

// Shows and edits the shared g_I2cDevices, whose selected index says which chip the right side
// describes. Two signals drive the display: a new list_revision rebuilds the device list, and the
// changed flag makes the next slow tick compare the registers and redraw those that differ.
// Handlers therefore alter the record and set changed, and mostly leave the drawing to
// ShowI2cDeviceDetails. The bus log runs separately on a fast tick and uses a running total to
// find the lines not yet shown.
constexpr ui::Window kWindow{ui::HostWindowId::I2cDevices};
constexpr ui::List kDeviceList{kWindow, 50};
constexpr ui::Button kAddButton{kWindow, 51};
constexpr ui::Button kRemoveButton{kWindow, 52};
constexpr ui::Label kDetails{kWindow, 53};
// Ids 54 to 68, from here to kErase, are the gadgets that belong to certain kinds of chip.
// ShowSelectedI2cDevice hides them as one block, so a new one must get an id inside it.
constexpr ui::Label kTemperatureCaption{kWindow, 54};
constexpr ui::TextField kTemperature{kWindow, 55};
constexpr ui::Button kSetTemperature{kWindow, 56};
constexpr ui::Label kClockLine{kWindow, 57};
constexpr ui::Button kClockToPc{kWindow, 58};
constexpr ui::CheckBox kFirstPin{kWindow, 59}; // P0 to P7
constexpr ui::Label kExpanderLine{kWindow, 67};
constexpr ui::Button kErase{kWindow, 68};
constexpr ui::List kRegisterList{kWindow, 69};
constexpr ui::CheckBox kLogTraffic{kWindow, 70};
constexpr ui::Button kClearLog{kWindow, 71};
constexpr ui::Log kBusLog{kWindow, 72};
constexpr ui::Button kLogFont{kWindow, 77};

constexpr int kExpanderPins = 8;
// The 7-bit addresses below 08 and above 77 are reserved by the I2C standard.
constexpr int kLowestAddress = 0x08;
constexpr int kHighestAddress = 0x77;
constexpr std::string_view kTitle = "Quillon";

struct KindDefaults {
    Kind kind;
    int address;
    int registers;
    const char* menu_text;
};

// A row's place here is also its command number: ShowAddMenu adds the index to FirstI2cDeviceKind,
// and Start covers as many commands as there are rows. The doubled && shows as a single & in the
// menu.
constexpr KindDefaults kKinds[] = {
    {Kind::Ds3231, 0x68, kDs3231Registers, "DS3231 real time clock  (&&H68)"},
    {Kind::Lm75, 0x48, 4, "LM75 temperature sensor  (&&H48)"},
    {Kind::Pcf8574, 0x20, 3, "PCF8574 8-bit I/O expander  (&&H20)"},
    {Kind::Eeprom24c32, 0x50, kI2cDeviceMemoryBytes, "24C32 EEPROM, 4K bytes  (&&H50)"},
    {Kind::Generic, 0x40, 16, "Generic device (choose the registers)"},
};

// What the register list shows, one value a row, so that a refresh rewrites only the rows that changed.
std::vector<int64_t> g_I2cShownRegisters;
// Starts at the highest value, which a real revision will hardly have, so the first comparison
// finds the list out of date.
uint64_t g_shown_list_revision = ~uint64_t{0};
// How many lines had ever been logged when the pane was last brought up to date, not how many the
// pane holds.
uint64_t g_shown_log_total = 0;

// Gives null when the bus is empty or the index is out of range. The pointer leads into the
// devices array, so look it up afresh in each handler and do not keep it while devices are added
// or removed.
I2cDeviceRecord* Selected()
{
    const int index = g_I2cDevices.selected;
    return index >= 0 && index < g_I2cDevices.count ? &g_I2cDevices.devices[index] : nullptr;
}

void ShowMessage(const std::string& text)
{
    ShowMessageDialog(kTitle, text);
}

// Highest bit first, to match the "P7 .. P0" beside it: 5 becomes 00000101. Bits above the eighth
// are dropped.
std::string Binary8(int64_t value)
{
    std::string digits;
    for (int bit = 7; bit >= 0; --bit)
        digits += (value >> bit & 1) ? '1' : '0';
    return digits;
}

std::string ClockText(const I2cDeviceRecord& record)
{
    // The time is worked out from the record at each call, so the line moves on without the clock
    // being stored anywhere.
    const common::CivilTime time = common::CivilFromEpoch(GetRtcTime(record));
    char text[48];
    std::snprintf(text, sizeof text, "Clock: %02d/%02d/%04lld  %02d:%02d:%02d", time.day, time.month,
                  static_cast<long long>(time.year), time.hour, time.minute, time.second);
    return text;
}

ui::ListRow RegisterRow(const I2cDeviceRecord& record, int row, int64_t value)
{
    // The name is column 0; the formatted value is split at its line breaks into the cells after
    // it, in the order of the list's Hex, Decimal and Binary columns.
    ui::ListRow cells = {GetI2cRegisterName(record, row)};
    for (std::string& cell : common::Split(FormatRegisterColumns(value, GetI2cRegisterWidth(record, row)), '\n'))
        cells.push_back(std::move(cell));
    return cells;
}

std::string DetailsText(const I2cDeviceRecord& record)
{
    std::string text = GetI2cDeviceKindName(record.kind) + " at " + FormatHexByte(static_cast<int>(record.address));
    switch (record.kind) {
    case Kind::Lm75: return text + "   -   reading " + WithDecimals(record.temperature, 1) + " C";
    // Three hex digits are enough for 4096 bytes, whose last address is FFF.
    case Kind::Eeprom24c32: return text + "   -   address pointer &H" + HexDigits(record.pointer, 3);
    case Kind::Ds3231: return text + "   -   pointer " + FormatHexByte(static_cast<int>(record.pointer));
    case Kind::Pcf8574: return text;
    default:
        return text + "   -   " + std::to_string(record.register_count) + " registers, pointer " +
               FormatHexByte(static_cast<int>(record.pointer));
    }
}

// Rebuilds the right side from nothing for the selected device; ShowI2cDeviceDetails is the
// cheaper step that only follows changes.
void ShowSelectedI2cDevice()
{
    // Hiding the whole block first (68 - 54 = 14, so k runs from 0 to 14) means that the early
    // return below leaves no gadget of the former device behind.
    for (int k = 0; k <= kErase.id - kTemperatureCaption.id; ++k)
        (ui::Gadget(kTemperatureCaption) + k).Show(false);
    // Cleared ahead of the early return as well, so that the stored values never belong to a
    // device no longer shown.
    g_I2cShownRegisters.clear();
    I2cDeviceRecord* record = Selected();
    if (!record) {
        kRegisterList.Clear();
        kDetails.SetText("No device selected: use Add to put one on the bus");
        return;
    }
    // The clock's registers follow the time, so they are brought up to date before the loop reads
    // them.
    if (record->kind == Kind::Ds3231)
        RefreshRtcRegisters(*record);
    std::vector<ui::ListRow> rows;
    for (int row = 0; row < GetI2cRegisterCount(*record); ++row) {
        // The value is read once and used for both the stored copy and the row, so the two cannot
        // disagree from the start.
        g_I2cShownRegisters.push_back(ReadI2cDeviceRegister(*record, row));
        rows.push_back(RegisterRow(*record, row, g_I2cShownRegisters.back()));
    }
    kRegisterList.SetRows(rows);

    const bool has_temperature = record->kind == Kind::Ds3231 || record->kind == Kind::Lm75;
    kTemperatureCaption.Show(has_temperature);
    kTemperature.Show(has_temperature);
    kSetTemperature.Show(has_temperature);
    kTemperature.SetText(WithDecimals(record->temperature, 2));
    kClockLine.Show(record->kind == Kind::Ds3231);
    kClockToPc.Show(record->kind == Kind::Ds3231);
    // Bit n of input_pins is box Pn: with 11110111 only P3 is unticked.
    for (int pin = 0; pin < kExpanderPins; ++pin) {
        (kFirstPin + pin).Show(record->kind == Kind::Pcf8574);
        (kFirstPin + pin).SetTicked(record->input_pins >> pin & 1);
    }
    kExpanderLine.Show(record->kind == Kind::Pcf8574);
    kErase.Show(record->kind == Kind::Eeprom24c32);
    // The details, clock and expander texts are not written here; the flag makes the next
    // ShowI2cDeviceDetails do it even if no register changes.
    g_I2cDevices.changed = true;
}

void RefreshI2cDeviceList()
{
    // Noted at once, so that the slow tick does not rebuild the same list again.
    g_shown_list_revision = g_I2cDevices.list_revision;
    std::vector<ui::ListRow> rows;
    for (const I2cDeviceRecord& record : g_I2cDevices)
        rows.push_back({FormatHexByte(static_cast<int>(record.address)), GetI2cDeviceKindName(record.kind)});
    kDeviceList.SetRows(rows);
    // A reference, so the corrections below go into the shared state. With two devices left and
    // index 2, it becomes 1; with none left it becomes -1, and the second test then leaves it
    // there. A first device on an empty bus gets selected.
    int& selected = g_I2cDevices.selected;
    if (selected >= g_I2cDevices.count)
        selected = g_I2cDevices.count - 1;
    if (selected < 0 && g_I2cDevices.count > 0)
        selected = 0;
    // The index is already final, so if the list reports this as a choice, OnDeviceChosen sees the
    // same row and does nothing.
    kDeviceList.Select(selected);
    ShowSelectedI2cDevice();
}

// Every 300 ms while the window is shown: the clock ticks, and registers that a master changed are rewritten.
void ShowI2cDeviceDetails()
{
    if (!kWindow.IsShown())
        return;
    // The list must be rebuilt before Selected is called, because the rebuild can move the
    // selection.
    if (g_shown_list_revision != g_I2cDevices.list_revision)
        RefreshI2cDeviceList();
    I2cDeviceRecord* record = Selected();
    if (!record)
        return;
    if (record->kind == Kind::Ds3231) {
        RefreshRtcRegisters(*record);
        kClockLine.SetText(ClockText(*record));
        // Time passes without any transfer, so a clock chip gets its registers compared on each
        // pass.
        g_I2cDevices.changed = true;
    }
    if (!g_I2cDevices.changed)
        return;
    // Lowered before the registers are read, and raised again by whoever changes a device next.
    g_I2cDevices.changed = false;
    for (int row = 0; row < std::ssize(g_I2cShownRegisters); ++row) {
        const int64_t value = ReadI2cDeviceRegister(*record, row);
        // Rewriting only rows that differ keeps the rest of the list undisturbed.
        if (value == g_I2cShownRegisters[row])
            continue;
        g_I2cShownRegisters[row] = value;
        const ui::ListRow cells = RegisterRow(*record, row, value);
        // Starts at 1 because the name in column 0 does not depend on the value.
        for (int column = 1; column < std::ssize(cells); ++column)
            kRegisterList.SetCell(row, column, cells[column]);
    }
    kDetails.SetText(DetailsText(*record));
    // A pin reads high only if the outside and the latch both leave it high: inputs 11111110 with
    // latch 00001111 read as 00001110.
    if (record->kind == Kind::Pcf8574)
        kExpanderLine.SetText("Outputs written by the Zedu: " + Binary8(record->output_latch) + "     Zedu reads: " +
                              Binary8(record->input_pins & record->output_latch) + "   (P7 .. P0)");
}

void ShowNewLogLines()
{
    // The total keeps counting while the stored lines are limited. From a total of 100 to one of
    // 130 there are 30 fresh lines; with 64 stored, indexes 34 to 63 are appended.
    const uint64_t fresh = g_I2cBusLog.total - g_shown_log_total;
    g_shown_log_total = g_I2cBusLog.total;
    // If more lines came in than are still stored, only the stored ones can be shown; without the
    // minimum the start index would wrap below zero.
    const size_t count = std::min<uint64_t>(fresh, g_I2cBusLog.lines.size());
    for (size_t i = g_I2cBusLog.lines.size() - count; i < g_I2cBusLog.lines.size(); ++i)
        kBusLog.Append(g_I2cBusLog.lines[i]);
}

// Serves each kind in the table, not just the generic one. The number counts from 1, hence the -
// 1.
void OnAddGenericI2cDevice(int kind_number)
{
    const KindDefaults& defaults = kKinds[kind_number - 1];
    // Checked before the questions, so that nobody fills in the answers for a bus that is full.
    if (g_I2cDevices.count >= kMaxI2cDevices)
        return ShowMessage("The I2C bus already has " + std::to_string(g_I2cDevices.count) + " devices.");
    const std::string kind_name = GetI2cDeviceKindName(defaults.kind);
    const std::optional<std::string> answer =
        ui::AskText("Add " + kind_name, "I2C address in hex (08 to 77):", HexDigits(defaults.address, 2));
    // Cancel and an empty answer both end it without a message.
    if (!answer || answer->empty())
        return;
    const int64_t address = ParseI2cNumber(*answer, true);
    if (address < kLowestAddress || address > kHighestAddress)
        return ShowMessage("The address must be between &H08 and &H77.");
    // An address picks out one device on the bus, so a second one at the same place is refused.
    // The search gives a negative index when the address is free.
    if (FindI2cDevice(address) >= 0)
        return ShowMessage("There is already a device at " + FormatHexByte(static_cast<int>(address)) + ".");
    int64_t registers = defaults.registers;
    if (defaults.kind == Kind::Generic) {
        const std::optional<std::string> count =
            ui::AskText("Generic I2C device", "Number of registers (1 to 256):", "16");
        if (!count || count->empty())
            return;
        // from_chars leaves its target alone when it finds no number, so text such as "abc" hands
        // 0 to AddI2cDevice and not the table's default.
        registers = 0;
        const std::string_view digits = common::Trim(*count);
        std::from_chars(digits.data(), digits.data() + digits.size(), registers);
    }
    AddI2cDevice(defaults.kind, address, registers);
    // The new device is taken to be the last in the array; the refresh then shows it as selected.
    g_I2cDevices.selected = g_I2cDevices.count - 1;
    RefreshI2cDeviceList();
}

void OnI2cDeviceRemove()
{
    if (!Selected())
        return;
    RemoveI2cDevice(g_I2cDevices.selected);
    // The index is left as it was; the refresh brings it back into range if the last device went.
    RefreshI2cDeviceList();
}

void OnI2cTemperatureChange()
{
    I2cDeviceRecord* record = Selected();
    if (!record)
        return;
    // A decimal comma is accepted, so "21,5" becomes "21.5". from_chars reads only the point,
    // whatever the PC's regional settings.
    const std::string text = common::ReplaceAll(common::Trim(std::string_view(kTemperature.Text())), ",", ".");
    double celsius = 0;
    std::from_chars(text.data(), text.data() + text.size(), celsius);
    // Text that is no number leaves 0, and a value outside the range moves to its nearest end: 200
    // becomes 125.
    record->temperature = std::clamp(celsius, -55.0, 125.0);
    // Writes back the value in use, so the box shows when the input was limited or not understood.
    kTemperature.SetText(WithDecimals(record->temperature, 2));
    g_I2cDevices.changed = true;
    SetStatusText(GetI2cDeviceKindName(record->kind) + " at " + FormatHexByte(static_cast<int>(record->address)) +
                  " now reads " + WithDecimals(record->temperature, 2) + " C");
}

void OnI2cDevicesPinCheck(int pin)
{
    I2cDeviceRecord* record = Selected();
    if (!record)
        return;
    const int64_t bit = int64_t{1} << pin;
    // For pin 3 the bit is 8: unticking turns 11111111 into 11110111, and the other pins keep
    // their state.
    record->input_pins = (kFirstPin + pin).IsTicked() ? record->input_pins | bit : record->input_pins & ~bit;
    g_I2cDevices.changed = true;
}

void OnI2cSetRegister()
{
    I2cDeviceRecord* record = Selected();
    const int row = kRegisterList.Selected();
    // Besides a missing selection, the third row of the expander is turned away: it cannot be set
    // by hand.
    if (!record || row < 0 || (record->kind == Kind::Pcf8574 && row == 2))
        return;
    // Makes the question show the clock's present value and not the one from the last tick.
    if (record->kind == Kind::Ds3231)
        RefreshRtcRegisters(*record);
    const int64_t value = ReadI2cDeviceRegister(*record, row);
    // One hex digit stands for four bits, so a 16-bit register is shown with 4 digits.
    const int digits = GetI2cRegisterWidth(*record, row) / 4;
    const std::string hex = HexDigits(value, digits);
    const std::optional<std::string> answer =
        ui::AskText("Set register",
                    GetI2cRegisterName(*record, row) + " is &H" + hex + " (" + std::to_string(value) +
                        ").\nNew value (&H.. for hex, &B.. for binary, or decimal):",
                    "&H" + hex);
    if (!answer || answer->empty())
        return;
    WriteI2cDeviceRegister(*record, row, ParseI2cNumber(*answer, false));
    ShowSelectedI2cDevice();
    // Rebuilding the rows does not keep the choice by itself, so the edited register is selected
    // again, ready for another change.
    kRegisterList.Select(row);
}

void OnDeviceChosen()
{
    const int row = kDeviceList.Selected();
    // The last test avoids a full rebuild, which would also discard a temperature being typed,
    // when the chosen device is already shown.
    if (row < 0 || row >= g_I2cDevices.count || row == g_I2cDevices.selected)
        return;
    g_I2cDevices.selected = row;
    ShowSelectedI2cDevice();
}

void ShowAddMenu()
{
    ui::Menu menu;
    for (int k = 0; k < std::ssize(kKinds); ++k)
        menu.push_back({.command = ui::Command::FirstI2cDeviceKind + k, .text = kKinds[k].menu_text});
    const ui::Rect button = kAddButton.ScreenBounds();
    // The menu opens at the button's lower left corner, in screen coordinates. Its commands come
    // back through the handler registered in Start.
    ui::ShowPopupMenu(kWindow, menu, ui::Point{button.x, button.y + button.height});
}

ui::Item PinBoxes()
{
    std::vector<ui::Item> boxes;
    // The handler captures pin by value, because the loop variable is gone by the time a box is
    // clicked. The boxes start ticked and hidden; ShowSelectedI2cDevice gives them the record's
    // state.
    for (int pin = 0; pin < kExpanderPins; ++pin) {
        const std::string name = "P" + std::to_string(pin);
        boxes.push_back((kFirstPin + pin)
                            .Create(name, true)
                            .Tip("Ticked = pin P" + std::to_string(pin) +
                                 " is high from outside (untick = pulled low, e.g. a pressed button)")
                            .OnChange([pin] { OnI2cDevicesPinCheck(pin); })
                            .Hidden());
    }
    return ui::Row(std::move(boxes));
}

// The gadgets that depend on the kind of chip are created hidden, and ShowSelectedI2cDevice brings
// up those that apply.
void Create()
{
    ui::Item devices = ui::Column({
        kDeviceList.Create({{"Address", 70}, {"Device", 150}}).Width(224).OnChange(OnDeviceChosen),
        ui::Row({kAddButton.Create("Add \u25BE").OnClick(ShowAddMenu),
                 kRemoveButton.Create("Remove").OnClick(OnI2cDeviceRemove)}),
    });
    ui::Item registers = ui::Column({
        kDetails.Create(),
        ui::Row({kTemperatureCaption.Create("Temperature (\u00B0C):").Hidden(), kTemperature.Create().Width(70).Hidden(),
                 kSetTemperature.Create("Set").OnClick(OnI2cTemperatureChange).Hidden(), PinBoxes(),
                 kErase.Create("Erase (all &&HFF)")
                     .OnClick([] {
                         // An erased EEPROM holds FF in its bytes. The flag is enough to get the
                         // visible rows redrawn on the next tick.
                         if (I2cDeviceRecord* record = Selected())
                             record->memory.fill(0xFF), g_I2cDevices.changed = true;
                     })
                     .Hidden(),
                 ui::Stretch()}),
        ui::Row({kClockLine.Create().Width(260).Hidden(),
                 kClockToPc.Create("Set to PC time")
                     .OnClick([] {
                         // The chip's time is kept as a distance from the PC's clock, so a
                         // distance of 0 sets it to PC time.
                         if (I2cDeviceRecord* record = Selected())
                             record->clock_offset = 0, g_I2cDevices.changed = true;
                     })
                     .Hidden(),
                 kExpanderLine.Create().Hidden().Grow()}),
        kRegisterList.Create({{"Register", 210}, {"Hex", 70}, {"Decimal", 70}, {"Binary", 140}})
            .Tip("Double-click a register to change its value")
            .On(ui::EventType::DoubleClick, OnI2cSetRegister)
            .Grow(),
    });
    CreateDeviceWindow(
        kWindow, "Quillon - I2C Devices", {780, 600},
        ui::Column({
            ui::Row({std::move(devices), std::move(registers).Grow()}).Grow(3),
            ui::Row({kLogTraffic.CreateFor("Log bus traffic", g_I2cBusLog.on),
                     kClearLog.Create("Clear").OnClick([] { ClearI2cBusLog(), kBusLog.Clear(); }),
                     kLogFont.Create("Log Font...").Tip("Choose the font of the bus log").OnClick([] {
                         ChoosePaneFont(kWindow, kBusLog);
                     }),
                     ui::Stretch(), AlwaysOnTopBox(kWindow)}),
            kBusLog.Create(static_cast<int>(kI2cBusLogRows)).WithFont(DeviceWindowFont(kWindow)).Grow(),
        }));
    // Enter sets the temperature through a command, the same handler as the Set button beside the
    // box.
    kWindow.AddShortcut(ui::Key::Return, ui::Command::I2cSetTemperature);
    // Set back by the number of lines still stored, so that a new pane begins with them: a total
    // of 130 with 50 stored gives 80, and the call below finds 50 fresh lines. The minimum keeps
    // the subtraction from going below zero.
    g_shown_log_total = g_I2cBusLog.total - std::min<uint64_t>(g_I2cBusLog.total, g_I2cBusLog.lines.size());
    ShowNewLogLines();
}

void BindSettings(ui::Settings& settings)
{
    ui::SettingsGroup group = settings.Group("I2CDevices");
    // One function serves both directions. The lambdas hide the settings group, so the device
    // model only deals in keys and texts.
    if (settings.IsReading())
        LoadI2cDevices([&group](std::string_view key) { return group.Read(key); });
    else
        SaveI2cDevices([&group](std::string_view key, std::string_view text) { group.Write(key, text); });
}

void Start()
{
    // The order matters: the list refresh fills the rows and raises the changed flag, and the
    // second call then writes the texts that depend on it.
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = [] {
                                       RefreshI2cDeviceList();
                                       ShowI2cDeviceDetails();
                                   }});
    ui::OnCommand(ui::Command::I2cSetTemperature, OnI2cTemperatureChange);
    // The toolkit counts the commands from 0, the handler from 1.
    ui::OnCommands(ui::Command::FirstI2cDeviceKind, std::ssize(kKinds),
                   [](int index) { OnAddGenericI2cDevice(index + 1); });
    ui::OnTick(ui::SlowTick::I2cDevices, ShowI2cDeviceDetails);
    ui::OnTick(ui::FastTick::Other, [] {
        // Tests that the pane exists, not that it is shown, so a hidden window keeps collecting
        // lines.
        if (kBusLog.Exists() && g_shown_log_total != g_I2cBusLog.total)
            ShowNewLogLines();
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace
} // namespace host
