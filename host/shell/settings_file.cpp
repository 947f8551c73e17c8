/*
 * Moves settings between the features' variables and an ini file, with one set of binding hooks
 * for both directions. Loading runs the hooks over the file, or over an empty one when none could
 * be read; saving runs them over a fresh file and writes the result. Loading may also leave two
 * messages in file-wide strings, which the Take functions hand over and empty.
 */
#include "host/shell/settings_file.h"

#include "host/devices/models/drive_folders.h"
#include "host/toolkit/feature.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace host {
namespace {

// Added before any feature binds, so the order of groups does not hang on the order in which
// features registered.
constexpr const char* kGroupOrder[] = {"Main",       "Options", "Console", "CodeWindow", "Appearance",
                                       "I2CDevices", "WiFiSim", "Modules", "PinColours"};

std::string g_missing_drive_a_folder;
std::string g_settings_refusal;

std::filesystem::path SettingsPath()
{
    return platform::SettingsFolder() / "Quillon.ini";
}

void BindAllFeatures(ui::IniFile& file, ui::Settings::Pass pass)
{
    ui::Settings settings(file, pass);
    for (const ui::FeatureHooks& feature : ui::Features()) {
        if (feature.settings)
            feature.settings(settings);
    }
}

void BindDriveFolder(ui::Settings& settings, Drive drive, const char* group_name, const std::string& prefix)
{
    DriveFolder& folder = g_DriveFolders[drive];
    ui::SettingsGroup group = settings.Group(group_name);
    group.Bind(prefix + "Folder", folder.chosen);

    // Every numbered key needs a string to bind to, so the list is padded to its limit and the
    // blanks are dropped afterwards.
    folder.recent.resize(kMaxRecentDriveFolders);
    for (int number = 1; std::string & recent : folder.recent)
        group.Bind(prefix + "Recent" + std::to_string(number++), recent);
    std::erase(folder.recent, "");

    if (!settings.IsReading())
        return;
    // Only drive A's loss is kept for reporting. Either drive falls back to an empty choice, which
    // the next save writes unless a folder is chosen first.
    if (!folder.chosen.empty() && !platform::IsFolder(folder.chosen)) {
        if (drive == kDriveA)
            g_missing_drive_a_folder = folder.chosen;
        folder.chosen.clear();
    }
    UseDriveFolder(drive, folder.chosen);
}

void BindDriveFolders(ui::Settings& settings)
{
    BindDriveFolder(settings, kDriveA, "Options", "DriveA");
    BindDriveFolder(settings, kDriveB, "WiFiSim", "DriveB");
}

const ui::Feature kFeature({.settings = BindDriveFolders});

} // namespace

void LoadSettings()
{
    platform::EnsureFolder(platform::SettingsFolder());
    std::optional<ui::IniFile> file = ui::IniFile::Read(SettingsPath(), g_settings_refusal);
    // A file that is merely absent gives no refusal, so a first start stays silent.
    if (!g_settings_refusal.empty())
        g_settings_refusal += "\nQuillon starts with its own settings and writes them there when it ends.";
    const ui::Settings::Pass pass = file ? ui::Settings::Pass::Reading : ui::Settings::Pass::ReadingNoFile;
    if (!file)
        file.emplace();
    BindAllFeatures(*file, pass);
}

void SaveSettings()
{
    ui::IniFile file;
    for (const char* group : kGroupOrder)
        file.AddGroup(group);
    BindAllFeatures(file, ui::Settings::Pass::Writing);
    if (!platform::WriteFileAtomically(SettingsPath(), file.Format()))
        std::fprintf(stderr, "[Quillon] Cannot write %s: %s\n", SettingsPath().c_str(), std::strerror(errno));
}

std::string TakeMissingDriveAFolder()
{
    return std::exchange(g_missing_drive_a_folder, {});
}

std::string TakeSettingsRefusal()
{
    return std::exchange(g_settings_refusal, {});
}

} // namespace host
