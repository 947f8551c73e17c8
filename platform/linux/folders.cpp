/*
 * Works out the user's folders from the environment, the password database and the desktop's own
 * list, with the home folder as the base to fall back on. The program's folder comes from the
 * running executable unless one was set.
 */
#include "platform/folders.h"

#include "common/text/split.h"
#include "platform/files.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::filesystem::path& ChosenProgramFolder()
{
    // Found at the first call and then kept; SetProgramFolder writes through the returned
    // reference.
    static std::filesystem::path folder = [] {
        std::error_code ignored;
        return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    }();
    return folder;
}

} // namespace

std::filesystem::path ProgramFolder()
{
    return ChosenProgramFolder();
}

void SetProgramFolder(const std::filesystem::path& folder)
{
    ChosenProgramFolder() = folder;
}

std::filesystem::path SettingsFolder()
{
    const char* base = std::getenv("XDG_CONFIG_HOME");
    // A relative path in the variable is ignored.
    return (base && *base == '/' ? std::filesystem::path(base) : HomeFolder() / ".config") / "Quillon";
}

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

std::filesystem::path DocumentsFolder()
{
    const std::string list = ReadFile(SettingsFolder().parent_path() / "user-dirs.dirs").value_or("");
    for (const std::string& line : common::SplitLines(list)) {
        const std::vector<std::string> fields = common::Split(line, '"');
        // XDG_DOCUMENTS_DIR="$HOME/Papers" splits at its quotes into the name with the equals
        // sign, $HOME/Papers and an empty rest.
        if (fields.size() >= 3 && fields[0] == "XDG_DOCUMENTS_DIR=")
            return common::ReplaceAll(fields[1], "$HOME", HomeFolder().string());
    }
    return HomeFolder();
}

} // namespace platform
