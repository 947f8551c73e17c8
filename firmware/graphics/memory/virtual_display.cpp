// The two displays that need no panel: an image in memory, and subroutines of the running program.
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/options/option_record.h"

#include <cstdio>

namespace fw {
namespace {

// Runs the call as a line of its own, one level deeper, in the middle of the drawing statement.
template <typename... Values>
void CallUserSub(const char* name, const char* argument_format, Values... values)
{
    // Looked up first, so that a missing subroutine is reported by its name before anything is
    // built or run.
    if (FindSubFun(AsText(name), false) < 0)
        error("$ not defined", name);
    char line[kLineBufferSize];
    const int length = std::snprintf(line, sizeof line, "%s ", name);
    // Continues where the name and its blank ended. A rectangle from 0,0 to 9,9 in colour 255
    // becomes "KX.USER_RECTANGLE 0,0,9,9,255".
    std::snprintf(line + length, sizeof line - length, argument_format, values...);
    TokenBuffer tokens;
    const Text call = TokeniseStatements(line, tokens);

    // Running the call moves the interpreter's position, so both pointers are kept and put back;
    // without them the program could not go on after the drawing statement. The line and token
    // buffers are locals, so a subroutine that draws again gets its own pair.
    const Text interrupted_line = CurrentLinePtr;
    const Text continuation = nextstmt;
    ++g_LocalIndex;
    ExecuteProgram(call);
    --g_LocalIndex;
    CurrentLinePtr = interrupted_line;
    nextstmt = continuation;
    g_TempMemoryIsChanged = true;
}

void DrawRectangleUser(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    CallUserSub("KX.USER_RECTANGLE", "%d,%d,%d,%d,%d", area.left, area.top, area.right, area.bottom, colour);
}

// The program reads the bits with PEEK.
void DrawBitmapUser(int x, int y, int width, int height, int scale, int foreground, int background, const uint8_t* bits)
{
    // The bitmap itself is not copied into the line: only its address goes over, in hexadecimal,
    // as the last argument.
    CallUserSub("KX.USER_BITMAP", "%d,%d,%d,%d,%d,%d,%d,&H%X", x, y, width, height, scale, foreground, background,
                AddressOf(bits));
}

void DrawBufferUser(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    // Each pixel is drawn as a rectangle of one by one.
    ForEachPixelOf(area, [&](int x, int y) { DrawRectangle(x, y, x, y, LoadPixel(pixels, area.IndexOf(x, y))); });
}

} // namespace

void ConfigDisplayVirtual(const uint8_t* text)
{
    const Arguments args(text, 7);
    // A name that matches neither type leaves the options untouched.
    for (const DisplayType type : {kVirtualM, kVirtualC}) {
        if (args.Is(0, DetailsOf(type).name)) {
            DISPLAY_TYPE = Option.DISPLAY_TYPE = type;
            Option.DISPLAY_ORIENTATION = kLandscape;
        }
    }
}

void InitDisplayVirtual()
{
    const int type = Option.DISPLAY_TYPE;
    if (!IsVirtualDisplay(type))
        return;
    SetPanelSize(DetailsOf(type).width, DetailsOf(type).height);
    // kVirtualM gets the driver kDriver2, the other virtual type kDriver16.
    InstallDisplayDriver(type == kVirtualM ? kDriver2 : kDriver16);
    // Drawing is pointed at the frame buffer before the display is reset.
    WriteBuf = FRAMEBUFFER;
    ResetDisplay();
}

void InitDisplayUser(int width, int height)
{
    Option.DISPLAY_TYPE = kUserDisplay;
    Option.DISPLAY_ORIENTATION = kLandscape;
    SetPanelSize(width, height);
    // No read entry is given, since the program's subroutines only draw and hand no pixels back.
    InstallDisplayDriver({.draw_pixel = DrawPixelNormal,
                          .draw_rectangle = DrawRectangleUser,
                          .draw_bitmap = DrawBitmapUser,
                          .draw_buffer = DrawBufferUser});
}

} // namespace fw
