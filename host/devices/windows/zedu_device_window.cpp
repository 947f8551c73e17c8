// The Zedu Device window: the firmware, the three flash slots, the library and drive A:, with the Activity log.
// Its buttons act by running commands as if typed, so that each is echoed and logged. A file name goes into such a
// command only when the board could hold it, which leaves it no quote to end the string with.
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/boot_mode.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_listing.h"
#include "host/interpreter/storage/slots.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "platform/open_file.h"

#include <ctime>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::ZeduDevice};
constexpr ui::Label kStatusLine{kWindow, 190};
constexpr ui::List kSlotList{kWindow, 192};
constexpr ui::Button kSaveHere{kWindow, 193};
constexpr ui::Button kLoadIntoEditor{kWindow, 194};
constexpr ui::Button kRunSlot{kWindow, 195};
constexpr ui::Button kEraseSlot{kWindow, 196};
constexpr ui::Label kLibraryLine{kWindow, 197};
constexpr ui::Button kListLibrary{kWindow, 198};
constexpr ui::Button kDeleteLibrary{kWindow, 199};
constexpr ui::Label kDriveHeading{kWindow, 200};
constexpr ui::List kDriveList{kWindow, 201};
constexpr ui::Button kFromPc{kWindow, 202};
constexpr ui::Button kToPc{kWindow, 203};
constexpr ui::Button kDeleteEntry{kWindow, 204};
constexpr ui::Button kOpenFolder{kWindow, 205};
constexpr ui::Button kRefresh{kWindow, 206};
constexpr ui::Button kReset{kWindow, 207};
constexpr ui::Button kFirmware{kWindow, 208};

constexpr std::string_view kTitle = "Quillon";

// What a row of the drive list stands for. The parent row comes first when there is one.
enum class EntryKind { File = 0, Folder = 1, Parent = 2 };

struct DriveRow {
    EntryKind kind;
    std::string name;
};

// Entry n describes row n of the drive list on screen. FillDriveList fills both in step, and
// SelectedEntry relies on that.
std::vector<DriveRow> g_drive_rows;

// A four-digit year gives 16 characters; anything too long for the buffer is cut off, not written
// past its end.
std::string DateText(const common::CivilTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(time.year), time.month,
                  time.day, time.hour, time.minute);
    return text;
}

// Empty when the file can't be examined, which leaves the cell in the list blank.
std::string FileDate(const std::string& path)
{
    const std::optional<platform::FileStatus> status = platform::ExamineFile(path);
    return status ? DateText(status->modified) : "";
}

// The size is counted with CR LF line ends, whatever ends the text itself is held with.
std::string CrlfBytes(std::string_view text)
{
    return std::to_string(common::WithLineEnds(text, "\r\n").size());
}

// The library's slot shows the library while there is one, and otherwise is read like any other
// slot.
ui::ListRow SlotRow(int slot)
{
    const std::string number = std::to_string(slot);
    if (slot == kLibrarySlot && !g_LibraryText.empty())
        return {number, "(the library)", CrlfBytes(g_LibraryText), FileDate(GetLibraryPath())};
    const std::string path = GetFlashSlotPath(slot);
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text)
        return {number, "(empty)", "", ""};
    // Without a line feed, find returns npos and substr takes the whole text, so a program of one
    // line is shown in full.
    return {number, text->substr(0, text->find('\n')), CrlfBytes(*text), FileDate(path)};
}

// The pane follows drive A: whatever drive is current, and its buttons name drive A: in what they type.
void FillDriveList()
{
    // Comes before the folder is read below, as the heading and the list both depend on it.
    EnsureDriveAFolder();
    const DriveFolder& drive = g_DriveFolders[kDriveA];
    kDriveHeading.SetText("Drive A:" + drive.current_directory + "     (" + drive.folder + ")");
    g_drive_rows.clear();
    std::vector<ui::ListRow> rows;
    // The root has no parent row. Elsewhere ".." is added to both lists, so that their indexes
    // stay equal.
    if (drive.current_directory != "/") {
        g_drive_rows.push_back({EntryKind::Parent, ".."});
        rows.push_back({"..", "<DIR>", ""});
    }
    const std::optional<std::string> folder = common::ResolveDrivePath(drive.folder, drive.current_directory);
    for (const FolderEntry& entry : ListMatchingEntries(folder.value_or(""), "*")) {
        const std::string date = FileDate(*folder + "/" + entry.name);
        g_drive_rows.push_back({entry.is_folder ? EntryKind::Folder : EntryKind::File, entry.name});
        rows.push_back({entry.name, entry.is_folder ? "<DIR>" : std::to_string(entry.size), date});
    }
    kDriveList.SetRows(rows);
}

