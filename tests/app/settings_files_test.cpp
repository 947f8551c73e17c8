// What the desktop program makes at its start of settings and project files that are huge, and of what an earlier
// run that was killed while saving left behind.
#include "host/devices/models/drive_folders.h"
#include "host/shell/files/project.h"
#include "host/toolkit/ini.h"
#include "tests/app/support/app_test.h"

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

using SettingsFiles = test::AppTest;

// Longer than kLargestFile, in lines that would each be read as a setting.
std::string HugeIniText(std::string_view group, std::string_view first_lines)
{
    std::string text = "[" + std::string(group) + "]\n" + std::string(first_lines);
    for (int key = 0; text.size() <= ui::IniFile::kLargestFile; ++key)
        text += "Padding" + std::to_string(key) + " = " + std::string(40, 'x') + "\n";
    return text;
}

TEST(IniFile, ReadsHundredsOfThousandsOfKeysAtOnce)
{
    constexpr int kKeys = 200'000;
    std::string text = "[Group]\n";
    for (int key = 0; key < kKeys; ++key)
        text += "Key" + std::to_string(key) + " = " + std::to_string(key) + "\n";
    text += "[group]\nKEY7 = again\n";

    const auto started = std::chrono::steady_clock::now();
    const ui::IniFile file = ui::IniFile::Parse(text);
    // Not a speed figure: reading once per key for every new key took most of a minute for this many.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(file.Find("GROUP", "key199999"), "199999");
    EXPECT_EQ(file.Find("Group", "Key7"), "again");
    EXPECT_THAT(file.Format(), HasSubstr("[Group]\r\nKey0 = 0\r\nKey1 = 1\r\n"));
    EXPECT_EQ(file.Format().find("[group]"), std::string::npos);
}

TEST_F(SettingsFiles, AHugeSettingsFileIsRefusedWithAMessage)
{
    WriteSettings(HugeIniText("Main", "Width = 700\n"));
    Start();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Quillon - Settings");
    EXPECT_THAT(dialogs[0].text, HasSubstr("Quillon.ini is 4.0 MB, more than a settings or project file ever holds"));
    EXPECT_EQ(ui::kMainWindow.Bounds().width, 1000) << "the file's own width was not taken";
    EXPECT_THAT(Quit(), HasSubstr("Width = 1000\r\n"));
}

TEST_F(SettingsFiles, AHugeProjectIsRefusedWithAMessage)
{
    const fs::path project = folder / "Robot/Robot.qlnproj";
    test::PutFile(project, HugeIniText("Project", "DriveA = Elsewhere\n"));
    WriteSettings("[Options]\nProject = " + project.string() + "\n");
    Start();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Quillon - Project");
    EXPECT_THAT(dialogs[0].text, HasSubstr("Robot.qlnproj is 4.0 MB"));
    EXPECT_TRUE(host::g_ProjectFile.empty());
    EXPECT_FALSE(fs::exists(folder / "Robot/Elsewhere"));
}

TEST_F(SettingsFiles, WhatAKilledSaveLeftIsClearedAtTheStart)
{
    // No process has such a number; process 1 always runs, and may be another Quillon writing.
    const fs::path drive_a = folder / "Drive A";
    const std::vector<fs::path> leftovers = {drive_a / ".quillon-99999999-0.tmp",
                                             drive_a / "games/old/.quillon-99999999-12.tmp",
                                             folder / "settings/Quillon/Flash/.quillon-99999999-3.tmp"};
    const std::vector<fs::path> kept = {drive_a / ".quillon-1-0.tmp", drive_a / ".quillon-x-0.tmp",
                                        drive_a / "games/.quillon-99999999-0.bas", drive_a / "games/keep.bas"};
    for (const fs::path& file : leftovers)
        test::PutFile(file, "half a program");
    for (const fs::path& file : kept)
        test::PutFile(file, "mine");
    fs::create_symlink(drive_a / "games/keep.bas", drive_a / "games/.quillon-99999999-1.tmp");

    Start();
    for (const fs::path& file : leftovers)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_EQ(test::GetFile(file), "mine") << file;
    EXPECT_TRUE(fs::is_symlink(drive_a / "games/.quillon-99999999-1.tmp"));
}

} // namespace
