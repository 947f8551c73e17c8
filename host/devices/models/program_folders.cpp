/*
 * Derives the data folders from the program's own folder, each slash-ended so a file name can be
 * appended directly.
 */
#include "host/devices/models/program_folders.h"

#include "platform/files.h"
#include "platform/folders.h"

namespace host {

std::string GetCommandsFolder()
{
    const std::filesystem::path folder = platform::ProgramFolder() / "commands";
    // The slash survives only because the path becomes text here.
    return platform::IsFile(folder / "common.txt") ? WithClosingSlash(folder) : "";
}

std::string GetAppFolder()
{
    return WithClosingSlash(platform::ProgramFolder() / "x64");
}

std::string WithClosingSlash(std::string folder)
{
    if (!folder.empty() && !folder.ends_with('/'))
        folder += '/';
    return folder;
}

} // namespace host
