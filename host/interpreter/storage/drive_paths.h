// From a path that a program writes to a path on the PC, and the text files of the simulated flash.
// Every name that a statement of the host interpreter takes goes through ResolveBasicPath.
#pragma once

#include "common/paths/drive_path.h"
#include "host/devices/models/drive_folders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

inline Drive g_CurrentDrive = kDriveA;

// "A:" or "B:" in its first two characters, else the current drive.
Drive GetPathDrive(std::string_view path);

// The absolute path on its drive without the drive's letter: "/" or "/dir/file". ".." never leaves the root, and
// "\" separates like "/". Names keep their case.
std::string NormaliseBasicPath(std::string_view path);

// The PC path, found one part at a time in the drive's folder, exactly and then ignoring case. Empty with an error
// pending when drive B: cannot be used, and empty without one when a part holds a character that no name on the
// board may have, so that the statement reports its own error.
// With FinalLink::Itself a symbolic link in the last place is the thing itself, as for deleting it.
std::string ResolveBasicPath(std::string_view path, common::FinalLink final_link = common::FinalLink::Followed);

// Whether a board's drive can hold a file of that name: no control character and none of : * ? " < > |.
bool IsBoardFileName(std::string_view name);

// Whether drive B: can be used. Raises "SD card not configured" or "SD card not found" when not.
[[nodiscard]] bool CheckSdCard();

// "A:/" at the root, else like "A:/games".
std::string GetCurrentDirectoryText();

// The simulated flash: "Flash/" in the settings folder, made when it is missing.
std::string EnsureFlashFolder();
std::string GetFlashSlotPath(int slot);
std::string GetLibraryPath();
std::string GetSavedVarsPath();
void DeleteSavedVars();

// A whole text file with LF line ends. A byte-order mark says what it is; without one it is UTF-8, or Windows-1252
// when it is not valid UTF-8. Nothing when there is no such file or it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);

// Writes UTF-8 with CR LF line ends to a new file that replaces the old one only once it is whole, so that a full
// disk keeps the old contents. False when that failed.
[[nodiscard]] bool WriteTextFile(const std::string& path, std::string_view text);

// The bytes of the files in drive A:'s folder and four levels of folders below it. Links count for nothing.
uint64_t GetDriveAUsedBytes();

// Deletes everything inside the folder and keeps the folder, as the board's erase does. Refuses "/", a folder
// directly below it and the home folder, and deletes a link itself, never what it points at. False when refused.
bool EmptyFolder(const std::string& folder);

// 0 for the empty text; a last line needs no line end.
int CountTextLines(std::string_view text);

} // namespace host
