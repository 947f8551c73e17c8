/*
 * Draws the GUI controls from their records in `Ctrl`. `DrawControlByType` picks a routine by
 * type, and the routines here compose the control from the `Special...` shapes and `PrintText`,
 * which pass their colours through `ForState` so that one state word hides or dims the whole
 * control. Drawing also writes to the records: a switch stores an x range in `min` and `max`, and
 * a radio button that is on turns off the others in its group. Which field holds a size or radius
 * depends on the type.
 */
#include "firmware/graphics/gui/control_drawing.h"

#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/number_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {
namespace {

// Percent, for `ChangeBright`: a channel of 200 becomes 90.
constexpr int kDimmed = -55;
constexpr int kBoxRadius = 10;
constexpr int kBevel = 4;
constexpr char kAlternativeText = '|';
constexpr char kLineBreak = '~';
constexpr int kMostLines = 10;
constexpr int kPressedShift = 2;

struct Colours {
    int outline, fill;
};

Colours ForState(int outline, int fill, int state)
{
    // Hidden wins over disabled. It replaces the fill as well, even `kNoColour`, so a hidden shape
    // is painted over in the background colour.
    if (state & kHidden)
        return {gui_bcolour, gui_bcolour};
    // A fill equal to the background is not dimmed, or the control would stand out as a darker
    // patch on the screen. `kNoColour` also survives, since `ChangeBright` leaves values below 1
    // alone.
    if (state & (kDisabled | kCovered))
        return {ChangeBright(outline, kDimmed), fill == gui_bcolour ? fill : ChangeBright(fill, kDimmed)};
    return {outline, fill};
}

constexpr Justification kCentred = {Horizontal::Centre, Vertical::Middle};
constexpr Justification kLeftMiddle = {Horizontal::Left, Vertical::Middle};

void PrintText(int x, int y, Justification justification, int fc, int bc, std::string_view text, int state)
{
    const Colours colours = ForState(fc, bc, state);
    GUIPrintString(x, y, gui_font, justification, colours.outline, colours.fill, text);
}

// A caption "up|down" gives one text for each state; without the bar both states show the same.
struct TwoTexts {
    std::string_view first, second;
    bool split;
};
// Splits at the first bar, so any later one stays in the second text. The views point into
// `caption`, which must outlive them.
TwoTexts SplitCaption(const char* caption)
{
    const std::string_view text(caption);
    const size_t bar = text.find(kAlternativeText);
    if (bar == std::string_view::npos)
        return {text, text, false};
    return {text.substr(0, bar), text.substr(bar + 1), true};
}

void DrawButton(GuiControl& c)
{
    const bool pressed = c.value != 0;
    DrawBasicButton(c.x1, c.y1, c.x2, c.y2, kBevel, !pressed, c.bc, c.state);
    const TwoTexts texts = SplitCaption(c.text);
    // The text moves with the press when it is the same in both states; a split caption already
    // shows the change by its wording.
    const int shift = pressed && !texts.split ? kPressedShift : 0;
    PrintText((c.x1 + c.x2) / 2 + shift, (c.y1 + c.y2) / 2 + shift, kCentred, c.fc, c.bc,
              pressed ? texts.second : texts.first, c.state);
}

void DrawHalf(int x1, int y1, int x2, int y2, bool pressed, std::string_view text, const GuiControl& c)
{
    constexpr int kPressedShade = -25;
    const int fill = pressed ? ChangeBright(c.bc, kPressedShade) : c.bc;
    DrawBasicButton(x1, y1, x2, y2, kBevel, !pressed, fill, c.state);
    const int shift = pressed ? kPressedShift : 0;
    const int fc = pressed ? ChangeBright(c.fc, kPressedShade) : c.fc;
    PrintText((x1 + x2) / 2 + shift, (y1 + y2) / 2 + shift, kCentred, fc, fill, text, c.state);
}

void DrawSwitch(GuiControl& c)
{
    const bool on = c.value != 0;
    const TwoTexts texts = SplitCaption(c.text);
    if (!texts.split) {
        DrawHalf(c.x1, c.y1, c.x2, c.y2, on, texts.first, c);
        c.min = c.x1;
        c.max = c.x2;
        return;
    }
    // With `x1` 100 and `x2` 200, a split switch that is on shows 100 to 150 pressed and records
    // 150 to 200, the half that is still up, in `min` and `max`. Without a split the whole width
    // is recorded.
    const int middle = c.x1 + (c.x2 - c.x1) / 2;
    DrawHalf(c.x1, c.y1, middle, c.y2, on, texts.first, c);
    DrawHalf(middle, c.y1, c.x2, c.y2, !on, texts.second, c);
    c.min = on ? middle : c.x1;
    c.max = on ? c.x2 : middle;
}

void DrawCheckBox(GuiControl& c)
{
    constexpr int kCrossInset = 8;
    constexpr int kBoxShade = -30;
    // A check box keeps the side of its square in `inc`.
    const int s = static_cast<int>(c.inc);
    SpecialDrawBox(c.x1, c.y1, c.x1 + s, c.y1 + s, kBevel, ChangeBright(c.fc, kBoxShade), gui_bcolour, c.state);
    PrintText(c.x1 + s * 3 / 2, c.y1 + s / 2, kLeftMiddle, c.caption_colour, gui_bcolour, c.text, c.state);
    // Filling the box has already wiped an earlier cross.
    if (c.value == 0)
        return;
    // The strokes thicken with the box: a side of 30 gives k = 2, so each diagonal is drawn five
    // times, one pixel apart.
    const int k = s / 28 + 1;
    for (int i = -k; i <= k; ++i) {
        SpecialDrawLine(c.x1 + i + kCrossInset, c.y1 + kCrossInset, c.x1 + s + i - kCrossInset, c.y2 - kCrossInset, 1,
                        c.fc, c.state);
        SpecialDrawLine(c.x1 + i + kCrossInset, c.y2 - kCrossInset, c.x1 + s + i - kCrossInset, c.y1 + kCrossInset, 1,
                        c.fc, c.state);
    }
}

// Round controls keep their radius in `max`, and `x1`, `y1` is the top left of the square around
// the circle: 40, 60 with radius 15 gives 55, 75.
Point CentreOf(const GuiControl& c)
{
    const int r = static_cast<int>(c.max);
    return {c.x1 + r, c.y1 + r};
}

void PrintRoundCaption(const GuiControl& c)
{
    const Point centre = CentreOf(c);
    const int r = static_cast<int>(c.max);
    // Leaves three quarters of a character beside the circle, 6 pixels for a font 8 wide.
    PrintText(centre.x + r + gui_font_width - gui_font_width / 4, centre.y, kLeftMiddle, c.caption_colour, gui_bcolour,
              c.text, c.state);
}

bool FrameHolds(const GuiControl& frame, Point p)
{
    // The edges do not count as inside.
    return frame.x1 < p.x && p.x < frame.x2 && frame.y1 < p.y && p.y < frame.y2;
}

// The first frame on the radio's page that holds its centre; 0 for none.
int FrameOf(const GuiControl& radio)
{
    // References start at 1, which leaves 0 free to mean no frame.
    for (int ref = 1; ref < ControlCount(); ++ref) {
        const GuiControl& frame = Ctrl[ref];
        if (frame.type == ControlType::Frame && frame.page == radio.page && FrameHolds(frame, CentreOf(radio)))
            return ref;
    }
    return 0;
}

// Radios inside a frame form its group; those outside every frame form one group for their page.
bool SameGroup(const GuiControl& radio, int frame, const GuiControl& other)
{
    if (other.type != ControlType::Radio || other.page != radio.page)
        return false;
    // Inside a frame the other radio is tested against that same frame. Outside, it must itself
    // lie in no frame.
    return frame ? FrameHolds(Ctrl[frame], CentreOf(other)) : FrameOf(other) == 0;
}

void DrawRadioBtn(int ref)
{
    constexpr int kDotInset = 6;
    GuiControl& c = Ctrl[ref];
    const Point centre = CentreOf(c);
    const int r = static_cast<int>(c.max);
    SpecialDrawCircle(centre.x, centre.y, r, kBevel, ChangeBright(c.fc, -30), gui_bcolour, c.state);
    PrintRoundCaption(c);
    if (c.value == 0)
        return;
    SpecialDrawCircle(centre.x, centre.y, r - kDotInset, 0, 0, c.fc, c.state);
    const int frame = FrameOf(c);
    for (int other = 1; other < ControlCount(); ++other) {
        if (other != ref && Ctrl[other].value != 0 && SameGroup(c, frame, Ctrl[other])) {
            // Cleared before the update: a redraw of that radio then ends at the zero check above,
            // and cannot go on to switch this one off.
            Ctrl[other].value = 0;
            UpdateControl(other);
        }
    }
}

void DrawLED(GuiControl& c)
{
    constexpr int kRim = 0xA0A0A0;
    const Point centre = CentreOf(c);
    const int r = static_cast<int>(c.max);
    SpecialDrawCircle(centre.x, centre.y, r, 0, 0, kRim, c.state);
    // The smaller disc leaves a two-pixel rim of the first one showing. An unlit LED keeps its hue
    // at about a third of the brightness.
    SpecialDrawCircle(centre.x, centre.y, r - 2, 0, 0, c.value != 0 ? c.fc : ChangeBright(c.fc, -65), c.state);
    PrintRoundCaption(c);
}

void DrawFrame(GuiControl& c)
{
    constexpr int kCaptionInset = 15;
    // Not filled, so the controls within the frame stay visible. The caption follows because it is
    // centred on the top edge and must cover the line there.
    SpecialDrawRBox(c.x1, c.y1, c.x2, c.y2, kBoxRadius, c.fc, kNoColour, c.state);
    PrintText(c.x1 + kCaptionInset, c.y1, kLeftMiddle, c.fc, gui_bcolour, c.text, c.state);
}

void DrawDisplayBox(GuiControl& c)
{
    int fc = c.fc, bc = c.bc;
    if (c.state & kEditing)
        std::swap(fc, bc);
    SpecialDrawRBox(c.x1, c.y1, c.x2, c.y2, kBoxRadius, fc, bc, c.state);
    std::string_view text(c.text);
    // A leading "##" is dropped and the rest is shown dimmed. The text "##" alone is printed as it
    // is.
    if (text.size() > 2 && text.starts_with("##")) {
        text.remove_prefix(2);
        fc = ChangeBright(fc, kDimmed);
    }
    PrintText((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2, kCentred, fc, bc, text, c.state);
}

void DrawCaption(GuiControl& c)
{
    // For a caption `x2` is no coordinate but packed settings: two bits horizontal, two vertical,
    // three orientation. A value of 22 gives 2, 1 and 1.
    const Justification justification = {static_cast<Horizontal>(c.x2 & 3), static_cast<Vertical>(c.x2 >> 2 & 3),
                                         static_cast<TextOrientation>(c.x2 >> 4 & 7)};
    SpecialPrintString(c.x1, c.y1, justification, c.fc, c.bc, c.text, c.state);
}

void DrawArrow(Point a, Point b, Point tip, bool held, const GuiControl& c)
{
    // A held arrow swaps its outline and fill.
    const int outline = held ? c.bc : c.fc;
    const int fill = held ? c.fc : c.bc;
    SpecialDrawTriangle(a.x, a.y, b.x, b.y, tip.x, tip.y, outline, fill, c.state);
}

void DrawSpinner(GuiControl& c)
{
    // Each end gives a square of side `h` to an arrow, and the number gets what lies between.
    const int h = c.y2 - c.y1;
    SpecialDrawRBox(c.x1 + h, c.y1, c.x2 - h, c.y2, kBoxRadius, c.fc, c.bc, c.state);
    char number[kNumberTextSize];
    FloatToStr(number, c.value, 0, kGeneralForm, ' ');
    // Cuts the end of a number that is too long: 200 pixels with `h` 40 and a font 8 wide leave
    // room for 15 characters. The width test also prevents a division by zero.
    const size_t fits = gui_font_width > 0 ? std::max(0, (c.x2 - c.x1 - 2 * h) / gui_font_width) : 0;
    PrintText((c.x1 + c.x2) / 2, c.y1 + h / 2, kCentred, c.fc, c.bc, std::string_view(number).substr(0, fits), c.state);
    // The right arrow points up and the left one down.
    DrawArrow({c.x2 - h / 2, c.y1 + h / 6}, {c.x2 - h / 6, c.y2 - h / 6}, {c.x2 + h / 6 - h, c.y2 - h / 6},
              c.state & kUpHeld, c);
    DrawArrow({c.x1 + h / 2, c.y2 - h / 6}, {c.x1 + h / 6, c.y1 + h / 6}, {c.x1 + h - h / 6, c.y1 + h / 6},
              c.state & kDownHeld, c);
}

void DrawListBox(int ref)
{
    GuiControl& c = Ctrl[ref];
    const int h = c.y2 - c.y1;
    SpecialDrawRBox(c.x1, c.y1, c.x2, c.y2, kBoxRadius, c.fc, c.bc, c.state);
    SpecialDrawTriangle(c.x2 - h / 2, c.y2 - h / 4, c.x2 - h + h / 4, c.y1 + h / 4, c.x2 - h / 4, c.y1 + h / 4, c.fc,
                        c.bc, c.state);
    const int item = static_cast<int>(c.value);
    // With no valid selection the box and its arrow remain, without text.
    if (item < 0 || item >= ListOf(c).count || gui_font_width <= 0)
        return;
    const int fits = std::max(0, (c.x2 - h - c.x1 - gui_font_width / 2) / gui_font_width);
    PrintText(c.x1 + gui_font_width / 2, c.y1 + h / 2, kLeftMiddle, c.fc, c.bc,
              ListBoxGetItem(ref, item).substr(0, fits), c.state);
}

} // namespace

int ChangeBright(int colour, int percent)
{
    // Black and `kNoColour` come back unchanged. Black could not get brighter anyway, because the
    // change is a share of each channel's own value.
    if (percent == 0 || colour < 1)
        return colour;
    const auto change = [percent](int value) { return std::clamp(value + percent * value / 100, 0, 255); };
    return rgb(change(colour >> 16 & 0xFF), change(colour >> 8 & 0xFF), change(colour & 0xFF));
}

void SpecialDrawBox(int x1, int y1, int x2, int y2, int width, int colour, int fill, int state)
{
    const Colours c = ForState(colour, fill, state);
    DrawBox(x1, y1, x2, y2, width, c.outline, c.fill);
}

void SpecialDrawRBox(int x1, int y1, int x2, int y2, int radius, int colour, int fill, int state)
{
    const Colours c = ForState(colour, fill, state);
    DrawRBox(x1, y1, x2, y2, radius, c.outline, c.fill);
}

void SpecialDrawCircle(int x, int y, int radius, int width, int colour, int fill, int state)
{
    const Colours c = ForState(colour, fill, state);
    DrawCircle(x, y, radius, width, c.outline, c.fill, 1.0);
}

void SpecialDrawLine(int x1, int y1, int x2, int y2, int width, int colour, int state)
{
    DrawLine(x1, y1, x2, y2, width, ForState(colour, colour, state).outline);
}

void SpecialDrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int colour, int fill, int state)
{
    const Colours c = ForState(colour, fill, state);
    DrawTriangle(x0, y0, x1, y1, x2, y2, c.outline, c.fill);
    // The second pass has no fill and puts the outline back on top wherever the filling strayed
    // over it.
    DrawTriangle(x0, y0, x1, y1, x2, y2, c.outline, kNoColour);
}

