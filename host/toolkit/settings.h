// Ties variables to the keys of the settings file. One function serves both for reading and for writing:
//
//     void BindSettings(ui::Settings& settings)
//     {
//         settings.Group("Options").Bind("GpsFix", g_Gps.fix).Bind("GpsSats", g_Gps.satellites);
//     }
//
// It is called before any window exists, even when there is no file, and again at exit. A missing key leaves the
// variable as it is, so a variable's first value is its default.
#pragma once

#include "host/toolkit/font.h"
#include "host/toolkit/ini.h"

#include <type_traits>

namespace ui {

class SettingsGroup {
public:
    SettingsGroup(IniFile& file, std::string_view name, bool reading) : file_(file), name_(name), reading_(reading) {}

    SettingsGroup& Bind(std::string_view key, std::string& text);
    SettingsGroup& Bind(std::string_view key, bool& flag);
    SettingsGroup& Bind(std::string_view key, int& number);
    SettingsGroup& Bind(std::string_view key, double& number);
    SettingsGroup& Bind(std::string_view key, Colour& colour);

    // A stored number outside the range leaves the variable as it is.
    SettingsGroup& Bind(std::string_view key, int& number, int minimum, int maximum);

    template <class Enum>
    requires std::is_enum_v<Enum> SettingsGroup& Bind(std::string_view key, Enum& value, Enum first, Enum last)
    {
        int number = int(value);
        Bind(key, number, int(first), int(last));
        value = Enum(number);
        return *this;
    }

    // The keys are `prefix` + "FontName" + `suffix`, and likewise "FontSize" and "FontStyle".
    // An empty name or a size outside 6 to 72 is ignored.
    SettingsGroup& BindFont(std::string_view prefix, Font& font, std::string_view suffix = {});

    // Empty items are skipped, and no more than `limit` are read.
    SettingsGroup& BindList(std::string_view key, std::vector<std::string>& items, char separator, size_t limit);

    // Stored encrypted for this user. A value that does not decrypt is taken as plain text.
    SettingsGroup& BindSecret(std::string_view key, std::string& text);

    // For formats of a feature's own. Read gives nothing while writing, and Write does nothing while reading.
    std::optional<std::string> Read(std::string_view key) const;
    SettingsGroup& Write(std::string_view key, std::string_view text);

private:
    IniFile& file_;
    std::string name_;
    bool reading_;
};

class Settings {
public:
    enum class Pass { ReadingNoFile, Reading, Writing };

    Settings(IniFile& file, Pass pass) : file_(file), pass_(pass) {}

    bool IsReading() const { return pass_ != Pass::Writing; }
    bool IsFirstStart() const { return pass_ == Pass::ReadingNoFile; }
    SettingsGroup Group(std::string_view name) { return {file_, name, IsReading()}; }

private:
    IniFile& file_;
    Pass pass_;
};

} // namespace ui
