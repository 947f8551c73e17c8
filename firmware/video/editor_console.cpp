// The full-screen editor on the video console. A screen of fewer than 64 characters is too narrow for it, so the HDMI
// boards change to the tiled mode for the session, where every character cell has a colour of its own; mark mode
// there shows its range by recolouring the cells instead of drawing the text again.
#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/video.h"
#include "firmware/video/video_memory.h"

#include <algorithm>

namespace fw {
namespace {

constexpr int kNarrowestEditorColumns = 64;
constexpr int kWidestForFont1 = 1023;
constexpr uint8_t kFont1 = 0x01, kFont3 = 0x21;
constexpr int kTileWidth = 8;
constexpr int kMarkColour = 0x0000FF;

struct EditorScreen {
    bool entered = false;
    bool switched = false; // to the tiled mode, from another
    int display_type = 0;
    int16_t prompt_font = 0;
    int font = 0;
    int tile_height = 0;
};

constinit EditorScreen s_screen = {};

int EditorFont()
{
    return HRes <= kWidestForFont1 ? kFont1 : kFont3;
}

// The cells and the font agree, so that a character's colours are those of its cells.
bool IsColourCellScreen()
{
    return DISPLAY_TYPE == kMode1 && ytileheight == gui_font_height && gui_font_width % kTileWidth == 0;
}

void NewLine()
{
    CurrentX = 0;
    const int bottom = VRes - VRes * OptionVResreserved / 100;
    if (CurrentY + 2 * gui_font_height <= bottom) {
        CurrentY = static_cast<int16_t>(CurrentY + gui_font_height);
        return;
    }
    ScrollDisplay(CurrentY + 2 * gui_font_height - bottom);
    CurrentY = static_cast<int16_t>(bottom - gui_font_height);
}

} // namespace

void EnterEditorScreen()
{
    if constexpr (!kEdition.has_hdmi)
        return;
    s_screen = {true, false, DISPLAY_TYPE, PromptFont, gui_font, ytileheight};
    const bool narrow = gui_font_width > 0 && HRes / gui_font_width < kNarrowestEditorColumns;
    if (narrow && DISPLAY_TYPE != kMode1) {
        s_screen.switched = true;
        qln_fw_setmode(1, true);
        SetFont(EditorFont());
    } else if (narrow || (Option.ColourCode && DISPLAY_TYPE == kMode1 && gui_font_width % kTileWidth != 0)) {
        SetFont(EditorFont());
    }
    if (DISPLAY_TYPE != kMode1)
        return;
    std::fill_n(DisplayBuf, ScreenSize, uint8_t{0});
    mapreset();
    FitTilesToFont();
    if (!Option.ColourCode)
        FillTiles(0xFFFFFF, 0x000000);
}

void LeaveEditorScreen()
{
    if constexpr (!kEdition.has_hdmi)
        return;
    if (!s_screen.entered)
        return;
    s_screen.entered = false;
    if (s_screen.switched) {
        qln_fw_setmode(s_screen.display_type - kMode1 + 1, true);
    } else {
        ytileheight = s_screen.tile_height;
        ResetDisplay();
        ClearScreen(Option.DefaultBC);
    }
    SetFont(s_screen.font);
    PromptFont = s_screen.prompt_font;
    WaitForFrameStart(0);
    mapreset();
    if (DISPLAY_TYPE == kMode1)
        FillTiles(Option.DefaultFC, Option.DefaultBC);
}

bool DisplayPutClever(char character, bool reverse)
{
    if (!Option.ColourCode || !IsColourCellScreen())
        return false;
    const auto code = static_cast<uint8_t>(character);
    if (FontOf(gui_font).Has(code) && CurrentX + gui_font_width > HRes)
        NewLine();
    switch (character) {
    case '\b': CurrentX = static_cast<int16_t>(std::max(CurrentX - gui_font_width, 0)); return true;
    case '\t':
        do
            DisplayPutClever(' ', reverse);
        while ((CurrentX / gui_font_width) % Option.Tab != 0);
        return true;
    case '\r': CurrentX = 0; return true;
    case '\n': NewLine(); return true;
    default: break;
    }
    SetTiles(CurrentX / kTileWidth, CurrentY / gui_font_height, gui_font_width / kTileWidth, 1, kNoColour,
             reverse ? kMarkColour : Option.DefaultBC);
    CurrentX = static_cast<int16_t>(CurrentX + gui_font_width);
    return true;
}

} // namespace fw
