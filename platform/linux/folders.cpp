#include "platform/folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::filesystem::path& ChosenProgramFolder()
{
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
    return (base && *base == '/' ? std::filesystem::path(base) : HomeFolder() / ".config") / "Quillon";
}

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

} // namespace platform
