// The words for option values that OPTION reads and OPTION LIST and KX.INFO print.
#pragma once

#include "firmware/interpreter/subcommands.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constexpr KeywordValue<int> kKeyboardNames[] = {
    {"US", kKeyboardUS},   {"FR", kKeyboardFR},
    {"GR", kKeyboardGR},   {"IT", kKeyboardIT},
    {"BE", kKeyboardBE},   {"UK", kKeyboardUK},
    {"ES", kKeyboardES},   {"BR", kKeyboardBR},
    {"I2C", kKeyboardI2C}, {"SLATEWISE", kKeyboardSlatewise},
};

constexpr KeywordValue<int> kDefaultColourNames[] = {
    {"BLACK", 0x000000},    {"BLUE", 0x0000FF},     {"MYRTLE", 0x004000}, {"COBALT", 0x0040FF},
    {"MIDGREEN", 0x008000}, {"CERULEAN", 0x0080FF}, {"GREEN", 0x00FF00},  {"CYAN", 0x00FFFF},
    {"RED", 0xFF0000},      {"MAGENTA", 0xFF00FF},  {"RUST", 0xFF4000},   {"FUCHSIA", 0xFF40FF},
    {"BROWN", 0xFF8000},    {"LILAC", 0xFF80FF},    {"YELLOW", 0xFFFF00}, {"WHITE", 0xFFFFFF},
};

constexpr KeywordValue<int> kListCaseNames[] = {{"TITLE", kTitleCase}, {"LOWER", kLowerCase}, {"UPPER", kUpperCase}};
constexpr KeywordValue<int> kCompileModeNames[] = {{"OFF", 0}, {"ON", 1}, {"SHADOW", 2}};
constexpr KeywordValue<int> kTelnetModeNames[] = {{"OFF", kTelnetOff}, {"ON", kTelnetOn}, {"ONLY", kTelnetOnly}};

// Empty for a value that has no name.
constexpr const char* NameOf(int value, std::span<const KeywordValue<int>> names)
{
    for (const auto& name : names) {
        if (name.value == value)
            return name.keyword;
    }
    return "";
}

constexpr bool IsPs2Keyboard(int kind)
{
    return kind >= kKeyboardUS && kind <= kKeyboardBR;
}

} // namespace fw
