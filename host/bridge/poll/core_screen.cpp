// The core's screen, copied into the host's Display picture from the 60 ms timer, at most once in 33 ms and only
// when the core has drawn a new frame.
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/panel_images.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/window.h"
#include "platform/clock.h"

#include <memory>

namespace host {
namespace {

constexpr int64_t kFramePeriodMs = 33;
constexpr int kWidestScreen = 1280;
constexpr int kTallestScreen = 768;
constexpr int kFrameCapacity = 0xF0000; // pixels: the largest screen of any edition

struct ScreenMirror {
    std::unique_ptr<uint32_t[]> frame; // taken at the first frame and kept
    int64_t last_copy_ms = 0;
    int last_frame_number = -1;
};

ScreenMirror g_mirror;

bool IsWanted()
{
    return g_CoreRunning && g_CoreApi.qln_display_info && g_CoreApi.qln_display_frame &&
           (g_CoreRunActive || g_BadgeShowsCore) && ui::Window(ui::HostWindowId::Display).IsShown();
}

// The core draws 0xFFRRGGBB; the host's pictures hold 0xRRGGBB.
void CopyFrame(Picture& picture, int count)
{
    const std::span<Pixel> pixels = picture.Pixels();
    const size_t shown = std::min<size_t>(pixels.size(), count);
    for (size_t i = 0; i < shown; ++i)
        pixels[i] = g_mirror.frame[i] & 0xFFFFFF;
}

void MirrorPanels(int width, int height)
{
    if (g_PanelImages.panels.size() < 2 || !g_CoreApi.qln_display_frame_panel)
        return;
    const Picture& first = g_PanelImages.panels.front().image;
    if (!first.Exists() || first.Width() != width || first.Height() != height)
        FreePanelImages();
    for (size_t i = 0; i < g_PanelImages.panels.size(); ++i) {
        Picture& image = g_PanelImages.panels[i].image;
        if (!image.Exists())
            continue;
        const int count = g_CoreApi.qln_display_frame_panel(int(i), g_mirror.frame.get(), kFrameCapacity);
        if (count >= width * height)
            CopyFrame(image, count);
    }
    g_PanelImages.SelectedMask = ActivePanelCsMask();
}

void MirrorCoreScreen()
{
    if (!IsWanted())
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    if (now - g_mirror.last_copy_ms < kFramePeriodMs)
        return;
    g_mirror.last_copy_ms = now;

    int width = 0, height = 0, frame_number = 0;
    if (g_CoreApi.qln_display_info(&width, &height, &frame_number) != 1 || width < 1 || width > kWidestScreen ||
        height < 1 || height > kTallestScreen || frame_number == g_mirror.last_frame_number)
        return;
    g_mirror.last_frame_number = frame_number;

    if (!g_mirror.frame)
        g_mirror.frame = std::make_unique<uint32_t[]>(kFrameCapacity);
    const int count = g_CoreApi.qln_display_frame(g_mirror.frame.get(), kFrameCapacity);
    if (count < width * height)
        return;

    SetupMirroredDisplay(width, height);
    CopyFrame(PictureOf(Surface::Display), count);
    MirrorPanels(width, height);
    g_DisplayState.RefreshNeeded = true;
}

// A new run or a new library may start again from frame 0.
void ForgetLastFrame()
{
    g_mirror.last_frame_number = -1;
}

const CoreStep kNewRun{CoreMoment::RunStart, ForgetLastFrame};
const CoreStep kNewCore{CoreMoment::Unloaded, ForgetLastFrame};
const ui::Feature kFeature({.start = [] { ui::OnTick(ui::FastTick::CoreScreen, MirrorCoreScreen); }});

} // namespace
} // namespace host
