// From the result codes of the two file systems to KX.ERRNO, KX.ERRMSG$ and BASIC errors.
//
// A code is 0 for success, negative from drive A: (sim/drives/lfs.h) and positive from B: or C: (sim/drives/fat.h).
#pragma once

namespace fw {

// The code of the last file operation that was checked.
extern int FSerror;

// While this is false a file error only sets FSerror, KX.ERRNO and KX.ERRMSG$, and the routine that met it returns.
// Every BASIC error sets the flag again.
extern bool OptionFileErrorAbort;

const char* FileErrorText(int code);

// Records the code, and raises its message when it is not 0 and file errors abort.
void ErrorThrow(int code);
void ErrorThrow(int code, const char* message);

// True for code 0. Any other closes file `fnbr`, if one is given, and goes to ErrorThrow.
bool ErrorCheck(int code, int fnbr = 0);

// Runs `work` so that no error escapes, and closes the files that it leaves open. True when it returned true and met
// no error; otherwise KX.ERRNO and KX.ERRMSG$ tell of the first one.
bool FileTry(bool (*work)(void*), void* argument);

template <typename Work>
bool FileTry(Work work)
{
    return FileTry([](void* closure) -> bool { return (*static_cast<Work*>(closure))(); }, &work);
}

} // namespace fw
