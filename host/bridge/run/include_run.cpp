/*
 * Prepares drive A: for a run that the core loads from a file. WriteCoreRunFile writes the program
 * there, hands each name from ListIncludeFiles to BringToDrive, and builds the line map last. If
 * the program can't be written it returns false before any of that; trouble with an included file
 * is told to the Console and the run goes on.
 */
#include "host/bridge/run/include_run.h"

#include "common/text/split.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/include_map.h"
#include "platform/files.h"

namespace host {
namespace {

void Tell(const std::string& text)
{
    ConsolePrint("[Quillon] #INCLUDE: " + text);
}

// A time that can't be read counts as the earliest there is. Equal times are not older, so a copy
// as new as its source stays.
bool IsOlder(const std::string& path, const std::string& other)
{
    std::error_code ignored;
    return std::filesystem::last_write_time(path, ignored) < std::filesystem::last_write_time(other, ignored);
}

bool CopyFile(const std::string& from, const std::filesystem::path& to)
{
    const std::optional<std::string> bytes = platform::ReadFile(from);
    return bytes && platform::EnsureFolder(to.parent_path()) && platform::WriteFileAtomically(to, *bytes);
}

void BringToDrive(const std::string& name)
{
    const std::optional<IncludeFilePaths> paths = LocateIncludeFile(name);
    if (!paths)
        return Tell(name + " lies outside the drive or the program's folder, so it is not copied");

    const bool is_on_drive = platform::IsFile(paths->on_drive);
    // A file of drive B, or one with no copy beside the program, is used as the drive holds it.
    if (paths->drive == kDriveB || !platform::IsFile(paths->beside_program)) {
        if (!is_on_drive && paths->drive == kDriveA)
            Tell(name + " isn't in Drive A (the Zedu's A:), so the firmware will say it can't find it");
    } else if (!is_on_drive || IsOlder(paths->on_drive, paths->beside_program)) {
        if (CopyFile(paths->beside_program, paths->on_drive))
            Tell("copied " + name + " from beside the program to Drive A (a Zedu reads it from its own drive)");
        else
            Tell("can't copy " + name + " from beside the program to Drive A");
    }
}

} // namespace

bool WriteCoreRunFile(std::string_view program)
{
    EnsureDriveAFolder();
    // The name is joined to the folder without a separator, so the folder must end in one.
    if (!platform::WriteFileAtomically(g_DriveFolders[kDriveA].folder + "_quillon_run.bas",
                                       common::WithLineEnds(program, "\r\n"))) {
        Tell("can't write A:/_quillon_run.bas in the Drive A folder");
        return false;
    }
    for (const std::string& name : ListIncludeFiles(program))
        BringToDrive(name);
    Tell("the program is on A: as _quillon_run.bas and runs with LDS2 RUN, as on a Zedu");
    BuildIncludeLineMap(program);
    return true;
}

} // namespace host
