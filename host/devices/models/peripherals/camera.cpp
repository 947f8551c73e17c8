/*
 * Draws what the simulated camera sees and keeps its red box moving. RenderCameraScene steps the
 * box, then paints colour bars, a stretched picture or the test scene, with the box on top of the
 * last two. ScaleCameraImage renders into the shared capture picture at the camera's size, and
 * CaptureAsRgb565 converts whatever that picture holds, so a fresh frame needs the render first.
 * The size, scene, box and pictures are shared through g_CameraState.
 */
#include "host/devices/models/peripherals/camera.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr double kLongestBoxStepSeconds = 0.5;
constexpr Pixel kBoxColour = 0xDC1E1E;

// Nothing masks the parts, so each must be 0 to 255 or it spills into its neighbour. Rgb(255, 220,
// 80) gives 0xFFDC50.
constexpr Pixel Rgb(int red, int green, int blue)
{
    return Pixel(red) << 16 | Pixel(green) << 8 | Pixel(blue);
}

constexpr std::array<Pixel, 8> kColourBars = {
    Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(0, 255, 0),
    Rgb(255, 0, 255),   Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(0, 0, 0),
};

void DrawColourBars(Picture& image)
{
    const int width = image.Width();
    // The extra pixel of width closes the gaps that rounding down would leave, and the next bar
    // paints over any overlap. At width 100, bar 2 starts at 25 and bar 3 at 37, although width /
    // 8 is just 12.
    for (int bar = 0; bar < int(kColourBars.size()); ++bar)
        image.Fill({width * bar / 8, 0, width / 8 + 1, image.Height()}, kColourBars[bar]);
}

void FillCircle(Picture& image, int centre_x, int centre_y, int radius, Pixel colour)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy <= radius * radius)
                image.Plot(centre_x + dx, centre_y + dy, colour);
        }
    }
}

// Sky, sun, grass and a house. Every size is a whole-number share of the frame, so each camera size draws alike.
void DrawTestScene(Picture& image)
{
    const int w = image.Width();
    const int h = image.Height();
    const int sky = h * 6 / 10;
    for (int y = 0; y < sky; ++y)
        image.Fill({0, y, w, 1}, Rgb(90 + 100 * y / h, 150 + 80 * y / h, 235));
    image.Fill({0, sky, w, h - sky}, Rgb(70, 140, 60));
    FillCircle(image, w * 8 / 10, h * 2 / 10, h / 10 + 1, Rgb(255, 220, 80));
    // The house goes on after the grass because its walls reach below the skyline, from 36% to 66%
    // of the height. The door and the window lie on the walls, so they come last.
    image.Fill({w * 8 / 100, h * 28 / 100, w * 29 / 100, h * 8 / 100}, Rgb(150, 60, 50));
    image.Fill({w / 10, h * 36 / 100, w / 4, h * 30 / 100}, Rgb(200, 190, 175));
    image.Fill({w * 18 / 100, h * 50 / 100, w * 6 / 100 + 1, h * 16 / 100}, Rgb(90, 60, 40));
    image.Fill({w * 26 / 100, h * 42 / 100, w * 6 / 100 + 1, h * 8 / 100}, Rgb(120, 170, 230));
}

void DrawStretched(Picture& image, const Picture& source)
{
    const int w = image.Width();
    const int h = image.Height();
    for (int y = 0; y < h; ++y) {
        // Each target row takes the nearest source row at or above its share: from a source 240
        // high to a frame 120 high, row 5 takes row 10. Columns work alike, and 64 bits keep the
        // products from overflowing.
        const int64_t source_y = int64_t(y) * source.Height() / h;
        for (int x = 0; x < w; ++x)
            image.Plot(x, y, source.At(int64_t(x) * source.Width() / w, source_y) & kWhitePixel);
    }
}

void DrawBox(Picture& image)
{
    const int w = image.Width();
    const int h = image.Height();
    const int box_width = w / 6;
    const int box_height = h / 5;
    const CameraBox& box = g_CameraState.box;
    // The place is scaled by the room left over, so 1 puts the box flush with the far edge. In a
    // 160 x 120 frame the box is 26 x 24, and (0.3, 0.55) draws it at (40, 52).
    image.Fill({int64_t(box.x * (w - box_width)), int64_t(box.y * (h - box_height)), box_width, box_height},
               kBoxColour);
}