void SpecialPrintString(int x, int y, Justification justification, int fc, int bc, std::string_view text, int state)
{
    std::array<std::string_view, kMostLines> lines;
    int count = 0;
    for (;;) {
        const size_t end = text.find(kLineBreak);
        // The tenth line ends at its own break if it has one, and the text after that is dropped.
        if (end == std::string_view::npos || count == kMostLines - 1) {
            lines[count++] = text.substr(0, end);
            break;
        }
        lines[count++] = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    // Moves the block up by half a line for each extra one, so it stays centred about `y`: three
    // lines of height 12 start at `y` - 12, `y` and `y` + 12.
    y -= gui_font_height / 2 * (count - 1);
    for (int n = 0; n < count; ++n)
        PrintText(x, y + n * gui_font_height, justification, fc, bc, lines[n], state);
}

void DrawBorder(int x1, int y1, int x2, int y2, int width, int top_left, int bottom_right, int state)
{
    // Each pass draws one outline a pixel further in. The bottom and right lines come last and
    // therefore own the two corners they share with the top and left.
    for (int i = 0; i < width; ++i) {
        SpecialDrawLine(x1 + i, y1 + i, x2 - i, y1 + i, 1, top_left, state);
        SpecialDrawLine(x1 + i, y1 + i, x1 + i, y2 - i, 1, top_left, state);
        SpecialDrawLine(x1 + i, y2 - i, x2 - i, y2 - i, 1, bottom_right, state);
        SpecialDrawLine(x2 - i, y1 + i, x2 - i, y2 - i, 1, bottom_right, state);
    }
}

void DrawBasicButton(int x1, int y1, int x2, int y2, int border, bool up, int colour, int state)
{
    // A raised button has a lighter top left than bottom right; pressed, all four sides are
    // equally dark and the relief disappears.
    DrawBorder(x1, y1, x2, y2, border, ChangeBright(colour, up ? -25 : -50), ChangeBright(colour, -50), state);
    SpecialDrawBox(x1 + border, y1 + border, x2 - border, y2 - border, 0, colour, colour, state);
}

std::string_view ListBoxGetItem(int ref, int item)
{
    const ListRecord& list = ListOf(Ctrl[ref]);
    if (!list.items || item < 0 || item >= list.count)
        return {};
    const uint8_t* element = list.items + static_cast<int64_t>(item) * list.element_size;
    // An element is a length byte followed by its text, so the length is held to what the element
    // can contain: a size of 16 allows at most 15 characters. The view returned points into the
    // list itself.
    const int length = std::min<int>(element[0], std::min(254, list.element_size - 1));
    return {reinterpret_cast<const char*>(element + 1), static_cast<size_t>(length)};
}

void DrawControlByType(int ref)
{
    GuiControl& c = Ctrl[ref];
    switch (c.type) {
    case ControlType::Button: return DrawButton(c);
    case ControlType::Switch: return DrawSwitch(c);
    case ControlType::Radio: return DrawRadioBtn(ref);
    case ControlType::CheckBox: return DrawCheckBox(c);
    case ControlType::Led: return DrawLED(c);
    case ControlType::SpinBox: return DrawSpinner(c);
    case ControlType::Frame: return DrawFrame(c);
    // The input boxes look the same as a display box; `kEditing` in the state makes the
    // difference.
    case ControlType::NumberBox:
    case ControlType::TextBox:
    case ControlType::FormatBox:
    case ControlType::DisplayBox: return DrawDisplayBox(c);
    case ControlType::Caption: return DrawCaption(c);
    case ControlType::Gauge: return DrawGauge(ref);
    case ControlType::BarGauge: return DrawBarGauge(ref);
    case ControlType::ListBox: return DrawListBox(ref);
    case ControlType::Slider: return DrawSlider(ref);
    // These have nothing to show.
    case ControlType::Area:
    case ControlType::Free: return;
    }
}

} // namespace fw
