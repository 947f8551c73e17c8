/*
 * Holds the entries through which all drawing reaches the current surface, with the sizes and
 * colours that go with them. Installing a driver records it and puts it to use; `UseDisplayDriver`
 * alone swaps the entries, so the recorded driver remains available for switching back. For
 * buffered panels, `MarkChanged` widens one rectangle until `TakeChangedArea` hands it over and
 * starts again.
 */
#include "firmware/graphics/display.h"

#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/panels/mono_panel.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/errors.h"
#include "firmware/usb/usb.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/video/video.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Inside out on purpose: the minimum and maximum with a first area of {10, 20, 30, 40} give
// exactly that area. This relies on coordinates below 2000.
constexpr Rect kNothingChanged = {2000, 2000, -1, -1};

constinit DisplayDriver installed_driver;

void SetChangedArea(const Rect& area)
{
    low_x = static_cast<int16_t>(area.left);
    low_y = static_cast<int16_t>(area.top);
    high_x = static_cast<int16_t>(area.right);
    high_y = static_cast<int16_t>(area.bottom);
}

} // namespace

constinit PixelEntry DrawPixel = EntryNotSet;
constinit RectangleEntry DrawRectangle = EntryNotSet;
constinit BitmapEntry DrawBitmap = EntryNotSet;
constinit ScrollEntry ScrollLCD = EntryNotSet;
constinit WriteEntry DrawBuffer = EntryNotSet;
constinit ReadEntry ReadBuffer = EntryNotSet;
constinit WriteEntry DrawBLITBuffer = EntryNotSet;
constinit ReadEntry ReadBLITBuffer = EntryNotSet;
constinit FastWriteEntry DrawBufferFast = EntryNotSet;
constinit ReadEntry ReadBufferFast = EntryNotSet;

int DISPLAY_TYPE;
int16_t HRes, VRes;
int16_t DisplayHRes, DisplayVRes;
int gui_fcolour, gui_bcolour;
int last_fcolour, last_bcolour;
int PromptFC, PromptBC;

int16_t low_x = kNothingChanged.left, low_y = kNothingChanged.top;
int16_t high_x = kNothingChanged.right, high_y = kNothingChanged.bottom;

void DisplayNotSet()
{
    error("Display not configured");
}

void DrawPixelNormal(int x, int y, int colour)
{
    // Without this test the driver's clamping would move an outside pixel onto the edge.
    if (DisplayArea().Contains(x, y))
        DrawRectangle(x, y, x, y, colour);
}

void InstallDisplayDriver(const DisplayDriver& driver)
{
    installed_driver = driver;
    if constexpr (kEdition.has_panels)
        DISPLAY_TYPE = Option.DISPLAY_TYPE;
    UseDisplayDriver(driver);
}

const DisplayDriver& InstalledDisplayDriver()
{
    return installed_driver;
}

void UseDisplayDriver(const DisplayDriver& driver)
{
    DrawPixel = driver.draw_pixel;
    DrawRectangle = driver.draw_rectangle;
    DrawBitmap = driver.draw_bitmap;
    ScrollLCD = driver.scroll;
    DrawBuffer = driver.draw_buffer;
    ReadBuffer = driver.read_buffer;
    DrawBLITBuffer = driver.draw_blit_buffer;
    ReadBLITBuffer = driver.read_blit_buffer;
    DrawBufferFast = driver.draw_buffer_fast;
    ReadBufferFast = driver.read_buffer_fast;
}

int GetPixel(int x, int y)
{
    // Zeroed, so a read that writes nothing gives black.
    uint8_t pixel[kBytesPerPixel] = {};
    ReadBuffer(x, y, x, y, pixel);
    return LoadPixel(pixel);
}

void SetPanelSize(int width, int height)
{
    DisplayHRes = static_cast<int16_t>(width);
    DisplayVRes = static_cast<int16_t>(height);
    // Odd orientations are landscape. A 320 by 240 panel in orientation 2 gets `HRes` 240 and
    // `VRes` 320.
    const bool is_landscape = Option.DISPLAY_ORIENTATION % 2 != 0;
    HRes = is_landscape ? DisplayHRes : DisplayVRes;
    VRes = is_landscape ? DisplayVRes : DisplayHRes;
}

int ConsoleAreaHeight()
{
    // `OptionVResreserved` is a percentage: 25 of 320 rows leaves 240. More than 100 gives 0, not
    // a negative height.
    return std::max(VRes - VRes * OptionVResreserved / 100, 0);
}

void CheckDisplay()
{
    if (Option.DISPLAY_TYPE == kNoDisplay)
        DisplayNotSet();
}

void CheckDisplayCanBeRead()
{
    // Asks the entries in force, so the answer can change while a frame buffer's driver is in use.
    if (!CanReadDisplay())
        StandardError(Err::InvalidOnDisplay);
}

void ClearScreen(int colour)
{
    if (Option.DISPLAY_TYPE == kNoDisplay || DisplayArea().IsEmpty())
        return;
    if constexpr (kEdition.has_video)
        ClearVideoScreen(colour);
    else
        FillRect(DisplayArea(), colour);
    // A program's keyboard goes with the screen; the prompt's is drawn again.
    if constexpr (kEdition.has_on_screen_keyboard) {
        if (OSK_IsProgramActive())
            OSK_DropState();
        else if (OSK_IsActive())
            OSK_DrawAll();
    }
}

void ResetDisplay()
{
    if constexpr (kEdition.has_video)
        InstallVideoMode();
    SetFont(Option.DefaultFont);
    PromptFont = Option.DefaultFont;
    gui_fcolour = PromptFC = Option.DefaultFC;
    gui_bcolour = PromptBC = Option.DefaultBC;
    ResetGUI();
}

void ScrollDisplay(int lines)
{
    // Hidden first, or the pointer's image would move with the scrolled pixels.
    CursorHide();
    ScrollLCD(lines);
}

void MarkChanged(const Rect& area)
{
    // An empty area must be left out, as its corners would still stretch the bounds.
    if (!area.IsEmpty()) {
        SetChangedArea({std::min<int>(low_x, area.left), std::min<int>(low_y, area.top),
                        std::max<int>(high_x, area.right), std::max<int>(high_y, area.bottom)});
    }
}

Rect TakeChangedArea(const Rect& limits)
{
    const Rect area = Rect{low_x, low_y, high_x, high_y}.ClippedTo(limits);
    // Empties the whole record, including whatever lay outside `limits`; that part is not reported
    // later.
    SetChangedArea(kNothingChanged);
    return area;
}

void Display_Refresh()
{
    if constexpr (kEdition.has_panels) {
        if (IsMonoPanel(Option.DISPLAY_TYPE))
            RefreshMonoPanel();
    }
}

void AutoRefresh()
{
    if (Option.Refresh)
        Display_Refresh();
}

} // namespace fw
