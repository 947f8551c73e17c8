/*
 * Turns the result codes of both file systems into texts, into the values kept for the program
 * and, if OptionFileErrorAbort is set, into a raised error. ErrorThrow and a failed ErrorCheck end
 * in Throw, which records code and text before deciding whether to raise. FileTry wraps a piece of
 * work so that its errors are caught and its leftover files closed.
 */
#include "firmware/storage/files/file_errors.h"

#include "firmware/editions/edition.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/fat.h"
#include "firmware/sim/drives/lfs.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/usb/usb.h"

#include <cstdio>

namespace fw {

int FSerror = 0;
bool OptionFileErrorAbort = true;

namespace {

constexpr struct {
    int code;
    const char* text;
} LFSErrorMsg[] = {
    {LFS_ERR_NOENT, "Could not find the file"},
    {LFS_ERR_NOPATH, "Could not find the path"},
    {LFS_ERR_IO, "Error during device operation"},
    {LFS_ERR_BADF, "Bad file number"},
    {LFS_ERR_NOMEM, "No more memory available"},
    {LFS_ERR_EXIST, "Entry already exists"},
    {LFS_ERR_NOTDIR, "Entry is not a dir"},
    {LFS_ERR_ISDIR, "Entry is a dir"},
    {LFS_ERR_INVAL, "Invalid parameter"},
    {LFS_ERR_FBIG, "File too large"},
    {LFS_ERR_NOSPC, "No space left on device"},
    {LFS_ERR_NAMETOOLONG, "File name too long"},
    {LFS_ERR_NOTEMPTY, "Dir is not empty"},
    {LFS_ERR_NOATTR, "No data/attr available"},
    {LFS_ERR_CORRUPT, "Corrupted"},
};

// By FAT result code.
constexpr const char* FErrorMsg[] = {
    "",
    "A hard error occurred in the low level disk I/O layer",
    "Assertion failed",
    "SD Card not found",
    "Could not find the file",
    "Could not find the path",
    "The path name format is invalid",
    "FAccess denied due to prohibited access or directory full",
    "Access denied due to prohibited access",
    "The file/directory object is invalid",
    "The physical drive is write protected",
    "The logical drive number is invalid",
    "The volume has no work area",
    "There is no valid FAT volume",
    "The f_mkfs() aborted due to any problem",
    "Could not get a grant to access the volume within defined period",
    "The operation is rejected according to the file sharing policy",
    "LFN working buffer could not be allocated",
    "Number of open files > FF_FS_LOCK",
    "Given parameter is invalid",
    "SD card not present",
};

constexpr int kUsbErrors = 3;

// Whether a FAT code concerns the USB drive, whose wording differs; file number 0 stands for the drive of the
// operation.
bool IsUsbError(int code, int fnbr)
{
    // Codes from A: are negative and 0 is success, so neither can concern the USB drive.
    if constexpr (kEdition.has_usb_drive)
        return code > 0 && FatFsErrorType(fnbr) == kUsbErrors;
    return false;
}

// A disk error leaves the drive to be mounted afresh at its next access.
void ForgetDisk(bool usb)
{
    if constexpr (kEdition.has_usb_drive) {
        if (usb)
            return UsbDiskFailed();
    }
    // Not reached for a USB failure, which leaves the state of the SD card alone.
    SDCardStat |= kDiskNotInitialised | kDiskAbsent;
}

// Code 0 comes through here as well: ErrorThrow(0) resets KXerrno and empties KXErrMsg, whereas
// ErrorCheck(0) returns earlier and leaves both as they were.
void Throw(int code, const char* message, bool usb)
{
    FSerror = code;
    if (code == FR_DISK_ERR)
        ForgetDisk(usb);
    KXerrno = code;
    std::snprintf(KXErrMsg, sizeof KXErrMsg, "%s", message);
    // Comes last, because error does not return and everything above must be recorded by then.
    if (code != 0 && OptionFileErrorAbort)
        error("$", message);
}

void ThrowCode(int code, bool usb)
{
    Throw(code, usb && code == FR_NOT_READY ? "USB drive not found" : FileErrorText(code), usb);
}

} // namespace

const char* FileErrorText(int code)
{
    for (const auto& row : LFSErrorMsg) {
        if (row.code == code)
            return row.text;
    }
    // Positive codes index the FAT table: 4 gives "Could not find the file". Zero and unknown
    // codes give an empty string, never null.
    return code > 0 && code < static_cast<int>(std::size(FErrorMsg)) ? FErrorMsg[code] : "";
}

void ErrorThrow(int code)
{
    ThrowCode(code, IsUsbError(code, 0));
}

void ErrorThrow(int code, const char* message)
{
    Throw(code, message, IsUsbError(code, 0));
}

bool ErrorCheck(int code, int fnbr)
{
    FSerror = code;
    if (code == 0)
        return true;
    const bool usb = IsUsbError(code, fnbr); // while the file is still open
    // Closed before the error is raised, since control may not come back here.
    ForceFileClose(fnbr);
    ThrowCode(code, usb);
    return false;
}

bool FileTry(bool (*work)(void*), void* argument)
{
    // One element longer than the number of files, so that file numbers, which start at 1, index
    // it directly.
    std::array<bool, kMaxOpenFiles + 1> was_in_use{};
    for (int fnbr = 1; fnbr <= kMaxOpenFiles; ++fnbr)
        was_in_use[fnbr] = IsFileNumberInUse(fnbr);

    // Stays false when an error cuts the work short, as the assignment is then never reached.
    bool succeeded = false;
    CatchError([&] { succeeded = work(argument); });

    for (int fnbr = 1; fnbr <= kMaxOpenFiles; ++fnbr) {
        // Only numbers that were free before are closed. One that was in use stays open, even if
        // the work closed and reopened it.
        if (!was_in_use[fnbr] && IsFileNumberInUse(fnbr))
            ForceFileClose(fnbr);
    }
    return succeeded;
}

} // namespace fw
