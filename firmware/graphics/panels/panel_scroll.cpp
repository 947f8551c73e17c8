/*
 * Scrolls either by copying rows through a scratch buffer or by changing the controller's start
 * row, ScrollStart, which is sent as a high and a low byte.
 */
#include "firmware/graphics/panels/panel_scroll.h"

#include "firmware/graphics/panels/parallel_bus.h"
#include "firmware/graphics/panels/spi_panel.h"
#include "firmware/graphics/scratch.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

void SendScrollStart()
{
    const CommandPort& port = IsParallelPanel(Option.DISPLAY_TYPE) ? kParallelPort : kSpiPanelPort;
    port.Send(kSetScrollStart, {ScrollStart >> 8, ScrollStart});
}

} // namespace

int ScrollStart;

void ScrollLCDSPI(int lines)
{
    if (lines == 0)
        return;
    const int distance = std::min<int>(std::abs(lines), VRes);
    const std::span<uint8_t> row = TakeScratch<uint8_t>(HRes * kBytesPerPixel);
    // Rows are copied towards the side they move to, so each is read before it is overwritten.
    // With VRes 320 and lines -16, row 319 takes row 303 first, and rows 0 to 15 are filled.
    for (int done = 0; done < VRes - distance; ++done) {
        const int y = lines > 0 ? done : VRes - 1 - done;
        ReadBLITBuffer(0, y + lines, HRes - 1, y + lines, row.data());
        DrawBLITBuffer(0, y, HRes - 1, y, row.data());
    }
    ReleaseScratch(row);
    FillRect(Rect::OfSize(0, lines > 0 ? VRes - distance : 0, HRes, distance), gui_bcolour);
}

void MoveScrollStart(int rows, int height)
{
    if (height > 0)
        ScrollStart = (ScrollStart + rows % height + height) % height;
    SendScrollStart();
}

void ResetPanelScroll()
{
    if (ScrollStart == 0)
        return;
    ScrollStart = 0;
    SendScrollStart();
}

} // namespace fw