// A coordinate that leaves 0 to 1 comes back in, and turns round.
void Bounce(double& place, double& speed)
{
    if (place > 1) {
        place = 1;
        // Setting the sign, rather than flipping it, makes the box head inwards whichever way it
        // was going.
        speed = -std::abs(speed);
    } else if (place < 0) {
        place = 0;
        speed = std::abs(speed);
    }
}

} // namespace

// Movement follows elapsed time and not the number of calls, so several callers in one moment do
// not speed the box up.
void StepCameraBox()
{
    CameraBox& box = g_CameraState.box;
    const int64_t now = platform::ElapsedMilliseconds();
    if (box.last_step_ms == 0)
        box.last_step_ms = now;
    double seconds = double(now - box.last_step_ms) / 1000;
    // Stored before the early return, so time spent still or being dragged is not made up for in
    // one leap once the box moves again.
    box.last_step_ms = now;
    if (!box.moving || box.dragging)
        return;
    // After a pause, such as a breakpoint, the box goes on from where it was rather than jumping.
    seconds = std::min(seconds, kLongestBoxStepSeconds);
    box.x += box.speed_x * seconds;
    box.y += box.speed_y * seconds;
    Bounce(box.x, box.speed_x);
    Bounce(box.y, box.speed_y);
}

void RenderCameraScene(Picture& image)
{
    StepCameraBox();
    // The box has already been stepped, so its clock stays current even when there is nothing to
    // draw on.
    if (!image.Exists())
        return;
    if (g_CameraState.scene == kColourBarsScene)
        return DrawColourBars(image);
    if (g_CameraState.view == CameraView::Picture && g_CameraState.picture.Exists())
        DrawStretched(image, g_CameraState.picture);
    else
        DrawTestScene(image);
    DrawBox(image);
}

bool ScaleCameraImage()
{
    const int width = g_CameraState.width;
    const int height = g_CameraState.height;
    if (width < 1 || width > kMostCameraWidth || height < 1 || height > kMostCameraHeight)
        return false;
    Picture& capture = g_CameraState.capture;
    // A new picture is made only when the size changes. It needs no clearing, since every scene
    // paints the whole frame.
    if (capture.Width() != width || capture.Height() != height)
        capture = Picture(width, height);
    RenderCameraScene(capture);
    return true;
}

void DragCameraBox(double x, double y, double view_width, double view_height)
{
    if (view_width <= 0 || view_height <= 0)
        return;
    // The box is a sixth of the frame wide and a fifth high: these put its centre under the mouse.
    CameraBox& box = g_CameraState.box;
    // This is DrawBox's sum turned round: take half the box from the mouse's share of the view,
    // then divide by the free room. The middle of the view gives 0.5; the right edge gives 1.1,
    // which is clamped to 1.
    box.x = std::clamp((x / view_width - 1.0 / 12) / (5.0 / 6), 0.0, 1.0);
    box.y = std::clamp((y / view_height - 0.1) / 0.8, 0.0, 1.0);
}

std::string CameraStatusText()
{
    const CameraState& camera = g_CameraState;
    std::string text = "Camera closed (CAMERA OPEN starts it)";
    if (camera.open) {
        text = camera.model + " open, " + std::to_string(camera.width) + " x " + std::to_string(camera.height);
        if (camera.scene == kColourBarsScene)
            text += ", colour bars (CAMERA TEST 2)";
    }
    return text + ". Drag the red box to make movement.";
}

std::vector<uint16_t> CaptureAsRgb565()
{
    std::vector<uint16_t> words;
    words.reserve(g_CameraState.capture.Pixels().size());
    for (const Pixel pixel : g_CameraState.capture.Pixels()) {
        const Pixel red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        // The low bits of each colour are dropped to leave 5, 6 and 5. The box's 0xDC1E1E becomes
        // 27, 7 and 3, packed as 0xD8E3.
        words.push_back(uint16_t((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3));
    }
    return words;
}

} // namespace host
