// File numbers 1 to 10, and the bytes that go in and out of them. Number 0 is the console.
//
// A routine that meets a file error closes that file number and raises the error (see file_errors.h).
#pragma once

#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/paths.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

constexpr int kMaxOpenFiles = 10;

// The values are the FAT access flags of each mode.
enum class FileMode : uint8_t {
    Input = 0x01,
    Output = 0x0A,
    Append = 0x32,
    Random = 0x33, // reads and writes, starting at the end
};

// What a number holds. These take any number; one outside 1 to 10 holds nothing.
bool IsFileNumberInUse(int fnbr);
bool IsFileOpen(int fnbr);
int ComPortOf(int fnbr); // 0 for a number that holds no serial port
std::optional<Drive> DriveOfOpenFile(int fnbr);

// The highest free number, so that the firmware's own files keep clear of a program's. Raises "Too many files open".
int FindFreeFileNbr();

// The column of the next character that is written to each number, for PRINT's tabs.
extern int FileCharPos[kMaxOpenFiles + 1];

// False only when file errors do not abort.
bool BasicFileOpen(const FilePath& path, int fnbr, FileMode mode);
bool BasicFileOpen(std::string_view name, int fnbr, FileMode mode);

// Opens on a free number and returns it; 0 only when file errors do not abort.
int OpenOnFreeNumber(std::string_view name, FileMode mode);

// Gives a free number to a serial port that SerialOpen has opened.
void AssignComPort(int fnbr, int port);

// A clean close clears KX.ERRNO and KX.ERRMSG$, unless file errors are being collected.
void FileClose(int fnbr);

// Frees the number, whatever it holds, and raises nothing. Returns the file system's code.
int ForceFileClose(int fnbr);

// At END, NEW, RUN and AUTOSAVE: every file number, and the sprites, tile maps, frames and frame buffers.
void CloseAllFiles();
void CloseFilesOn(Drive drive);

// For numbers that hold a file. What is written is on the PC at once: there is nothing to flush.
uint8_t FileGetChar(int fnbr);                               // 0 at the end
uint32_t FileGetData(int fnbr, void* data, uint32_t length); // the count read
void FilePutChar(uint8_t byte, int fnbr);
void FilePutData(const void* data, int fnbr, uint32_t length);
void FilePutText(std::string_view text, int fnbr);
bool FileEOF(int fnbr);
uint32_t FileLength(int fnbr);
uint32_t filegetpos(int fnbr);
void positionfile(int fnbr, uint32_t position);

// For the console, a serial port or a file. These raise "File number" and "File number is not open".
void CheckFileNumber(int fnbr);
int KXfgetc(int fnbr); // waits for the console; -1 when a serial port has nothing
void KXfputc(uint8_t byte, int fnbr);
void KXfputs(const uint8_t* basic_string, int fnbr);
bool KXfeof(int fnbr);

} // namespace fw