// Reads everything in the upper part of the window afresh: firmware line, slots, library and drive
// list. The firmware button's caption changes with BOOTSEL mode, in step with what Firmware does
// when it is clicked.
void Refresh()
{
    if (g_BootselMode) {
        kStatusLine.SetText("BOOTSEL mode: the RPI-RP2 drive waits for a .uf2 file");
        kFirmware.SetText("Copy UF2 File...");
    } else {
        kStatusLine.SetText(g_FirmwareBanner + "     OPTION AUTORUN " + g_BoardOptions.autorun);
        kFirmware.SetText("Update Firmware (BOOTSEL)");
    }
    std::vector<ui::ListRow> slots;
    for (int slot = 1; slot <= kFlashSlots; ++slot)
        slots.push_back(SlotRow(slot));
    kSlotList.SetRows(slots);
    kLibraryLine.SetText(g_LibraryText.empty() ? "Library: empty"
                                               : "Library: " + std::to_string(CountTextLines(g_LibraryText)) +
                                                     " lines, run before every program");
    FillDriveList();
}

bool Agrees(const std::string& question)
{
    // Any answer but Yes counts as a refusal.
    return ShowMessageDialog(kTitle, question, DialogButtons::YesNo) == DialogAnswer::Yes;
}

// Slots count from 1 and rows from 0, so row 0 is slot 1. That leaves 0 free to mean that nothing
// is selected; the hint has then been given already, and callers just stop.
int SelectedSlot()
{
    const int row = kSlotList.Selected();
    if (row < 0 || row >= kFlashSlots) {
        SetStatusText("Click a flash slot in the list first");
        return 0;
    }
    return row + 1;
}

void SaveHere()
{
    const int slot = SelectedSlot();
    if (slot == 0)
        return;
    const std::string number = std::to_string(slot);
    // An empty slot is saved to without a question. A used one needs the OVERWRITE form of the
    // command, and only after a Yes.
    if (!IsFlashSlotInUse(slot))
        return RunConsoleCommand("FLASH SAVE " + number);
    if (Agrees("Flash slot " + number + " already holds a program. Overwrite it?"))
        RunConsoleCommand("FLASH OVERWRITE " + number);
}

// The number is appended directly, so the command has to end in a space: "FLASH RUN " and slot 2
// make "FLASH RUN 2".
void SlotCommand(std::string_view command)
{
    if (const int slot = SelectedSlot())
        RunConsoleCommand(std::string(command) + std::to_string(slot));
}

void EraseSlot()
{
    const int slot = SelectedSlot();
    // The slot is tested first, so the question never appears without a selection.
    if (slot != 0 && Agrees("Erase flash slot " + std::to_string(slot) + "?"))
        RunConsoleCommand("FLASH ERASE " + std::to_string(slot));
}

void DeleteLibrary()
{
    // With no library there is nothing to ask, and the button does nothing.
    if (!g_LibraryText.empty() && Agrees("Delete the library?"))
        RunConsoleCommand("LIBRARY DELETE");
}

// The pointer leads into g_drive_rows and is valid only until the next refresh empties that list.
// It is null when no row is selected.
const DriveRow* SelectedEntry()
{
    const int row = kDriveList.Selected();
    return row >= 0 && row < std::ssize(g_drive_rows) ? &g_drive_rows[row] : nullptr;
}

// The command with the entry's drive A: name as its argument.
void EntryCommand(std::string_view command, std::string_view name)
{
    // The name ends up between quotes in a typed command, so one that the board can't hold is
    // refused before any text is built from it.
    if (!IsBoardFileName(name))
        return SetStatusText(std::string(name) + ": the Zedu's drives can't hold that name, so it can't be used here");
    // No separator is put between directory and name, so the directory has to end in "/":
    // "/games/" and "a.bas" make "A:/games/a.bas".
    const std::string path = "A:" + g_DriveFolders[kDriveA].current_directory + std::string(name);
    // The command is complete before it runs, so the name, which may belong to a row of the list,
    // is no longer needed if the command refreshes the pane.
    RunConsoleCommand(std::string(command) + " \"" + path + "\"");
}

// Loads a file, or changes to a folder or the parent. Only loading is refused while a program is
// running.
void OpenEntry()
{
    const DriveRow* entry = SelectedEntry();
    if (!entry)
        return SetStatusText("Click a file in the drive A: list first");
    if (entry->kind == EntryKind::File && CurrentRun().IsActive())
        return SetStatusText("Stop the program before loading another one");
    EntryCommand(entry->kind == EntryKind::File ? "LOAD" : "CHDIR", entry->name);
    Refresh();
}

