/*
 * Keeps one text cell of the editor screen painted red on white under the pointer and turns newly
 * pressed buttons into events. Each poll works out the cell from the mouse position; when the cell
 * has changed, the old tiles get their saved colours back before the new ones are saved and
 * painted. One static record holds the painted cell with its colours, and a byte holds the last
 * button state. HideEditorMouse must run before other code rewrites the tile colours, or the next
 * restore puts stale ones back.
 */
#include "firmware/storage/editor/editor_mouse.h"

#include <algorithm>

#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/video/video_memory.h"

namespace fw {

namespace {

constexpr int kMouseChannel = 2;
constexpr int kTileWidth = 8;
constexpr int kMostTiles = 16; // a cell of the largest font covers at most this many tiles

constexpr int kRed = 0xFF0000;

struct ShownCell {
    bool shown = false;
    int column = 0, row = 0;
    int first_tile_x = 0, first_tile_y = 0, tiles_x = 0, tiles_y = 0;
    uint16_t foreground[kMostTiles]{}, background[kMostTiles]{};
};
constinit ShownCell shown{};
constinit uint8_t last_buttons = 0;

bool MouseCellsApply()
{
    const bool has_tiles = HasWideTiles() ? tilefcols != nullptr : tilefcols_w != nullptr;
    return DISPLAY_TYPE == kMode1 && gui_font_width > 0 && gui_font_height > 0 && ytileheight > 0 && has_tiles;
}

// The tile colours under a cell, saved or put back in the form the resolution keeps them.
void CopyTiles(bool save)
{
    // Saving and restoring walk the tiles in the same row order, so slot n belongs to the same
    // tile both times.
    int n = 0;
    for (int ty = shown.first_tile_y; ty < shown.first_tile_y + shown.tiles_y; ++ty) {
        for (int tx = shown.first_tile_x; tx < shown.first_tile_x + shown.tiles_x; ++tx, ++n) {
            const int index = ty * X_TILE + tx;
            if (HasWideTiles()) {
                if (save) {
                    shown.foreground[n] = tilefcols[index];
                    shown.background[n] = tilebcols[index];
                } else {
                    tilefcols[index] = shown.foreground[n];
                    tilebcols[index] = shown.background[n];
                }
            } else if (save) {
                shown.foreground[n] = tilefcols_w[index];
                shown.background[n] = tilebcols_w[index];
            } else {
                tilefcols_w[index] = uint8_t(shown.foreground[n]);
                tilebcols_w[index] = uint8_t(shown.background[n]);
            }
        }
    }
}

void Show(int column, int row)
{
    const int left = column * gui_font_width, top = row * gui_font_height;
    ShownCell cell{};
    cell.column = column;
    cell.row = row;
    cell.first_tile_x = left / kTileWidth;
    cell.first_tile_y = top / ytileheight;
    // The cell's last pixel decides its end tile: a font 10 wide at column 1 covers pixels 10 to
    // 19, which touch tiles 1 and 2, so tiles_x = (19 / 8 + 1) - 1 = 2. The cell is cut at the
    // screen's edge.
    cell.tiles_x = std::min((left + gui_font_width - 1) / kTileWidth + 1, X_TILE) - cell.first_tile_x;
    cell.tiles_y = std::min((top + gui_font_height - 1) / ytileheight + 1, Y_TILE) - cell.first_tile_y;
    // A cell off the screen, or one with more tiles than the arrays hold, is not painted, and
    // shown.shown stays false.
    if (cell.tiles_x <= 0 || cell.tiles_y <= 0 || cell.tiles_x * cell.tiles_y > kMostTiles)
        return;
    shown = cell;
    CopyTiles(true);
    SetTiles(cell.first_tile_x, cell.first_tile_y, cell.tiles_x, cell.tiles_y, kRed, kWhite);
    shown.shown = true;
}

} // namespace

void HideEditorMouse()
{
    if (!shown.shown)
        return;
    CopyTiles(false);
    shown.shown = false;
}

EditorMouseEvent PollEditorMouse()
{
    if constexpr (!kEditorHasMouseCells)
        return {};
    if (!MouseCellsApply())
        return {};
    const ControllerRecord& mouse = nunstruct[kMouseChannel];
    const int column = mouse.x / gui_font_width, row = mouse.y / gui_font_height;
    if (!shown.shown || column != shown.column || row != shown.row) {
        HideEditorMouse();
        Show(column, row);
    }
    // Only bits that were clear at the last poll count: 3 after 1 gives 2, a right press, while a
    // held button reports nothing more.
    const uint8_t pressed = uint8_t(mouse.buttons & ~last_buttons);
    last_buttons = uint8_t(mouse.buttons);
    if (pressed & 1)
        return {EditorMouseEvent::Kind::Left, column, row};
    if (pressed & 2)
        return {EditorMouseEvent::Kind::Right};
    if (pressed & 4)
        return {EditorMouseEvent::Kind::Middle};
    return {};
}

} // namespace fw
