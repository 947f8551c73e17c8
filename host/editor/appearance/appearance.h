// How the code editor looks: sixteen kinds of text and marks, the two ready-made themes, and the code font.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The numbers are those of the settings file.
enum AppearanceKind {
    kNormalText,
    kCommands,
    kFunctions,
    kComments,
    kQuotedText,
    kNumbers,
    kOperators,
    kLabels,
    kLineNumbers,
    kBackground,
    kTraceLine,
    kBreakpointLine,
    kSelectedText,
    kRoutineNames,
    kHoverTip,
    kTodoNotes,
    kAppearanceKindCount
};

// How words are shown; the program keeps what was typed.
enum class LetterCase { AsTyped, Capitals, Lower };

// Colours hold red in the low byte, as the editor takes them.
struct KindStyle {
    uint32_t foreground = 0;
    uint32_t background = 0;
    bool bold = false;
    bool italic = false;
    LetterCase letter_case = LetterCase::AsTyped;
    std::string font; // empty: the code font

    bool operator==(const KindStyle&) const = default;
};

using CodeAppearance = std::array<KindStyle, kAppearanceKindCount>;

// A kind's name, and which fields of its style have an effect.
struct KindInfo {
    std::string_view name;
    bool uses_foreground;
    bool uses_background;
    bool uses_font; // also bold and italic
    bool uses_letter_case;
};

const KindInfo& GetKindInfo(AppearanceKind kind);

enum class Theme { Light, Dark };

CodeAppearance MakeTheme(Theme theme);

// "foreground,background,bold,italic,case,font", as the settings file holds it. A damaged text changes nothing.
std::string FormatKindStyle(const KindStyle& style);
void ParseKindStyle(std::string_view text, KindStyle& style);

inline CodeAppearance g_CodeAppearance = MakeTheme(Theme::Light);

} // namespace host