void SendToPc()
{
    // Folders, the parent row and an empty selection are passed over without a message.
    if (const DriveRow* entry = SelectedEntry(); entry && entry->kind == EntryKind::File)
        EntryCommand("XMODEM SEND", entry->name);
}

void DeleteEntry()
{
    const DriveRow* entry = SelectedEntry();
    if (!entry || entry->kind == EntryKind::Parent)
        return;
    // A copy, because the selected entry belongs to g_drive_rows, which a refresh during the
    // question or the command would empty.
    const DriveRow chosen = *entry;
    // Folders and files are removed by different commands. The parent row never gets this far.
    if (Agrees("Delete " + chosen.name + " from drive A:?"))
        EntryCommand(chosen.kind == EntryKind::Folder ? "RMDIR" : "KILL", chosen.name);
    Refresh();
}

void OpenDriveFolder()
{
    EnsureDriveAFolder();
    const DriveFolder& drive = g_DriveFolders[kDriveA];
    // Opens the PC folder that stands behind drive A:'s current directory, or nothing if that
    // can't be resolved.
    if (const std::optional<std::string> folder = common::ResolveDrivePath(drive.folder, drive.current_directory))
        ui::OpenFolder(*folder);
}

// In BOOTSEL mode the button copies a UF2 file; otherwise it types the command for a firmware
// update.
void Firmware()
{
    if (!g_BootselMode)
        RunConsoleCommand("UPDATE FIRMWARE");
    else
        UpdateFirmwareFromUf2();
}

void Create()
{
    using namespace ui;
    // The two button rows are built first, then placed under their lists in the layout below.
    const auto slot_buttons = Row({
        kSaveHere.Create("Save Program Here").OnClick(SaveHere),
        kLoadIntoEditor.Create("Load Into Editor").OnClick([] { SlotCommand("FLASH LOAD "); }),
        kRunSlot.Create("Run").OnClick([] { SlotCommand("FLASH RUN "); }),
        kEraseSlot.Create("Erase").OnClick(EraseSlot),
        Stretch(),
    });
    const auto drive_buttons = Row({
        kFromPc.Create("From PC...").Tip("ZMODEM RECEIVE \"*\": copy files from the PC to drive A:").OnClick([] {
            RunConsoleCommand("ZMODEM RECEIVE \"*\"");
        }),
        kToPc.Create("To PC...").Tip("XMODEM SEND: copy the selected file to the PC").OnClick(SendToPc),
        kDeleteEntry.Create("Delete").OnClick(DeleteEntry),
        kOpenFolder.Create("Open Folder").OnClick(OpenDriveFolder),
        kRefresh.Create("Refresh").OnClick(Refresh),
        Stretch(),
    });
    // The captions given here are only starting values; Refresh replaces the status, library and
    // drive lines each time the window is shown. Reset calls RunAutorun directly instead of typing
    // a command.
    CreateDeviceWindow(
        kWindow, "Quillon - Zedu Device", {560, 566},
        Column({
            Row({kStatusLine.Create().Grow(), kFirmware.Create("Update Firmware (BOOTSEL)").OnClick(Firmware)}),
            Group(
                "Flash slots (FLASH SAVE / LOAD / RUN / CHAIN / ERASE n)",
                Column({kSlotList.Create({{"Slot", 40}, {"First line", 270}, {"Bytes", 70}, {"Saved", 120}}).Height(90),
                        slot_buttons})),
            Row({kLibraryLine.Create("Library: empty").Grow(),
                 kListLibrary.Create("List Library").OnClick([] { RunConsoleCommand("LIBRARY LIST ALL"); }),
                 kDeleteLibrary.Create("Delete Library").OnClick(DeleteLibrary)}),
            Group("Files", Column({kDriveHeading.Create(),
                                   kDriveList.Create({{"Name", 260}, {"Bytes", 90}, {"Modified", 130}})
                                       .Tip("Double-click a folder to open it, or a program to LOAD it")
                                       .On(EventType::DoubleClick, OpenEntry)
                                       .Grow(2),
                                   drive_buttons})),
            Row({AlwaysOnTopBox(kWindow), Stretch(),
                 kReset.Create("Reset (power cycle)")
                     .Tip("Restart the Zedu; OPTION AUTORUN then runs the program or a flash slot")
                     .OnClick(RunAutorun)}),
            Group("Activity", kActivityLog.Create(kActivityLogRows).Grow()),
        }));
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = Refresh});
}

const ui::Feature kFeature({.start = Start});

} // namespace

void ShowZeduDeviceWindow()
{
    ShowDeviceWindow(kWindow, true);
}

// A hidden window is left alone, since showing it runs Refresh anyway.
void RefreshDrivePane()
{
    if (kWindow.Exists() && kWindow.IsShown())
        Refresh();
}

} // namespace host
