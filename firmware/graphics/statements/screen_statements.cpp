// CLS, REFRESH, the colour statements, RGB( ) and PIXEL( ).
#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/video/refresh_servant.h"
#include "firmware/video/video.h"

namespace fw {
namespace {

// Values are 0xRRGGBB. The two spellings of grey have rows of their own, because a name is looked
// up as it is written.
constexpr KeywordValue<int> kColourNames[] = {
    {"WHITE", 0xFFFFFF},   {"YELLOW", 0xFFFF00}, {"LILAC", 0xFF80FF},     {"BROWN", 0xFF8000},
    {"FUCHSIA", 0xFF40FF}, {"RUST", 0xFF4000},   {"MAGENTA", 0xFF00FF},   {"RED", 0xFF0000},
    {"CYAN", 0x00FFFF},    {"GREEN", 0x00FF00},  {"CERULEAN", 0x0080FF},  {"MIDGREEN", 0x008000},
    {"COBALT", 0x0040FF},  {"MYRTLE", 0x004000}, {"BLUE", 0x0000FF},      {"BLACK", 0x000000},
    {"GRAY", 0x808080},    {"GREY", 0x808080},   {"LIGHTGRAY", 0xD2D2D2}, {"LIGHTGREY", 0xD2D2D2},
    {"ORANGE", 0xFFA500},  {"PINK", 0xFFA0AB},   {"GOLD", 0xFFD700},      {"SALMON", 0xFA8072},
    {"BEIGE", 0xF5F5DC}};

// A name without a row ends in error(), which must not return here, since the row is read straight
// after.
int NamedColour(Text name)
{
    const auto* row = MatchKeyword(name, kColourNames);
    if (!row)
        error("Invalid colour: $", SymExpandStatement(name));
    return row->value;
}

// Towards zero.
double WholeElement(const NumberArray& array, int index)
{
    return __builtin_trunc(array.Get(index));
}

Palette GetPalette(Text argument)
{
    const NumberArray array = parsenumberarray(argument, {.argument = 3});
    Palette palette;
    // Too few elements would leave palette entries unset, and too many would be written past its
    // end, so the count has to match exactly.
    if (array.count != std::ssize(palette))
        error("Array size not 16 elements");
    for (int i = 0; i < array.count; ++i) {
        const double colour = WholeElement(array, i);
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused too. The fraction is already gone, so -0.5 passes as 0.
        if (!(colour >= 0 && colour <= kWhite))
            error("Invalid colour");
        palette[i] = static_cast<int>(colour);
    }
    return palette;
}

} // namespace

// CLS [colour]
void cmd_cls()
{
    CheckDisplay();
    // The colour is read before anything on the display changes, so a bad argument leaves the
    // picture, the controls and the text position alone.
    const int colour = AtStatementEnd(cmdline) ? gui_bcolour : static_cast<int>(getint(cmdline, 0, kWhite));
    HideAllControls();
    CursorHide();
    ClearScreen(colour);
    CurrentX = CurrentY = 0;
    AutoRefresh();
}

void cmd_refresh()
{
    CheckDisplay();
    // True means that the panel's own form of the statement has done the work. Otherwise the whole
    // display is marked as changed, so that the refresh covers more than the parts drawn lately.
    if (BufferedPanelRefreshStatement())
        return;
    MarkChanged(Rect::OfSize(0, 0, DisplayHRes, DisplayVRes));
    Display_Refresh();
}

// COLOUR foreground [, background]
void cmd_colour()
{
    const Arguments args(cmdline, 1, 2);
    gui_fcolour = getColour(args[0]);
    if (args.Has(1))
        gui_bcolour = getColour(args[1]);
    last_fcolour = gui_fcolour;
    last_bcolour = gui_bcolour;
    // Without a current program line the statement was typed at the prompt, and only then does the
    // prompt take the new colours. A running program leaves them as they are.
    if (!CurrentLinePtr) {
        PromptFC = gui_fcolour;
        PromptBC = gui_bcolour;
    }
}

// COLOUR MAP indexes(), colours() [, palette()]
void cmd_colourmap()
{
    const Arguments args(cmdline, 2, 3);
    const NumberArray indexes = parsenumberarray(args[0], {.argument = 1});
    const Palette palette = args.Has(2) ? GetPalette(args[2]) : RGB121map;
    const NumberArray colours = parsenumberarray(args[1], {.argument = 2, .writable = true});
    if (colours.count != indexes.count)
        error("Array size mismatch %, %", indexes.count, colours.count);
    for (int i = 0; i < indexes.count; ++i) {
        const double index = WholeElement(indexes, i);
        // Elements before a bad index have been converted by the time the error is raised.
        // Fractions are dropped first, so with 16 palette entries 15.9 selects entry 15 and 16 is
        // refused.
        if (!(index >= 0 && index < std::ssize(palette)))
            error("Input range error on element %", i);
        colours.SetInteger(i, palette[static_cast<int>(index)]);
    }
}

// RGB(red, green, blue) | RGB(name)
void fun_rgb()
{
    const Arguments args(ep, 3);
    if (args.items() == 1)
        return ReturnInteger(NamedColour(args[0]));
    // items() counts the commas as well: three numbers and two commas make 5, and a lone name
    // makes 1.
    if (args.items() != 5)
        SyntaxError();
    // Red ends up in the high byte. For 255, 128, 0 the value goes 255, 65408, 16744448, which is
    // 0xFF8000.
    int colour = 0;
    for (int channel = 0; channel < 3; ++channel)
        colour = colour << 8 | static_cast<int>(args.Int(channel, 0, 255));
    ReturnInteger(colour);
}

// PIXEL(x, y)
void fun_pixel()
{
    CheckDisplayCanBeRead();
    const Arguments args(ep, 2, 2);
    // Read in a statement of its own, because C++ does not fix the order in which the arguments of
    // one call are evaluated.
    const auto x = static_cast<int>(args.Int(0));
    ReturnInteger(ShownColour(GetPixel(x, static_cast<int>(args.Int(1)))));
}

} // namespace fw
