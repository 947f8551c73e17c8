// The Colour Picker window: mixes a colour and gives it in the three forms that a program can use.
#include "host/interpreter/frontend.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/window.h"

#include <cstdio>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::ColourPicker};
// Controls that come in threes are reached by adding an index of 0 to 2 to the first: sliders 454
// to 456, labels 457 to 459, fields 462 to 464 and copy buttons 465 to 467. The numbers are
// packed, so a fourth of a kind would collide with the next control.
constexpr ui::Slider kFirstSlider{kWindow, 454};
constexpr ui::Label kFirstSliderLabel{kWindow, 457};
constexpr ui::Canvas kSwatch{kWindow, 460};
constexpr ui::Button kPick{kWindow, 461};
constexpr ui::TextField kFirstField{kWindow, 462};
constexpr ui::Button kFirstCopyButton{kWindow, 465};

// Ties a slider row to one component of g_colour, so the same code reads and writes all three.
struct Channel {
    const char* letter;
    uint8_t ui::Colour::*value;
};

constexpr Channel kChannels[] = {{"R ", &ui::Colour::red}, {"G ", &ui::Colour::green}, {"B ", &ui::Colour::blue}};
// In the order in which RefreshColourPicker fills the fields; a caption moved alone would name the
// wrong form.
constexpr const char* kCopyCaptions[] = {"Copy RGB", "Copy number", "Copy hex"};

// The one source for the sliders, fields and swatch. Change it first, then call
// RefreshColourPicker.
ui::Colour g_colour;

// Rewrites every control from g_colour, whichever one caused the change. Red 0, green 60, blue 0
// gives "RGB(0, 60, 0)", then 60 * 256 = 15360, then "&H003C00".
void RefreshColourPicker()
{
    for (int index = 0; index < std::ssize(kChannels); ++index) {
        const int value = g_colour.*kChannels[index].value;
        (kFirstSlider + index).SetValue(value);
        (kFirstSliderLabel + index).SetText(kChannels[index].letter + std::to_string(value));
    }
    // The longest text, "RGB(255, 255, 255)", takes 18 characters and the closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%d, %d, %d)", g_colour.red, g_colour.green, g_colour.blue);
    kFirstField.SetText(text);
    (kFirstField + 1).SetText(std::to_string(g_colour.Rgb()));
    std::snprintf(text, sizeof text, "&H%06X", g_colour.Rgb());
    (kFirstField + 2).SetText(text);
    kSwatch.Redraw();
}

// Cancelling the dialog gives no value, and value_or then keeps the present colour.
void PickColour()
{
    g_colour = ui::AskColour(g_colour).value_or(g_colour);
    RefreshColourPicker();
}

void PaintSwatch(ui::Painter& painter)
{
    painter.Clear(g_colour);
    painter.OutlineRect(painter.Bounds(), {110, 110, 110});
}

ui::Item CreateSliderRow(int index)
{
    return ui::Row(
        {(kFirstSliderLabel + index).Create().Width(44), (kFirstSlider + index).Create(0, 255, 0).OnChange([index] {
             // The slider runs from 0 to 255, so the cast to a byte loses nothing.
             g_colour.*kChannels[index].value = static_cast<uint8_t>((kFirstSlider + index).Value());
             RefreshColourPicker();
         })});
}

ui::Item CreateFieldRow(int index)
{
    return ui::Row({(kFirstField + index).Create("", ui::FieldStyle::ReadOnly),
                    (kFirstCopyButton + index).Create(kCopyCaptions[index]).Width(104).OnClick([index] {
                        // Copies what the field shows, so the clipboard can't differ from the
                        // display.
                        ui::SetClipboardText((kFirstField + index).Text());
                        SetStatusText("Copied " + (kFirstField + index).Text());
                    })});
}

void CreateColourPicker()
{
    kWindow.Create("Quillon - Colour Picker", {380, 236}, ui::WindowStyle::Tool,
                   ui::Column({
                       ui::Row({ui::Column({CreateSliderRow(0), CreateSliderRow(1), CreateSliderRow(2)}).Grow(),
                                ui::Column({kSwatch.Create(PaintSwatch, {104, 48}).Width(104),
                                            kPick.Create("Pick...")
                                                .Width(104)
                                                .Tip("Choose from the system's colour box")
                                                .OnClick(PickColour)})}),
                       CreateFieldRow(0),
                       CreateFieldRow(1),
                       CreateFieldRow(2),
                       ui::Caption("Paste into the code, e.g. COLOUR RGB(0, 60, 0) or COLOUR 15360"),
                   }));
}

void ShowColourPicker()
{
    if (!kWindow.Exists())
        CreateColourPicker();
    // Needed on the first showing too, as the sliders are created at 0 and the fields empty.
    RefreshColourPicker();
    kWindow.Activate();
}

const ui::Feature kFeature({.start = [] { ui::OnCommand(ui::Command::ColourPicker, ShowColourPicker); }});

} // namespace
} // namespace host
