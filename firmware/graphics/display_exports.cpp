// What the host shows of the display: the picture of the video output, of a panel that the firmware draws in its
// own memory, or of the SPI panels that the chip's panel controllers decode.
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/display/panel_decoder.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/rgb222_display.h"
#include "firmware/video/refresh_servant.h"
#include "firmware/video/video.h"

using namespace fw;

namespace {

void Report(int* destination, int value)
{
    // Lets a caller pass null for a value it does not want.
    if (destination)
        *destination = value;
}

} // namespace

// On the decoded SPI path the result is 1 with a picture, -1 when a panel is decoded but has had
// no writes or has no size, and 0 when none is decoded. Without a picture all three values are
// reported as 0.
int qln_display_info(int* w, int* h, int* changes)
{
    if constexpr (kEdition.has_video)
        return VideoDisplayInfo(w, h, changes);
    if (kEdition.has_buffered_panels && IsRgb222Display(Option.DISPLAY_TYPE))
        return Rgb222DisplayInfo(w, h, changes);
    if (kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE))
        return PanelPictureInfo(w, h, changes);
    const bool is_decoded = SpiPanel().decoded;
    const int writes = DecodedPanelWrites();
    const Rect picture = DisplayArea();
    const bool has_picture = is_decoded && writes != 0 && !picture.IsEmpty();
    Report(w, has_picture ? picture.Width() : 0);
    Report(h, has_picture ? picture.Height() : 0);
    Report(changes, has_picture ? writes : 0);
    return has_picture ? 1 : is_decoded ? -1 : 0;
}

// Returns the number of pixels stored. On the SPI path it is all or nothing: a 320 by 240 picture
// needs `max` of at least 76800, and anything less returns 0 with `px` untouched.
int qln_display_frame_panel(int panel, uint32_t* px, int max)
{
    if constexpr (kEdition.has_video)
        return VideoDisplayFrame(panel, px, max);
    if (kEdition.has_buffered_panels && IsRgb222Display(Option.DISPLAY_TYPE))
        return panel == 0 ? Rgb222DisplayFrame(px, max) : 0;
    if (kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE))
        return panel == 0 ? PanelPictureFrame(px, max) : 0;
    const Rect picture = DisplayArea();
    if (panel < 0 || panel >= DecodedPanelCount() || !SpiPanel().decoded || picture.IsEmpty() ||
        max < picture.PixelCount() || !px)
        return 0;
    // The picture need not start at the origin of the decoded memory; its start depends on the
    // panel type and the orientation.
    const Point offset = WindowOffset(Option.DISPLAY_TYPE, Option.DISPLAY_ORIENTATION);
    CopyDecodedPicture(panel, offset.x, offset.y, picture.Width(), picture.Height(), px);
    return picture.PixelCount();
}

int qln_display_frame(uint32_t* px, int max)
{
    return qln_display_frame_panel(0, px, max);
}

const char* qln_display_loop()
{
    if constexpr (kEdition.has_video)
        return VideoDisplayLoop();
    // Both results are literals, so they stay valid and the caller must not free them.
    return SpiPanel().decoded ? "SPI LCD" : "";
}
