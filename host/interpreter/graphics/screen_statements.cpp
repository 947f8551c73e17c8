// CLS, COLOUR, BACKLIGHT, FONT and TEXT, the functions PIXEL, CLICK and RGB, and what a run resets of the screen.

#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/graphics/text.h"
#include "platform/clock.h"

namespace host {
namespace {

// BACKLIGHT accepts these panels even when no backlight pin is set. Names are compared whole, so
// ST7789_135 needs its own entry beside ST7789.
constexpr std::string_view kPanelsWithOwnBacklight[] = {"ILI9341", "ILI9488",    "ILI9163",    "ST7735", "ST7735S",
                                                        "ST7789",  "ST7789_135", "ST7789_320", "GC9A01", "ST7365P"};

struct NamedColour {
    std::string_view name;
    Pixel value;
};

// Searched from the top by exact name in FnRgb, so a spelling variant such as GRAY and GREY needs
// an entry of its own. Values are laid out as red << 16 | green << 8 | blue, the same as the
// numeric form of RGB returns.
constexpr NamedColour kColourNames[] = {
    {"WHITE", 0xFFFFFF},   {"YELLOW", 0xFFFF00}, {"LILAC", 0xFF80FF},     {"BROWN", 0xFF8000},
    {"FUCHSIA", 0xFF40FF}, {"RUST", 0xFF4000},   {"MAGENTA", 0xFF00FF},   {"RED", 0xFF0000},
    {"CYAN", 0x00FFFF},    {"GREEN", 0x00FF00},  {"CERULEAN", 0x0080FF},  {"MIDGREEN", 0x008000},
    {"COBALT", 0x0040FF},  {"MYRTLE", 0x004000}, {"BLUE", 0x0000FF},      {"BLACK", 0x000000},
    {"GRAY", 0x808080},    {"GREY", 0x808080},   {"LIGHTGRAY", 0xC0C0C0}, {"LIGHTGREY", 0xC0C0C0},
    {"ORANGE", 0xFFA500},  {"PINK", 0xFFA0AB},   {"GOLD", 0xFFD700},      {"SALMON", 0xFA8072},
    {"BEIGE", 0xF5F5DC},
};

// Also returns false for an error that was already pending, so callers can use this one test after
// scanning their arguments.
bool RequireFont(std::string_view keyword, int64_t number)
{
    if (!HostFont::Exists(number))
        SetInterpreterError(std::string(keyword) + ": font " + std::to_string(number) +
                            " isn't there (1 to 8, or one made with DEFINEFONT)");
    return !ErrorPending();
}

// Bare letters, or a string.
std::string ScanAlignment()
{
    // An omitted alignment gives an empty string, in which no letter is found: the text then runs
    // across and its box starts at the point itself.
    if (!AcceptOptionalArgument())
        return {};
    const std::string letters = ScanTextAlignment();
    // Without bare letters the argument is evaluated as a string expression. It is put in upper
    // case because DirectionOf and AlignmentShift look for capitals only.
    return letters.empty() ? ToUpperName(EvalString()) : letters;
}

// The order of the table decides, not the order of the letters in the text: "DV" gives Vertical
// because V is tried first.
TextDirection DirectionOf(std::string_view alignment)
{
    using enum TextDirection;
    for (const auto& [letter, direction] : {std::pair{'V', Vertical}, {'I', Inverted}, {'U', Up}, {'D', Down}}) {
        if (alignment.find(letter) != alignment.npos)
            return direction;
    }
    return Across;
}

// How far a box of this size lies before the point that it is aligned on.
int64_t AlignmentShift(std::string_view alignment, char centred, char far, int64_t size)
{
    // The centring letter wins if both are present. For a size of 40 the shift is 20 when centred,
    // 40 at the far side and 0 without either letter.
    return alignment.find(centred) != alignment.npos ? size / 2 : alignment.find(far) != alignment.npos ? size : 0;
}

// Puts the drawing defaults back: white on black, full backlight, font 1 at scale 1, no touch test
// and no remembered pointer position.
void ResetGraphicsState()
{
    DisplayState& display = g_DisplayState;
    // A video board that has no display yet, seen by a width of 0, gets one here. One that is
    // already set up keeps its panel.
    if (g_Board.video && display.Width == 0)
        SetupDisplayPanel("VGA_1", "LANDSCAPE");
    // Comes after the panel setup so that it tests the video mode which that leaves behind.
    if (display.VideoMode != 0)
        InitVideoModePalette();
    CloseFramebufferImages();
    display.ForegroundColour = kWhitePixel;
    display.BackgroundColour = kBlackPixel;
    display.Backlight = kFullBacklight;
    display.RefreshNeeded = true;
    g_ScreenFont = 1;
    g_ScreenFontScale = 1;
    g_TouchTestMode = false;
    g_PointerState.last = {};
}
const RunReset kReset{ResetGraphicsState};

// The pen of TOUCH( ) and the GUI interrupts moves between statements too.
const BackgroundService kTouchService{ServiceOrder::Touch, [](int64_t) { PollDisplayTouch(); }};

} // namespace

// CLS [colour]
void StmtCls()
{
    if (!RequireDisplay())
        return;
    // Without an argument the screen is cleared to the current background colour, which itself
    // stays unchanged either way.
    const int64_t colour = AtStatementEnd() ? g_DisplayState.BackgroundColour : EvalInteger();
    // A failed colour expression must end the statement here, before its meaningless value is
    // painted over the whole picture.
    if (ErrorPending())
        return;
    DrawingPicture().Fill(DrawingPicture().Bounds(), ColourToScreenRgb(colour));
    g_TouchTestMode = false;
}

// COLOUR foreground [, background]
void StmtColour()
{
    const int64_t foreground = EvalInteger();
    // The colour is stored as it was given; ColourToScreenRgb converts it only when something is
    // drawn.
    if (!ErrorPending())
        g_DisplayState.ForegroundColour = foreground;
    // Writes straight into the display state, so without a second argument the old background
    // colour stays.
    ScanOptionalCommaInt(g_DisplayState.BackgroundColour);
}

// BACKLIGHT percent
void StmtBacklight()
{
    const int64_t percent = EvalInteger();
    // Either a configured pin or a panel from the list above is enough.
    const bool wired = g_BoardOptions.lcd_backlight_pin != kNoPin ||
                       std::ranges::count(kPanelsWithOwnBacklight, g_DisplayState.PanelName);
    // The state is written only after the syntax, the range and the wiring have all passed, so a
    // refused BACKLIGHT leaves the old level in place.
    if (!ExpectStatementEnd() || !Require(percent >= 0 && percent <= kFullBacklight, "BACKLIGHT: 0 to 100") ||
        !Require(wired, "Backlight not set up"))
        return;
    g_DisplayState.Backlight = percent;
    g_DisplayState.RefreshNeeded = true;
}

// REFRESH
void StmtRefresh()
{
    if (!Require(AtStatementEnd(), "REFRESH takes no arguments"))
        return;
    // The merge gets its turn before the flag is raised, so that a refresh that follows comes
    // after it.
    ServiceFramebufferMerge(platform::ElapsedMilliseconds());
    g_DisplayState.RefreshNeeded = true;
}

// FONT [#]n [, scale]
void StmtFont()
{
    constexpr int kMaxFontScale = 15;
    const int64_t number = EvalBufferNumber();
    // Starts from 1 and not from the current scale: FONT 3 after FONT 2, 4 goes back to single
    // size.
    int64_t scale = 1;
    if (!RequireFont("FONT", number) || !ScanOptionalCoordinates({&scale}) ||
        !Require(scale >= 1 && scale <= kMaxFontScale, "FONT: scale must be 1 to 15"))
        return;
    // Font and scale change together, and only once both are known to be valid. TEXT takes them as
    // its defaults.
    g_ScreenFont = number;
    g_ScreenFontScale = scale;
}

// TEXT x, y, string$ [, alignment$] [, font] [, scale] [, c] [, bc]
void StmtText()
{
    constexpr std::string_view kUsage = "Use TEXT x, y, string$ [, alignment$] [, font] [, scale] [, c] [, bc]";
    int64_t x, y;
    if (!RequireDisplay() || !ScanLeadingCoordinates({&x, &y}, kUsage) || !ExpectCommaOrError(kUsage))
        return;
    const std::u16string text = EvalString();
    const std::string alignment = ScanAlignment();
    // These four presets come from FONT and COLOUR and hold for arguments that are left out. TEXT
    // changes only its local copies, so the settings outlive the statement.
    int64_t number = g_ScreenFont;
    int64_t scale = g_ScreenFontScale;
    int64_t foreground = g_DisplayState.ForegroundColour;
    int64_t background = g_DisplayState.BackgroundColour;
    // Nothing has been drawn up to here, so a bad argument or an unknown font leaves the picture
    // as it was.
    if (!ScanOptionalCoordinates({&number, &scale, &foreground, &background}) || !RequireFont("TEXT", number))
        return;

    const HostFont font(number);
    const TextDirection direction = DirectionOf(alignment);
    // Unlike FONT, which rejects a scale outside its range, TEXT pulls it to the nearest limit: a
    // scale of 0 draws at 1.
    scale = std::clamp<int64_t>(scale, 1, kMaxTextScale);
    // The box depends on the direction, so the alignment shifts below must use its width and
    // height and not those of text running across.
    Area box = TextBox(text.size(), font, scale, direction);
    // With x = 100 and a box 40 wide, C starts the box at 80 and R at 60; otherwise it starts at
    // 100.
    box.x = x - AlignmentShift(alignment, 'C', 'R', box.width);
    box.y = y - AlignmentShift(alignment, 'M', 'B', box.height);
    // A negative background leaves the pixels behind the letters as they are. The fill must come
    // before the text or it would cover it.
    if (background >= 0)
        DrawingPicture().Fill(box, ColourToScreenRgb(background));
    DrawBitmapText(DrawingPicture(), box.x, box.y, text, font, scale, ColourToScreenRgb(foreground), direction);
}

// PIXEL(x, y)
void FnPixel(InterpValue& result)
{
    int64_t x, y;
    // The display is checked last, so a mistake in the syntax is reported first. The result is set
    // only when every step succeeds.
    if (ExpectText("(") && ScanLeadingCoordinates({&x, &y}, "Use PIXEL(x, y)") && ExpectText(")") && RequireDisplay())
        SetValueFloat(result, PictureOf(g_DisplayState.DrawTarget).At(x, y));
}

// CLICK(DOWN | UP | X | Y | REF | LASTREF | LASTX | LASTY)
void FnClick(InterpValue& result)
{
    const PointerState& pointer = g_PointerState;
    const bool pressed = pointer.touched || (pointer.mouse_buttons & kLeftMouseButton);
    // A touch takes precedence over the mouse, whose position counts only while its left button is
    // down. With neither, X and Y come from a default DisplayPoint.
    const DisplayPoint place = pointer.touched ? pointer.touch : pressed ? pointer.mouse : DisplayPoint{};
    // All the answers are worked out before the name is read, from the same pointer state. REF and
    // LASTREF are accepted and answer 0; LASTX and LASTY come from the remembered position, which
    // a run resets.
    const std::pair<std::string_view, int> answers[] = {
        {"DOWN", pressed},
        {"UP", !pressed},
        {"X", place.x},
        {"Y", place.y},
        {"REF", 0},
        {"LASTREF", 0},
        {"LASTX", pointer.last.x},
        {"LASTY", pointer.last.y},
    };

    ReadText("(");
    const auto* answer = std::ranges::find(answers, ScanName(), &std::pair<std::string_view, int>::first);
    // The closing bracket is read only after a known name, and a failure of either gives the same
    // usage message.
    if (Require(
            answer != std::end(answers) && AcceptText(")"),
            "Use CLICK(DOWN), CLICK(UP), CLICK(X), CLICK(Y), CLICK(REF), CLICK(LASTREF), CLICK(LASTX) or CLICK(LASTY)"))
        SetValueInteger(result, answer->second);
}

// RGB(name) | RGB(red, green, blue)
void FnRgb(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    // Remembered so that the attempt to read a colour name can be undone.
    const size_t start = g_StatementText.position;
    const auto* named = std::ranges::find(kColourNames, ScanName(), &NamedColour::name);
    // The bracket must follow at once. In RGB(RED, 0, 0) the name is found but a comma comes next,
    // so RED is read again below as an ordinary expression.
    if (named != std::end(kColourNames) && AcceptText(")"))
        return SetValueFloat(result, named->value);

    g_StatementText.position = start;
    // Rounds, then keeps the low eight bits, so values outside 0 to 255 wrap and are not clamped:
    // 256 becomes 0, -1 becomes 255 and 2.5 becomes 2.
    const auto component = [] { return RoundHalfEven(EvalNumber()) & 0xFF; };
    const int64_t red = component();
    ReadComma("Use RGB(red, green, blue) or RGB(colourname), e.g. RGB(RED)");
    const int64_t green = component();
    ReadComma("Use RGB(red, green, blue)");
    const int64_t blue = component();
    // RGB(255, 165, 0) gives 0xFFA500, the same value as RGB(ORANGE).
    if (ExpectText(")"))
        SetValueFloat(result, red << 16 | green << 8 | blue);
}

} // namespace host
