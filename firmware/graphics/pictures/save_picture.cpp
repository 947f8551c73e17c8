// SAVE IMAGE, SAVE PNG and the print-screen key.
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/pictures/data_file.h"
#include "firmware/graphics/pictures/encoders.h"
#include "firmware/graphics/pictures/picture_statements.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/clock.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/video/video.h"

#include <cstdio>
#include <cstring>

namespace fw {
namespace {

constexpr int kControlBackslash = 28; // stands in for the print-screen key on a terminal

struct PictureFormat {
    const char* keyword;
    const char* extension;
    const char* screen_shot_extension;
    void (*write)(int fnbr, const Rect& area, RowSource source);
};

// These are at namespace scope because SavePicture takes them by reference as template arguments,
// which needs static storage.
constexpr PictureFormat kBmp = {"IMAGE", ".bmp", ".BMP", WriteBmp};
constexpr PictureFormat kPng = {"PNG", ".png", ".PNG", WritePng};

// The colours as they are seen, that is after MAP.
void SaveImageRow(const Rect& row, uint8_t* pixels)
{
    routinechecks();
    ReadRect(row, pixels);
    for (int x = 0; x < row.Width(); ++x)
        StorePixel(pixels, x, ShownColour(LoadPixel(pixels, x)));
    // MapRGB replaces the colours only when its table is valid and the display is read through one
    // of these two drivers; otherwise the row is done.
    if (!MapRGBValid || (ReadBuffer != kDriver16.read_buffer && ReadBuffer != kDriver2.read_buffer))
        return;
    for (int x = 0; x < row.Width(); ++x)
        StorePixel(pixels, x, MapRGB[RGB121(LoadPixel(pixels, x))]);
}

bool SaveArea(const PictureFormat& format, char* name, const Rect& area)
{
    // The cursor must be off the display before its pixels are read, and stays suspended until the
    // last row is written.
    CursorHide();
    CursorSuspend = true;
    const bool saved = WithDataFile(name, format.extension, FileMode::Output,
                                    [&](int fnbr) { format.write(fnbr, area, SaveImageRow); });
    CursorSuspend = false;
    return saved;
}

// file$ [, x, y, width, height]
template <const PictureFormat& kFormat>
void SavePicture(Text text)
{
    const Arguments args(text, 5);
    // Separators count as items: the name alone is 1, and all five arguments with their four
    // commas are 9. Nothing in between is accepted.
    if (args.items() != 1 && args.items() != 9)
        SyntaxError();
    if (!CanReadDisplay())
        error("SAVE $ not available on this display", kFormat.keyword);
    char* name = args.FileName(0);
    const auto x = static_cast<int>(args.Int(1, 0, HRes - 1, 0));
    const auto y = static_cast<int>(args.Int(2, 0, VRes - 1, 0));
    // The limits depend on the corner, so x and y are read first: with HRes 320 and x 100, the
    // width may be 1 to 220 and defaults to 220.
    const int64_t width = args.Int(3, 1, HRes - x, HRes - x);
    SaveArea(kFormat, name, Rect::OfSize(x, y, width, args.Int(4, 1, VRes - y, VRes - y)));
}

bool ScreenShotSave()
{
    constexpr int kMostInOneSecond = 100;
    const PictureFormat& format = kEdition.is_rp2350 && Option.PrintScreenFormat == 1 ? kPng : kBmp;
    int year, month, day, hour, minute, second;
    gettimefromepoch(&year, &month, &day, &hour, &minute, &second);
    char name[kMaxPathLength];
    const int stem = std::snprintf(name, sizeof name, "%c:/SCREEN_%04d%02d%02d_%02d%02d%02d",
                                   SDCardConfigured() ? 'B' : 'A', year, month, day, hour, minute, second);
    for (int repeat = 0; repeat < kMostInOneSecond; ++repeat) {
        // The first try has no suffix, later ones have _1 to _99. Each is written over the last
        // one at stem, and the extension is added anew.
        const int length = stem + (repeat == 0 ? 0 : std::snprintf(name + stem, sizeof name - stem, "_%d", repeat));
        std::strcpy(name + length, format.screen_shot_extension);
        // A positive result means that the name is taken, so the next is tried; 0 means that it is
        // free; a negative one gives up without saving.
        if (const int exists = ExistsFile(name); exists <= 0)
            return exists == 0 && SaveArea(format, name, DisplayArea());
    }
    return false;
}

} // namespace

bool SavePictureForm(Text text)
{
    // IMAGE and COMPRESSED IMAGE share one handler, so both write the same kind of file and name
    // IMAGE in the error message.
    static constexpr Subcommand kForms[] = {{"PNG", kEdition.is_rp2350 ? SavePicture<kPng> : nullptr},
                                            {"IMAGE", SavePicture<kBmp>},
                                            {"COMPRESSED IMAGE", SavePicture<kBmp>}};
    return TrySubcommand(text, kForms);
}

bool PrtScrTakeKey(int key)
{
    if (key != kKeyPrintScreen && key != kControlBackslash)
        return false;
    // This only leaves a request; PrintScreenNow does the saving.
    PrintScreenPending = true;
    IntSignal();
    return true;
}

void PrintScreenNow()
{
    // Cleared first, so that a key taken during the saving counts as a new request.
    PrintScreenPending = false;
    // The program must still find its own last error afterwards, whatever ScreenShot leaves in
    // these two.
    const int number = KXerrno;
    char message[kErrorMessageSize];
    std::memcpy(message, KXErrMsg, sizeof message);
    ScreenShot();
    KXerrno = number;
    std::memcpy(KXErrMsg, message, sizeof message);
}

// It may come in the middle of a statement, so it frees its own temporary memory and no other.
void ScreenShot()
{
    if (!CanReadDisplay())
        return;
    // The higher level sets apart the memory that ScreenShotSave takes, so ClearTempMemory has to
    // run before the level goes down again.
    ++g_LocalIndex;
    FileTry(ScreenShotSave);
    ClearTempMemory();
    --g_LocalIndex;
}

} // namespace fw
