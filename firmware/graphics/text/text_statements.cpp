// TEXT, FONT and the @( ) of PRINT, and the justification letters that TEXT shares with the GUI controls.
#include "common/text/ascii.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/video/video.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <cstdio>

namespace fw {
namespace {

// Takes the first character when it is one of `choices`, which are in the order of the enumerators.
template <typename Enum>
void TakeLetter(std::string_view& letters, std::string_view choices, Enum& result)
{
    // The position in `choices` is the enumerator's value: "C" in "LCR" is 1, which is
    // `Horizontal::Centre`. If nothing matches, the letter stays for the next group and `result`
    // is unchanged.
    const size_t index = letters.empty() ? choices.npos : choices.find(common::ToUpper(letters.front()));
    if (index != choices.npos) {
        result = static_cast<Enum>(index);
        letters.remove_prefix(1);
    }
}

void SkipBlanks(std::string_view& letters)
{
    // With nothing but blanks left the search gives `npos`, and the minimum limits the removal to
    // what is there.
    letters.remove_prefix(std::min(letters.find_first_not_of(' '), letters.size()));
}

int GetFontNumber(Text argument)
{
    // The comparison adds 1 to the pointer when a "#" leads, which steps over it.
    return static_cast<int>(getint(argument + (*argument == '#'), 1, kFontSlots));
}

// A larger font must not push the prompt below the console.
void KeepLineOnConsole()
{
    // With the line at 470, a font 32 high and a console of 480, the overhang is 22: the picture
    // scrolls up by 22 and the line moves to 448 with it. A display that cannot scroll still gets
    // the line moved up.
    const int overhang = CurrentY + gui_font_height - ConsoleAreaHeight();
    if (overhang < 0 || DisplayArea().IsEmpty())
        return;
    if (CanScrollDisplay())
        ScrollDisplay(overhang);
    CurrentY = static_cast<int16_t>(CurrentY - overhang);
}

} // namespace

bool GetJustification(std::string_view letters, Justification& justification)
{
    // Works on a copy, so text that fails leaves the caller's value untouched. The three groups
    // share no letter, which is why any of them can be left out: "T" sets only the vertical
    // member.
    Justification read = justification;
    TakeLetter(letters, "LCR", read.horizontal);
    SkipBlanks(letters);
    TakeLetter(letters, "TMB", read.vertical);
    SkipBlanks(letters);
    TakeLetter(letters, "NVIUD", read.orientation);
    if (letters.empty())
        justification = read;
    return letters.empty();
}

bool GetJustificationArg(Text argument, Justification& justification)
{
    if (!IsSymbolReference(*argument))
        return GetJustification(TextView(argument), justification);
    // The letters of an unquoted word may have been stored as a symbol, so its spelling is read
    // back. Anything after the name makes this false, and `EvaluateJustification` then treats the
    // argument as a string expression.
    return *SkipSpaces(SkipName(argument)) == 0 && GetJustification(SymSpelling(argument), justification);
}

Justification EvaluateJustification(Text argument)
{
    Justification justification;
    // The unquoted reading comes first, so a name that spells valid letters, such as CM, counts as
    // letters and not as a variable. A failed first attempt has changed nothing, so the second
    // also starts from the defaults.
    if (!GetJustificationArg(argument, justification) &&
        !GetJustification(StringView(getstring(argument)), justification))
        error("Justification");
    return justification;
}

// TEXT x, y, text$ [, justification [, font [, scale [, colour [, background]]]]]
void cmd_text()
{
    CheckDisplay();
    const Arguments args(cmdline, 3, 8);
    const auto x = static_cast<int>(args.Int(0));
    const auto y = static_cast<int>(args.Int(1));
    const char* text = args.CString(2);
    const Justification justification = EvaluateJustification(args[3]);
    const int font = args.Has(4) ? GetFontNumber(args[4]) : FontNumberOf(gui_font);
    // Checked here because `FontOf` would quietly draw an empty slot in font 1.
    if (!HasFont(font))
        error("Invalid font #%", font);
    // An omitted scale is that of the current font, even when another font is named. FONT differs:
    // there it is 1.
    const auto scale = static_cast<int>(args.Int(5, 1, kMaxFontScale, FontScaleOf(gui_font)));
    const auto colour = static_cast<int>(args.Int(6, 0, kWhite, gui_fcolour));
    const auto background = static_cast<int>(args.Int(7, kNoColour, kWhite, gui_bcolour));
    GUIPrintString(x, y, FontCode(font, scale), justification, colour, background, text);
    AutoRefresh();
}

// FONT [#]number [, scale]
void cmd_font()
{
    const Arguments args(cmdline, 1, 2);
    const int number = GetFontNumber(args[0]);
    SetFont(FontCode(number, static_cast<int>(args.Int(1, 1, kMaxFontScale, 1))));
    // While `CurrentLinePtr` is set, the new font does not become the prompt's font and the text
    // position stays put.
    if (!Option.DISPLAY_CONSOLE || CurrentLinePtr)
        return;
    if constexpr (kEdition.has_video)
        FitTilesToFont();
    PromptFont = gui_font;
    KeepLineOnConsole();
}

// @(x [, y [, mode]]), which also moves a terminal's cursor
void fun_at()
{
    constexpr int kPrint = GetCommandValue("Print");
    constexpr int kHighestMode = 7;
    if (cmdtoken != kPrint)
        error("Invalid function");
    const Arguments args(ep, 1, 3);
    CurrentX = static_cast<int16_t>(args.Int(0));
    CurrentY = static_cast<int16_t>(args.IntOr(1, CurrentY));
    // Reset before the mode is read, so an error over a bad mode leaves normal drawing in force.
    PrintPixelMode = 0;
    const int64_t mode = args.IntOr(2, 0);
    if (mode < 0 || mode > kHighestMode)
        StandardError(Err::NumberOutOfBounds);
    PrintPixelMode = static_cast<int>(mode);

    const bool is_reverse = mode == kPixelModeReverse || mode == kPixelModeReverseTransparent;
    char sequence[40];
    // Terminal rows and columns count from 1 and are derived from pixels: x = 80, y = 24 in an 8
    // by 12 font gives row 3, column 11.
    std::snprintf(sequence, sizeof sequence, "\033[%d;%df%s", CurrentY / std::max(GetFontHeight(gui_font), 1) + 1,
                  CurrentX / std::max(GetFontWidth(gui_font), 1) + 1, is_reverse ? "\033[7m" : "");
    SSPrintString(sequence);
    // The work is done by side effect, so PRINT gets an empty string to print.
    ReturnString("");
}

bool IsJustificationArgument(const uint8_t* argument)
{
    // The result is thrown away; only whether the unquoted letters are valid counts. A quoted
    // justification gives false.
    Justification justification{};
    return GetJustificationArg(argument, justification);
}

} // namespace fw
