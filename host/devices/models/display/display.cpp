/*
 * Sets up the simulated screen and owns its three pictures: display, framebuffer and layer.
 * SetupDisplayPanel looks a name up in the panel table, fills g_DisplayState from it and then has
 * MakePictures build everything that depends on the size. Pictures are exchanged through Replace,
 * which counts a generation up so that a SurfaceHandle can tell that its picture has gone. Drawing
 * goes to the surface in DrawTarget, and a merge, asked for directly or repeated by
 * ServiceFramebufferMerge, brings framebuffer and layer onto the display.
 */
#include "host/devices/models/display/display.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/panel_images.h"
#include "host/devices/models/display/pointer.h"

namespace host {
namespace {

constexpr std::string_view kVideoModePrefix = "VGA_";

// clang-format off
constexpr PanelType kPanelTypes[] = {
    {"ILI9341", 320, 240},          {"ILI9488", 480, 320},           {"ILI9481", 480, 320},
    {"ILI9486", 480, 320},          {"ILI9163", 128, 128},           {"ST7735", 160, 128},
    {"ST7735S", 160, 80},           {"ST7789", 240, 240},            {"ST7789_135", 240, 135},
    {"ST7789_320", 320, 240},       {"GC9A01", 240, 240},            {"SSD1306I2C", 128, 64, true},
    {"SSD1306I2C32", 128, 32, true}, {"SSD1306SPI", 128, 64, true},  {"ST7920", 128, 64, true},
    {"N5110", 84, 48, true},        {"SSD1963_4", 480, 272},         {"SSD1963_5", 800, 480},
    {"SSD1963_7", 800, 480},        {"ST7365P", 320, 320},           {"VIRTUAL_C", 320, 240},
    {"VIRTUAL_M", 320, 240, true},  {"VGA_1", 640, 480, true},       {"VGA_2", 320, 240},
    {"VGA_3", 640, 480},            {"VGA_4", 320, 240},             {"VGA_5", 320, 240},
};
// clang-format on

struct HeldPicture {
    Picture picture;
    // Starts at 1, so that a default SurfaceHandle, whose generation is 0, does not match a
    // picture.
    unsigned generation = 1;
};

HeldPicture& Held(Surface surface)
{
    // Indexed by the order of the Surface enumerators; a new surface needs a larger array.
    static std::array<HeldPicture, 3> pictures;
    return pictures[static_cast<int>(surface)];
}

void Replace(Surface surface, Picture picture)
{
    Held(surface).picture = std::move(picture);
    ++Held(surface).generation;
}

std::string NormalOrientation(std::string_view typed)
{
    const std::string text = common::UpperCase(common::Trim(typed));
    if (text.empty() || text.starts_with('L'))
        return "LANDSCAPE";
    if (text.starts_with('P'))
        return "PORTRAIT";
    // Full names such as RPORTRAIT pass through here. So does unknown text, which
    // SetupDisplayPanel then treats as landscape unless it ends with PORTRAIT.
    return text == "RL" ? "RLANDSCAPE" : text == "RP" ? "RPORTRAIT" : text;
}

// The modes with more colours have fewer pixels.
void TakeHdmiSize(DisplayState& display)
{
    const std::vector<std::string> sides = common::Split(g_BoardOptions.video_mode, 'X');
    // Text that is not a number reads as 0 and is raised to the lower limit.
    const int width = std::clamp(std::atoi(sides.front().c_str()), 320, 1280);
    const int height = std::clamp(std::atoi(sides.back().c_str()), 240, 768);
    const int mode = display.VideoMode;
    // At 1024 x 768, mode 1 keeps the full size, modes 2 and 5 get 256 x 192, and modes 3 and 4
    // get 512 x 384. At 640 x 480, modes 1 and 3 keep the full size and the others get 320 x 240.
    const int divisor = width >= 1024 ? (mode == 1                ? 1
                                         : mode == 2 || mode == 5 ? 4
                                                                  : 2)
                                      : (mode == 1 || mode == 3 ? 1 : 2);
    display.Width = width / divisor;
    display.Height = height / divisor;
}

int ZoomFor(int width, int height)
{
    constexpr int kTallestShown = 720;
    const int zoom = width <= 160 ? 4 : width <= 240 ? 3 : width <= 480 ? 2 : 1;
    // A 240 x 320 portrait panel starts at 3, but 320 * 3 = 960 is too tall, so it is shown at 2.
    return zoom > 1 && height * zoom > kTallestShown ? zoom - 1 : zoom;
}

void MakePictures()
{
    // Closing also moves DrawTarget back to the display and stops the automatic merge, so neither
    // carries over to the new screen.
    CloseFramebufferImages();
    Replace(Surface::Display, Picture(g_DisplayState.Width, g_DisplayState.Height));
    g_TouchTestMode = false;
    // The panel images take the new size and the selection is cleared before the pins are read
    // again. Otherwise the new display would first be copied into the panels picked before.
    FreePanelImages();
    UpdateActivePanelsByCs();
    g_DisplayState.RefreshNeeded = true;
}

} // namespace

std::span<const PanelType> PanelTypes()
{
    return kPanelTypes;
}

const PanelType* FindPanelType(std::string_view upper_case_name)
{
    // The match is exact, so callers pass the name trimmed and in upper case. The result points
    // into the constant table and stays valid.
    const auto found = std::ranges::find(kPanelTypes, upper_case_name, &PanelType::name);
    return found == std::end(kPanelTypes) ? nullptr : found;
}

void SetupDisplayPanel(std::string_view name, std::string_view orientation)
{
    // Name and orientation are both read before the options are written below, because
    // TakeDisplayBackFromCore passes in those same options.
    const PanelType* known = FindPanelType(common::UpperCase(common::Trim(name)));
    // An unknown name gives a blank entry: width 0, which means no display, and video mode 0.
    const PanelType panel = known ? *known : PanelType{};

    DisplayState& display = g_DisplayState;
    display.Orientation = NormalOrientation(orientation);
    display.PanelName = panel.name;
    g_BoardOptions.lcd_panel = display.PanelName;
    g_BoardOptions.lcd_orientation = display.Orientation;
    display.Width = panel.width;
    display.Height = panel.height;
    display.Monochrome = panel.monochrome;
    display.CoreMirrored = false;
    // The mode is the last character of the name, so "VGA_3" gives 3. The prefix test also keeps
    // back() from being called on an empty name.
    display.VideoMode = panel.name.starts_with(kVideoModePrefix) ? panel.name.back() - '0' : 0;
    if (display.VideoMode != 0 && g_Board.hdmi)
        TakeHdmiSize(display);
    // This holds for RPORTRAIT too. The swap comes before the zoom and the cell grid, which both
    // depend on the final sides.
    if (display.Orientation.ends_with("PORTRAIT"))
        std::swap(display.Width, display.Height);
    display.Zoom = ZoomFor(display.Width, display.Height);

    if (display.VideoMode != 0)
        InitVideoModePalette();
    MakePictures();
}

void SetupMirroredDisplay(int width, int height)
{
    DisplayState& display = g_DisplayState;
    // Set before MakePictures, so that picking a panel by its pin does not draw that panel over
    // the core's picture.
    display.CoreMirrored = true;
    if (display.Width == width && display.Height == height)
        return;
    display.Width = width;
    display.Height = height;
    display.Zoom = 1;
    MakePictures();
}

void TakeDisplayBackFromCore()
{
    // The core's size and zoom have replaced the panel's, so the panel is set up afresh from the
    // board's options, and its pictures start black.
    if (g_DisplayState.CoreMirrored)
        SetupDisplayPanel(g_BoardOptions.lcd_panel, g_BoardOptions.lcd_orientation);
}

std::string DisplayStatusText()
{
    const DisplayState& display = g_DisplayState;
    if (display.Width == 0)
        return "No panel: choose one here or use OPTION LCDPANEL";
    return display.PanelName + "  " + std::to_string(display.Width) + " x " + std::to_string(display.Height) +
           (display.Monochrome ? "  (monochrome)" : "") + "   shown x" + std::to_string(display.Zoom);
}

Picture& PictureOf(Surface surface)
{
    return Held(surface).picture;
}

Picture& DrawingPicture()
{
    g_DisplayState.RefreshNeeded = true;
    return PictureOf(g_DisplayState.DrawTarget);
}

std::optional<Surface> BufferImageForLetter(std::string_view letter)
{
    if (letter == "N")
        return Surface::Display;
    if (letter == "F" || letter == "2")
        return Surface::Framebuffer;
    if (letter == "L" || letter == "T")
        return Surface::Layer;
    return std::nullopt;
}

SurfaceHandle::SurfaceHandle(Surface surface) : surface_(surface), generation_(Held(surface).generation) {}

Picture* SurfaceHandle::Get() const
{
    // A handle taken while the surface was closed still matches, and gives a picture that does not
    // exist; callers may need to test Exists() as well as null.
    return Held(surface_).generation == generation_ ? &PictureOf(surface_) : nullptr;
}

void CreateFramebufferImage(Surface surface, Pixel colour)
{
    if (!PictureOf(surface).Exists())
        Replace(surface, Picture(g_DisplayState.Width, g_DisplayState.Height, colour));
}

void CloseFramebufferImage(Surface surface)
{
    Replace(surface, {});
    if (g_DisplayState.DrawTarget == surface)
        g_DisplayState.DrawTarget = Surface::Display;
    // Closing either surface ends the merge, since it draws from both.
    g_FramebufferMerge.on = false;
}

void CloseFramebufferImages()
{
    CloseFramebufferImage(Surface::Framebuffer);
    CloseFramebufferImage(Surface::Layer);
}

void MergeFramebufferToDisplay(int64_t colour)
{
    Picture& display = PictureOf(Surface::Display);
    display.Draw(PictureOf(Surface::Framebuffer), 0, 0);
    // The key is converted just as drawn colours are, or it would not match the stored pixels: in
    // mode 4 a white key must be 0xF8F8F8.
    display.Compose(PictureOf(Surface::Layer), 0, 0, {}, [key = ColourToScreenRgb(colour)](Pixel& target, Pixel layer) {
        target = layer == key ? target : layer;
    });
    g_DisplayState.RefreshNeeded = true;
}

void ServiceFramebufferMerge(int64_t now_ms)
{
    FramebufferMerge& merge = g_FramebufferMerge;
    if (!merge.on || now_ms < merge.next_time)
        return;
    MergeFramebufferToDisplay(merge.colour);
    // Counted from now and not from the time it was due, so a late call does not cause a burst:
    // due at 100, called at 130 with an interval of 50, it next runs at 180.
    merge.next_time = now_ms + merge.interval_ms;
}

} // namespace host
