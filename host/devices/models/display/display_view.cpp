/*
 * Builds the pictures that the window shows, and maps window points back into panels.
 * BuildPanelView works on a copy of the display, so the palette and the backlight do not touch the
 * stored pixels. BuildPanelStrip lays the panel images side by side and may lower
 * g_DisplayState.Zoom to make them fit. The point mapping reads that same zoom, so it agrees with
 * the strip built last.
 */
#include "host/devices/models/display/display_view.h"

#include "common/graphics/fonts.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/panel_images.h"

#include <string>

namespace host {
namespace {

constexpr Pixel kStripBackground = 0x3C3C3C;
constexpr Pixel kPickedLabel = 0x00FF50;
constexpr Pixel kIdleLabel = 0xC8C8C8;
constexpr int kLabelIndent = 2;
constexpr int kLabelTop = 1;

// Keeps the panels' blocks sharp.
Picture Enlarged(const Picture& source, int zoom)
{
    if (zoom <= 1)
        return source;
    Picture large(source.Width() * zoom, source.Height() * zoom);
    std::span<Pixel> to = large.Pixels();
    for (int y = 0; y < large.Height(); ++y) {
        // The division repeats source pixels without blending: at zoom 3, columns 0 to 2 all show
        // source column 0.
        for (int x = 0; x < large.Width(); ++x)
            to[static_cast<size_t>(y) * large.Width() + x] = source.At(x / zoom, y / zoom);
    }
    return large;
}

// Blends black over every pixel, as a dimmed backlight looks.
void Dim(Picture& picture, int backlight)
{
    // Needs a backlight from 0 to 100. At 50, alpha is 127 and a channel of 200 becomes 200 * 128
    // / 255 = 100.
    const int alpha = (kFullBacklight - backlight) * 255 / kFullBacklight;
    for (Pixel& pixel : picture.Pixels()) {
        Pixel dimmed = 0;
        for (const int shift : {0, 8, 16})
            dimmed |= (pixel >> shift & 0xFF) * (255 - alpha) / 255 << shift;
        pixel = dimmed;
    }
}

// In the boards' first font, which covers the label's characters.
void DrawLabel(Picture& strip, int x, int y, std::string_view text, Pixel colour)
{
    const common::FontView font(common::kBuiltInFonts[0]);
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        // A character that the font lacks leaves a gap of one character's width.
        for (int row = 0; font.Has(code) && row < font.Height(); ++row) {
            for (int column = 0; column < font.Width(); ++column) {
                if (font.IsSet(code, column, row))
                    strip.Plot(x + column, y + row, colour);
            }
        }
        x += font.Width();
    }
}

std::string LabelOf(size_t index)
{
    const PanelImages& panels = g_PanelImages;
    std::string label = "CS GP" + std::to_string(panels.panels[index].cs_pin);
    if (panels.SelectedMask >> index & 1)
        label += " low: picked";
    if (index == panels.touch_panel)
        label += " + touch";
    // A mouse on the touch panel is not named, as that is where it goes by default.
    if (index == panels.mouse_panel && panels.mouse_panel != panels.touch_panel)
        label += " + mouse";
    return label;
}

bool MapIntoPanel(size_t panel, int& x, int& y)
{
    // Without a strip the point is already on the only panel, and no bounds are tested.
    if (g_PanelImages.panels.empty())
        return true;
    const int width = g_DisplayState.Width * g_DisplayState.Zoom;
    // With panels 320 wide at zoom 2, panel 1 starts at 648, so (700, 30) becomes (52, 12). Both
    // coordinates are changed even when the result is false.
    x -= static_cast<int>(panel) * (width + kPanelGap);
    y -= kPanelLabelHeight;
    return x >= 0 && x < width && y >= 0 && y < g_DisplayState.Height * g_DisplayState.Zoom;
}

} // namespace

int StripZoom(int count, int width, int zoom)
{
    // Three panels 320 wide at zoom 2 need 3 * 648 = 1944, so they drop to 1. The zoom goes no
    // lower, so a strip of many panels can still be wider than the limit.
    while (zoom >= 2 && count * (width * zoom + kPanelGap) > kWidestPanelStrip)
        --zoom;
    return zoom;
}

Picture BuildPanelView()
{
    Picture view = PictureOf(Surface::Display);
    if (!view.Exists())
        return view;
    // Comes before the dimming, because the palette lookup needs the stored default colours. A
    // picture from the core is left in its own colours.
    if (g_DisplayState.VideoMode != 0 && !g_DisplayState.CoreMirrored)
        QuantiseImageToMode(view);
    // A negative backlight counts as 0, since Dim would otherwise get a factor outside its range.
    if (g_DisplayState.Backlight < kFullBacklight)
        Dim(view, std::max(g_DisplayState.Backlight, 0));
    return view;
}

Picture BuildPanelStrip()
{
    DisplayState& display = g_DisplayState;
    const std::vector<PanelImages::Panel>& panels = g_PanelImages.panels;
    const int count = static_cast<int>(panels.size());
    // Written back for the point mapping. It can only fall here; setting the display up again
    // works it out anew.
    display.Zoom = StripZoom(count, display.Width, display.Zoom);
    const int panel_width = display.Width * display.Zoom;
    const int panel_height = display.Height * display.Zoom;

    // Needs at least one panel. Two panels of 320 x 240 at zoom 2 give 2 * 648 - 8 = 1288 by 480 +
    // 18 = 498.
    Picture strip(count * (panel_width + kPanelGap) - kPanelGap, panel_height + kPanelLabelHeight, kStripBackground);
    for (size_t i = 0; i < panels.size(); ++i) {
        const int left = static_cast<int>(i) * (panel_width + kPanelGap);
        // The images are shown as they stand, so recent drawing on a picked panel appears only
        // after CopyDisplayToActivePanels.
        if (panels[i].image.Exists())
            strip.Draw(Enlarged(panels[i].image, display.Zoom), left, kPanelLabelHeight);
        const bool picked = g_PanelImages.SelectedMask >> i & 1;
        DrawLabel(strip, left + kLabelIndent, kLabelTop, LabelOf(i), picked ? kPickedLabel : kIdleLabel);
    }
    return strip;
}

bool MapDisplayPointToPanel(int& x, int& y)
{
    return MapIntoPanel(g_PanelImages.mouse_panel, x, y);
}

bool MapDisplayPointToTouchPanel(int& x, int& y)
{
    return MapIntoPanel(g_PanelImages.touch_panel, x, y);
}

} // namespace host
